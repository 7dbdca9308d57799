// The latin-ext font files are cut down at build time: nothing the page writes, and no letter of
// the Czech alphabet or of Latin Extended-A, may go missing from them, and the cut file must keep
// its weights and its layout features.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { FONT_FAMILIES, subsetLatinExt, readFont, pageTexts, LATIN_EXT_RANGE, inRanges } from '../font-subset.mjs';

const webDir = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(import.meta.url);
const fontFile = (pkg, file) => path.join(path.dirname(require.resolve(`${pkg}/package.json`)), 'files', file);

const CZECH = 'aábcčdďeéěfghchiíjklmnňoópqrřsštťuúůvwxyýzžAÁBCČDĎEÉĚFGHIÍJKLMNŇOÓPQRŘSŠTŤUÚŮVWXYÝZŽ';
const LATIN_EXT_A = Array.from({ length: 0x80 }, (_, i) => String.fromCodePoint(0x100 + i)).join('');
const hex = (cp) => `U+${cp.toString(16).toUpperCase().padStart(4, '0')}`;

test('the cut latin-ext files keep every character the page writes, Czech and Latin Extended-A', async () => {
  const texts = await pageTexts(webDir);
  assert.ok(texts.includes('Přeskočeno') && texts.includes('Skipped'), 'the page texts are read');
  const pageChars = new Set([...texts].map((c) => c.codePointAt(0)));
  for (const f of FONT_FAMILIES) {
    const latinExt = await readFile(fontFile(f.pkg, `${f.stem}-latin-ext-wght-normal.woff2`));
    const latin = await readFont(await readFile(fontFile(f.pkg, `${f.stem}-latin-wght-normal.woff2`)));
    const whole = await readFont(latinExt);
    const cutBytes = await subsetLatinExt(latinExt, texts);
    const cut = await readFont(cutBytes);
    assert.ok(cutBytes.length < latinExt.length * 0.75, `${f.family}: the file is cut (${cutBytes.length} of ${latinExt.length} bytes)`);

    const missing = [];
    // Every character of the page in the latin-ext range that the whole file draws.
    for (const cp of pageChars) {
      if (inRanges(cp, LATIN_EXT_RANGE) && whole.codePoints.has(cp) && !cut.codePoints.has(cp)) missing.push(hex(cp));
    }
    // Every Czech letter, from one of the two files of the family.
    for (const ch of CZECH) {
      const cp = ch.codePointAt(0);
      if (!latin.codePoints.has(cp) && !cut.codePoints.has(cp)) missing.push(`${ch} ${hex(cp)}`);
    }
    // The letters of the Central European languages that the whole file has.
    for (const ch of LATIN_EXT_A) {
      const cp = ch.codePointAt(0);
      if (whole.codePoints.has(cp) && !cut.codePoints.has(cp)) missing.push(`${ch} ${hex(cp)}`);
    }
    assert.deepEqual(missing, [], `${f.family}: characters lost by the cut`);
    // The weights come from the variation axes, the tabular figures and kerning from the layout tables.
    for (const table of ['fvar', 'gvar', 'GSUB', 'GPOS']) {
      if (whole.tables.includes(table)) assert.ok(cut.tables.includes(table), `${f.family} keeps ${table}`);
    }
    // Something is left out: what no page text and no Central European name needs.
    assert.ok(cut.codePoints.size < whole.codePoints.size, `${f.family}: ${cut.codePoints.size} of ${whole.codePoints.size} characters kept`);
  }
});
