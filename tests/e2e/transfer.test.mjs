// Import, export, deletion and the printed reports in the real program. The native file dialogs
// wait for a person, so the page's dialog calls are answered with a temp path; the host's own
// commands read and write the files, and the web view's own boxes are answered through WebDriver.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdir, readFile, writeFile, mkdir, rm } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { startApp, makeHome, dataDir, readData, isoOffset, KEY, HEADER, SHOTS } from './harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const PRINT_TOOL = path.join(root, 'build', 'print-to-pdf');
const SERVED = path.join(root, 'build', 'web');

const today = isoOffset(0);
const year = Number(today.slice(0, 4));
const ym = today.slice(0, 7);
const prevYm = `${year - 1}-12`;
// A pay day in the viewed year but outside the viewed month.
const payDay = ym.endsWith('-01') ? `${year}-02-15` : `${year}-01-15`;
const payMonth = ym.endsWith('-01') ? 'Únor' : 'Leden';
// Written as the program writes it, so files can be compared byte for byte.
const LEDGER = [
  HEADER,
  `${prevYm}-31,kotva,Běžný,,počáteční zůstatek,12000.00,0,0,,`,
  `${prevYm}-31,kotva,Hypotéka,,počáteční zůstatek,-850000.00,0,0,,`,
  `${payDay},pohyb,Běžný,Mzda,Výplata,42000.00,0,0,,`,
  `${ym}-01,kotva,Spoření,,stav účtu,50000.00,0,0,,`,
  `${ym}-02,pohyb,Běžný,Jídlo,"Nákup <b>tučně</b>, ""velký""",-1250.50,0,0,,`,
  `${ym}-03,pohyb,Běžný,,splátka,-15000.00,0,0,Hypotéka,`,
  `${ym}-04,pohyb,Spoření,Úroky,úrok,120.00,0,0,,`,
].join('\n') + '\n';
const CONFIG = JSON.stringify({ accounts: [
  { name: 'Běžný', type: 'cash' }, { name: 'Spoření', type: 'cash' }, { name: 'Hypotéka', type: 'loan' },
] });
const IMPORTED = [
  HEADER,
  `${ym}-05,kotva,Hotovost,,stav účtu,3000.00,0,0,,`,
  `${ym}-06,pohyb,Hotovost,Kafe,espresso,-60.00,0,0,,`,
].join('\n') + '\n';

let app;
let work; // a folder outside the data folder, where the "chosen" files live
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': LEDGER,
    'Dropbox/Trovanek/cashlark-config.json': CONFIG,
  }));
  work = path.join(app.home, 'soubory');
  await mkdir(work, { recursive: true });
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

const fileText = () => readData(app.home, 'cashlark.csv');
const waitFile = (want, message) => app.waitFor(async () => ((await fileText()) === want ? true : null), { message });
async function backupTexts() {
  const dir = path.join(dataDir(app.home), 'zálohy');
  let names = [];
  try { names = (await readdir(dir)).sort(); } catch (e) { if (e.code !== 'ENOENT') throw e; }
  return Promise.all(names.map((n) => readFile(path.join(dir, n), 'utf8')));
}

// The page's file dialogs answer with these paths (null = cancelled).
function answerDialogs(open, save) {
  return app.exec(`const [open, save] = arguments;
    window.__cashlarkTest.setDesktop({ dialogs: {
      open: async (o) => { window.__lastDialog = ['open', o]; return open; },
      save: async (o) => { window.__lastDialog = ['save', o]; return save; },
    } });
    return true;`, open, save);
}

// Waits for the web view's message or confirmation box, checks its text and answers it.
async function answerBox(want, accept = true) {
  const text = await app.waitFor(async () => {
    try { return await app.alertText(); } catch { return null; }
  }, { message: `box ${want}` });
  assert.equal(text, want);
  if (accept) await app.acceptAlert();
  else await app.dismissAlert();
}

