// Printed reports long enough for several pages, printed to PDF by the engine's own print
// operation and read back page by page: the column headings and "strana N z M" on every page,
// no empty page at the end, and the year report saying its totals count the loans in.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFile, mkdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { startApp, makeHome, isoOffset, HEADER, SHOTS } from './harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const PRINT_TOOL = path.join(root, 'build', 'print-to-pdf');
const SERVED = path.join(root, 'build', 'web');

const ym = isoOffset(0).slice(0, 7);
const day = (n) => `${ym}-${String(1 + (n % 28)).padStart(2, '0')}`;
// Ninety movements in the viewed month: three pages or more of the items table.
const LEDGER = [
  HEADER,
  `${ym}-01,kotva,Běžný,,stav účtu,250000.00,0,0,,`,
  `${ym}-01,kotva,Hypotéka,,stav účtu,-850000.00,0,0,,`,
  ...Array.from({ length: 90 }, (_, i) => `${day(i)},pohyb,Běžný,Jídlo,Nákup číslo ${i + 1},-${100 + i}.00,0,0,,`),
].join('\n') + '\n';
const CONFIG = JSON.stringify({ accounts: [{ name: 'Běžný', type: 'cash' }, { name: 'Hypotéka', type: 'loan' }] });

let app;
let work;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': LEDGER,
    'Dropbox/Trovanek/cashlark-config.json': CONFIG,
  }));
  work = path.join(app.home, 'tisk');
  await mkdir(work, { recursive: true });
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

async function printReport(scope) {
  await app.click('#btnExport');
  await app.click(`#scopeSel [data-s="${scope}"]`);
  await app.click('#fmtSel [data-f="pdf"]');
  await app.click('#doExport');
  await app.waitFor(() => app.exec('return !!document.querySelector("#printArea .rep-foot");'), { message: 'paged report' });
}

// The page as it stands, printed to PDF; resolves to the text of each PDF page. Every page is
// also kept as a PNG for a person to look at.
async function pdfPages(name) {
  const html = await app.exec(`
    const doc = document.documentElement.cloneNode(true);
    for (const s of doc.querySelectorAll('script')) s.remove();
    const base = document.createElement('base');
    base.href = arguments[0];
    doc.querySelector('head').prepend(base);
    return '<!DOCTYPE html>' + doc.outerHTML;`, pathToFileURL(SERVED).href + '/');
  const page = path.join(work, `${name}.html`);
  const pdf = path.join(work, `${name}.pdf`);
  await writeFile(page, html);
  execFileSync(PRINT_TOOL, [page, pdf], { timeout: 60000 });
  const count = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }))[1]);
  await mkdir(SHOTS, { recursive: true });
  execFileSync('pdftoppm', ['-png', '-r', '60', pdf, path.join(SHOTS, name)]);
  return Array.from({ length: count }, (_, i) =>
    execFileSync('pdftotext', ['-layout', '-f', String(i + 1), '-l', String(i + 1), pdf, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' '));
}

test('a month report over several pages: headings and "strana N z M" on each, no empty page after the last', async () => {
  await printReport('month');
  const pages = await pdfPages('paged-month');
  assert.ok(pages.length >= 3, `${pages.length} pages`);
  pages.forEach((text, i) => {
    assert.ok(text.includes(`strana ${i + 1} z ${pages.length}`), `page ${i + 1} numbered: ${text}`);
    assert.ok(text.trim().length > 40, `page ${i + 1} is not empty`);
  });
  // The items table runs over the first pages; each of them starts it with its headings.
  const withItems = pages.filter((t) => /Nákup číslo/.test(t));
  assert.ok(withItems.length >= 2);
  for (const text of withItems) assert.match(text, /Datum Popis Účet Kategorie Částka/);
  for (let i = 1; i <= 90; i++) {
    assert.equal(pages.filter((t) => t.includes(`Nákup číslo ${i} `)).length, 1, `item ${i} printed once`);
  }
});

test('the year report says that its totals at the end include the loans', async () => {
  await printReport('year');
  const pages = await pdfPages('paged-year');
  assert.match(pages[0], /Celkem ke konci \(se závazky\)/);
  assert.ok(pages.at(-1).includes(`strana ${pages.length} z ${pages.length}`));
});
