// The latin-ext font files, cut down for the page. Each family ships its Latin Extended glyphs in a
// file of their own, of which the page needs the Czech letters, the symbols of its own texts in
// that range, and, for what users write (names of shops, places and people), the letters of the
// Central European languages: Latin Extended-A. Everything else in that file (Latin Extended-B,
// IPA, the Vietnamese and other additional letters) is left out; such a character in the data is
// drawn in a system face, as a character outside every range always was. Fewer glyphs are less to
// decode and hold when the face is first drawn with. The latin files stay whole.
//
// Build time only (web/build.mjs); the page tests check the cut against the page's texts.
import subsetFont from 'subset-font';

// Served family name → npm package and file stem; weights served per family. The packages ship
// variable fonts, so every weight of one family and range is the same file.
export const FONT_FAMILIES = [
  { family: 'Inter', pkg: '@fontsource-variable/inter', stem: 'inter', weights: [400, 500, 700, 900] },
  { family: 'IBMPlexSans', pkg: '@fontsource-variable/ibm-plex-sans', stem: 'ibm-plex-sans', weights: [400, 500, 700] },
  { family: 'JetBrainsMono', pkg: '@fontsource-variable/jetbrains-mono', stem: 'jetbrains-mono', weights: [400, 500, 700] },
];

// Latin Extended-A: Czech, Slovak, Polish, Hungarian, Slovene, Croatian, the Baltic languages ...
const LATIN_EXT_A = [0x0100, 0x017f];

// The latin-ext faces' range as fonts.css declares it.
export const LATIN_EXT_RANGE = [
  [0x0100, 0x02ba], [0x02bd, 0x02c5], [0x02c7, 0x02cc], [0x02ce, 0x02d7], [0x02dd, 0x02ff], [0x0304, 0x0304],
  [0x0308, 0x0308], [0x0329, 0x0329], [0x1d00, 0x1dbf], [0x1e00, 0x1e9f], [0x1ef2, 0x1eff], [0x2020, 0x2020],
  [0x20a0, 0x20ab], [0x20ad, 0x20c0], [0x2113, 0x2113], [0x2c60, 0x2c7f], [0xa720, 0xa7ff],
];

export const inRanges = (cp, ranges) => ranges.some(([lo, hi]) => cp >= lo && cp <= hi);

// The text a latin-ext file is cut to: Latin Extended-A and every character of `pageText` that the
// latin-ext range holds (the marks and symbols the page writes itself).
export function latinExtText(pageText) {
  const keep = new Set();
  for (let cp = LATIN_EXT_A[0]; cp <= LATIN_EXT_A[1]; cp++) keep.add(cp);
  for (const ch of pageText) {
    const cp = ch.codePointAt(0);
    if (inRanges(cp, LATIN_EXT_RANGE)) keep.add(cp);
  }
  return String.fromCodePoint(...[...keep].sort((a, b) => a - b));
}

// A latin-ext WOFF2 file cut to latinExtText(pageText); its variation axes (weights) and every
// layout feature (tabular figures, kerning) are kept.
export function subsetLatinExt(woff2, pageText) {
  return subsetFont(woff2, latinExtText(pageText), { targetFormat: 'woff2' });
}

// What a font file (WOFF2 or TrueType) holds: { tables: its table tags, codePoints: the code
// points its cmap (formats 4 and 12) maps to glyphs }.
export async function readFont(file) {
  const sfnt = Buffer.from(await subsetFont(file, '', { keepAllGlyphs: true, targetFormat: 'truetype' }));
  const count = sfnt.readUInt16BE(4);
  const tables = new Map();
  for (let i = 0; i < count; i++) {
    const rec = 12 + i * 16;
    tables.set(sfnt.toString('latin1', rec, rec + 4), sfnt.readUInt32BE(rec + 8));
  }
  if (!tables.has('cmap')) throw new Error('no cmap');
  return { tables: [...tables.keys()], codePoints: cmapOf(sfnt, tables.get('cmap')) };
}

function cmapOf(sfnt, cmap) {
  const out = new Set();
  const subtables = sfnt.readUInt16BE(cmap + 2);
  for (let i = 0; i < subtables; i++) {
    const at = cmap + sfnt.readUInt32BE(cmap + 4 + i * 8 + 4);
    const format = sfnt.readUInt16BE(at);
    if (format === 4) {
      const segs = sfnt.readUInt16BE(at + 6) / 2;
      const ends = at + 14;
      const starts = ends + segs * 2 + 2;
      const deltas = starts + segs * 2;
      const offsets = deltas + segs * 2;
      for (let s = 0; s < segs; s++) {
        const end = sfnt.readUInt16BE(ends + s * 2);
        const start = sfnt.readUInt16BE(starts + s * 2);
        const delta = sfnt.readInt16BE(deltas + s * 2);
        const offset = sfnt.readUInt16BE(offsets + s * 2);
        for (let c = start; c <= end && c !== 0xffff; c++) {
          let glyph;
          if (offset === 0) glyph = (c + delta) & 0xffff;
          else {
            const g = sfnt.readUInt16BE(offsets + s * 2 + offset + (c - start) * 2);
            glyph = g === 0 ? 0 : (g + delta) & 0xffff;
          }
          if (glyph !== 0) out.add(c);
        }
      }
    } else if (format === 12) {
      const groups = sfnt.readUInt32BE(at + 12);
      for (let g = 0; g < groups; g++) {
        const rec = at + 16 + g * 12;
        const start = sfnt.readUInt32BE(rec);
        const end = sfnt.readUInt32BE(rec + 4);
        const glyph = sfnt.readUInt32BE(rec + 8);
        for (let c = start; c <= end; c++) if (glyph + (c - start) !== 0) out.add(c);
      }
    }
  }
  return out;
}

// Every character the page itself writes, as far as its sources hold them: the document, the style
// sheet and the page script's modules (a superset: code is read as text too).
export async function pageTexts(webDir) {
  const { readFile, readdir } = await import('node:fs/promises');
  const path = await import('node:path');
  const files = [path.join(webDir, 'index.html'), path.join(webDir, 'style.css')];
  const walk = async (dir) => {
    for (const e of await readdir(dir, { withFileTypes: true })) {
      const p = path.join(dir, e.name);
      if (e.isDirectory()) await walk(p);
      else if (e.name.endsWith('.js')) files.push(p);
    }
  };
  await walk(path.join(webDir, 'src'));
  let text = '';
  for (const f of files) text += await readFile(f, 'utf8');
  return text;
}