test('import replaces the ledger after a backup of the old rows; Ctrl+Z brings them back into the file', async () => {
  const chosen = path.join(work, 'import.csv');
  await writeFile(chosen, IMPORTED);
  await answerDialogs(chosen, null);
  await app.click('#btnImport');
  await answerBox('Import přepíše VŠECHNA současná data. Před importem se udělá automatická záloha.\nPokračovat?');
  await answerBox('Importováno 2 řádků.');
  await waitFile(IMPORTED, 'imported rows in the file');
  assert.deepEqual(await app.exec('return window.__lastDialog'),
    ['open', { multiple: false, filters: [{ name: 'CSV', extensions: ['csv'] }] }]);
  assert.ok((await backupTexts()).includes(LEDGER), 'the old rows are in a backup');
  assert.equal(await app.exec('return !!document.querySelector(\'#side .acct[data-acct="Hotovost"]\')'), true);

  await app.keys('z', [KEY.CONTROL]);
  await app.waitFlash('Vráceno.');
  await waitFile(LEDGER, 'old rows back in the file');
});

test('export writes the viewed month, the year and everything as CSV files', async () => {
  const out = path.join(work, 'export.csv');
  await answerDialogs(null, out);
  await app.click('#btnExport');
  await app.waitFor(() => app.exec('return !!document.getElementById("doExport")'), { message: 'export dialog' });
  const on = await app.exec('return [...document.querySelectorAll("#scopeSel .on, #fmtSel .on")].map(b => b.dataset.s || b.dataset.f)');
  assert.deepEqual(on, ['month', 'csv']);
  await app.screenshot('export-dialog');
  await app.keys(KEY.ENTER);
  await app.waitFlash('Exportováno.');
  assert.deepEqual(await app.exec('return window.__lastDialog'),
    ['save', { defaultPath: `cashlark-${ym}.csv`, filters: [{ name: 'CSV', extensions: ['csv'] }] }]);
  // The month's anchor goes with its movements.
  assert.equal(await readFile(out, 'utf8'), [HEADER, ...LEDGER.split('\n').filter((l) => l.startsWith(ym))].join('\n') + '\n');

  for (const [scope, name, want] of [
    ['year', `cashlark-${year}.csv`, [HEADER, ...LEDGER.split('\n').filter((l) => l.startsWith(`${year}-`))].join('\n') + '\n'],
    ['all', 'cashlark-vse.csv', LEDGER],
  ]) {
    await rm(out, { force: true });
    await app.click('#btnExport');
    await app.click(`#scopeSel [data-s="${scope}"]`);
    await app.click('#doExport');
    await app.waitFor(async () => (await app.exec('return window.__lastDialog'))[1].defaultPath === name, { message: name });
    await app.waitFor(async () => (await readFile(out, 'utf8').catch(() => null)) === want, { message: `${scope} file` });
  }
});

test('delete month takes a backup, removes the month\'s movements and leaves its anchor in the file', async () => {
  const before = (await backupTexts()).length;
  const month = await app.exec('return document.querySelector("#main .monthbar h2").textContent');
  await app.click('#btnDelMonth');
  await answerBox(`Smazat všechny 3 položky za ${month}?\n(Zůstatky zůstanou. Udělá se záloha, jde vrátit přes Zpět.)`);
  const left = LEDGER.split('\n').filter((l) => !(l.startsWith(ym) && l.includes(',pohyb,'))).join('\n');
  await waitFile(left, 'month deleted');
  assert.ok(left.includes(`${ym}-01,kotva,Spoření`));
  const backups = await backupTexts();
  assert.ok(backups.length > before && backups.includes(LEDGER), 'a backup of the rows before');

  await app.click('#btnUndo');
  await waitFile(LEDGER, 'undone');
});

test('delete all takes a backup and saves the header alone; undo brings every row back', async () => {
  const before = (await backupTexts()).length;
  await app.click('#btnDelAll');
  await answerBox('Smazat úplně všechna data (7 záznamů)?\nUdělá se záloha a jde to vrátit přes Zpět.');
  await waitFile(`${HEADER}\n\n`, 'emptied');
  const backups = await backupTexts();
  assert.ok(backups.length > before && backups.at(-1) === LEDGER, 'a backup of every row');
  await app.click('#btnUndo');
  await waitFile(LEDGER, 'undone');
});

test('a backup the host cannot write stops the deletion and names the error', async () => {
  const dir = path.join(dataDir(app.home), 'zálohy');
  await rm(dir, { recursive: true, force: true });
  await writeFile(dir, 'not a folder');
  try {
    await app.click('#btnDelAll');
    await answerBox('Smazat úplně všechna data (7 záznamů)?\nUdělá se záloha a jde to vrátit přes Zpět.');
    const text = await app.waitFor(async () => { try { return await app.alertText(); } catch { return null; } });
    assert.match(text, /^Zálohu se nepodařilo vytvořit, data zůstala beze změny: .+\(os error \d+\)$/);
    await app.acceptAlert();
    assert.equal(await fileText(), LEDGER);
    assert.equal(await app.exec('return window.__cashlarkTest.rows().length'), 7);
  } finally {
    await rm(dir, { force: true });
  }
});

// ---------------------------------------------------------------------------------------------
// Printed reports

// The print rules of the real page's style sheet: only the print area shows, black on white.
test('the page\'s print rules show only the print area', async () => {
  const rules = await app.exec(`
    const out = {};
    for (const sheet of document.styleSheets) {
      for (const r of sheet.cssRules) {
        if (r.media && r.media.mediaText === 'print') {
          for (const inner of r.cssRules) if (inner.selectorText) out[inner.selectorText] = inner.style.cssText;
        }
      }
    }
    return out;`);
  assert.match(rules['#titlebar, #app, #modalRoot, #flash'], /display: none !important/);
  assert.match(rules['#printArea'], /display: block/);
  assert.match(rules['#printArea'], /background: (rgb\(255, 255, 255\)|#fff|white)/);
});

// Prints the page as it stands (print area filled) to PDF with WebKitGTK's print operation.
async function printToPdf(name) {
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
  const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
  await mkdir(SHOTS, { recursive: true });
  execFileSync('pdftoppm', ['-png', '-r', '90', '-f', '1', '-l', '1', '-singlefile', pdf, path.join(SHOTS, name)]);
  return text;
}

async function printReport(scope) {
  await app.click('#btnExport');
  await app.click(`#scopeSel [data-s="${scope}"]`);
  await app.click('#fmtSel [data-f="pdf"]');
  await app.click('#doExport');
  await app.waitFor(() => app.exec('const a = document.getElementById("printArea"); return !!(a && a.querySelector(".rep-head"));'),
    { message: 'report in the print area' });
  // Under automation the web view answers the page's print request at once, without a dialog.
  assert.equal(await app.exec('window.print(); return "returned";'), 'returned');
  assert.equal(await app.exec('return document.getElementById("modalRoot").children.length'), 0);
  assert.equal(await app.exec('return getComputedStyle(document.getElementById("printArea")).display'), 'none', 'hidden on screen');
}

const squash = (s) => s.replace(/\s+/g, ' ');

test('month report: printed with its items and balances, nothing of the window', async () => {
  await printReport('month');
  const month = await app.exec('return document.querySelector("#main .monthbar h2").textContent');
  assert.equal(await app.text('#printArea .rep-title'), `Měsíční přehled — ${month}`);
  assert.equal(await app.exec('return document.querySelectorAll("#printArea table.rep").length'), 2);
  const text = squash(await printToPdf('report-month'));
  assert.match(text, /CASHLARK/);
  assert.ok(text.includes(`Měsíční přehled — ${month}`));
  assert.ok(text.includes('Nákup <b>tučně</b>, "velký"'), `markup in a description printed literally: ${text}`);
  assert.ok(text.includes('Příjmy 120 Kč Výdaje −16 250 Kč Saldo −16 130 Kč'), text);
  assert.ok(text.includes('Hypotéka (úvěr)'));
  assert.ok(!text.includes('Import CSV') && !text.includes('Co mě čeká'), 'no title bar, no sidebar');
});

test('year report: the months with totals at their ends, then the categories', async () => {
  await printReport('year');
  const text = squash(await printToPdf('report-year'));
  assert.ok(text.includes(`Roční přehled ${year}`));
  assert.ok(text.includes(`Σ ${year}`));
  assert.ok(text.includes('Podle kategorií'));
  // The first anchor is on 31 December of last year, so every month has its total.
  assert.ok(text.includes(`${payMonth} 42 000 Kč 0 Kč 42 000 Kč −7`), text);
  assert.ok(!text.includes('—'), text);
});

test('all-data report: every movement, balances as of today; a second print replaces the first', async () => {
  await printReport('all');
  assert.equal(await app.exec('return document.querySelectorAll("#printArea .rep-head").length'), 1);
  const text = squash(await printToPdf('report-all'));
  assert.ok(text.includes('Všechna data'));
  const [y, m, d] = today.split('-').map(Number);
  assert.ok(text.includes(`Zůstatky k ${d}. ${m}. ${y}`));
  assert.ok(text.includes('Výplata'));
});
