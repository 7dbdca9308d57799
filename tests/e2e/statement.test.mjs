// A bank's statement in Windows-1250 brought into an account of the real program: the host hands
// over the file's bytes, the page decodes them, the dialog previews, apply appends the movements
// after a backup, and undo takes them out again. The native file dialog waits for a person, so the
// page's dialog call is answered with the path of a file the test wrote.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, writeFile, mkdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { startApp, makeHome, dataDir, readData, isoOffset, KEY, HEADER } from './harness.mjs';

const CP1250 = { á: 0xe1, č: 0xe8, é: 0xe9, ě: 0xec, í: 0xed, ř: 0xf8, š: 0x9a, ť: 0x9d, ú: 0xfa, ů: 0xf9, ý: 0xfd, ž: 0x9e, Č: 0xc8, Ž: 0x8e, Ú: 0xda, Ř: 0xd8 };
const cp1250 = (text) => Buffer.from([...text].map((c) => (c.charCodeAt(0) < 0x80 ? c.charCodeAt(0) : CP1250[c])));

const STATEMENT = cp1250([
  'Výpis z účtu;123456789/0800',
  'Období;01.01.2026 - 31.01.2026',
  '',
  'Datum zaúčtování;Částka;Měna;Název protiúčtu;Zpráva pro příjemce',
  '02.01.2026;-1 250,50;CZK;Žabka;Nákup potravin',
  '03.01.2026;25 000,00;CZK;Zaměstnavatel s.r.o.;Výplata',
  '05.01.2026;-89,00;CZK;Kavárna Čtvrť;',
  '05.01.2026;-89,00;CZK;Kavárna Čtvrť;',
  '07.01.2026;chyba;CZK;Někdo;',
  'Konečný zůstatek;33 571,50',
  '',
].join('\r\n'));

const today = isoOffset(0);
const LEDGER = [
  HEADER,
  `2025-12-31,kotva,Běžný,,stav účtu,10000.00,0,0,,`,
  `2025-12-20,pohyb,Spoření,Kafe,Kavárna Čtvrť,-75.00,0,0,,`,
  `${today},pohyb,Běžný,,dnešek,-1.00,0,0,,`,
].join('\n') + '\n';
const config = (lang) => JSON.stringify({
  accounts: [{ name: 'Běžný', type: 'cash' }, { name: 'Spoření', type: 'cash' }, { name: 'Hypotéka', type: 'loan' }],
  lang,
  minimums: { 'Běžný': 500 },
});

let app;
let file;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': LEDGER,
    'Dropbox/Trovanek/cashlark-config.json': config('cs'),
  }));
  const work = path.join(app.home, 'soubory');
  await mkdir(work, { recursive: true });
  file = path.join(work, 'vypis-leden.csv');
  await writeFile(file, STATEMENT);
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

const fileText = () => readData(app.home, 'cashlark.csv');
const waitFile = (test, message) => app.waitFor(async () => (test(await fileText()) ? true : null), { message });

function answerDialogs(open) {
  return app.exec(`const open = arguments[0];
    window.__cashlarkTest.setDesktop({ dialogs: {
      open: async (o) => { window.__lastDialog = ['open', o]; return open; },
      save: async () => null,
    } });
    return true;`, open);
}

async function answerBox(want, accept = true) {
  const text = await app.waitFor(async () => {
    try { return await app.alertText(); } catch { return null; }
  }, { message: `box ${want}` });
  assert.equal(text, want);
  if (accept) await app.acceptAlert();
  else await app.dismissAlert();
}

const preview = () => app.exec(`return {
  enc: document.getElementById('stmtEnc').value,
  take: document.getElementById('stmtTake').textContent,
  summary: document.getElementById('stmtSummary').textContent,
  apply: document.getElementById('stmtApply').textContent,
  disabled: document.getElementById('stmtApply').disabled,
  rows: [...document.querySelectorAll('.stmt-table tbody tr')].map((tr) => ({
    cls: tr.className,
    cells: [...tr.children].slice(1).map((td) => td.textContent.trim()),
    ticked: tr.querySelector('input[type=checkbox]')?.checked ?? null,
  })),
}`);

async function openFromAccount(index) {
  await app.click('.tabs button[data-tab="acct"]');
  await app.click(`#accList .cfg-row[data-ai="${index}"] button.ai-stmt`);
  await app.waitFor(() => app.exec('return !!document.getElementById("stmtApply")'), { message: 'statement dialog' });
}

test('a Windows-1250 statement into an account: Czech letters, the preview, the ledger after apply, the same file again, undo', async () => {
  await answerDialogs(file);
  await openFromAccount(0);
  assert.deepEqual(await app.exec('return window.__lastDialog'), ['open', { multiple: false, filters: [{ name: 'CSV', extensions: ['csv', 'txt'] }] }]);
  // Only regular accounts offer a statement, not the loan.
  assert.deepEqual(await app.exec('return [...document.querySelectorAll("#accList .cfg-row")].map((r) => !!r.querySelector("button.ai-stmt"))'),
    [true, true, false]);

  const p = await preview();
  assert.equal(p.enc, 'windows-1250');
  // Amounts with cents, grouped by a no-break space, the minus sign U+2212.
  assert.deepEqual(p.rows.map((r) => [r.cells[0], r.cells[1], r.cells[2], r.cells[3], r.ticked]), [
    ['2. 1. 2026', '\u22121\u00a0250,50 CZK', 'Žabka, Nákup potravin', '—', true],
    ['3. 1. 2026', '25\u00a0000,00 CZK', 'Zaměstnavatel s.r.o., Výplata', '—', true],
    ['5. 1. 2026', '\u221289,00 CZK', 'Kavárna Čtvrť', 'Kafe', true],
    ['5. 1. 2026', '\u221289,00 CZK', 'Kavárna Čtvrť', 'Kafe', true],
    ['7. 1. 2026', '', 'Někdo', '', null],
    ['', '', 'Konečný zůstatek · 33 571,50', '', null],
  ]);
  assert.deepEqual(p.rows.map((r) => r.cells[4]), ['nová', 'nová', 'nová', 'opakuje se v souboru', 'nečitelná (částka)', 'mimo tabulku']);
  assert.equal(p.take, 'Přidají se 4 položky');
  assert.match(p.summary, /součet 23\u00a0571,50 · již v evidenci 0 · opakované v souboru 1 · nečitelné 1/);
  assert.match(p.summary, /Zadat konečný zůstatek výpisu 33\u00a0571,50 jako stav účtu k 7\. 1\. 2026/);
  assert.equal(p.apply, 'Importovat 4 položky');
  await app.screenshot('statement-cs');

  // The closing balance goes in as the account's balance on the statement's last date.
  await app.click('#stmtClosing');
  await app.click('#stmtApply');
  await answerBox('Přidány 4 položky, 0 již bylo v evidenci, 1 nečitelných.');
  const added = [
    '2026-01-02,pohyb,Běžný,,"Žabka, Nákup potravin",-1250.50,0,0,,',
    '2026-01-03,pohyb,Běžný,,"Zaměstnavatel s.r.o., Výplata",25000.00,0,0,,',
    '2026-01-05,pohyb,Běžný,Kafe,Kavárna Čtvrť,-89.00,0,0,,',
    '2026-01-05,pohyb,Běžný,Kafe,Kavárna Čtvrť,-89.00,0,0,,',
    '2026-01-07,kotva,Běžný,,stav účtu,33571.50,0,0,,',
  ];
  const after = LEDGER + added.join('\n') + '\n';
  await waitFile((t) => t === after, 'the statement\'s rows in the ledger file');
  const backups = await readdir(path.join(dataDir(app.home), 'zálohy'));
  const texts = await Promise.all(backups.map((n) => readFile(path.join(dataDir(app.home), 'zálohy', n), 'utf8')));
  assert.ok(texts.includes(LEDGER), 'a backup of the ledger before the import');
  // The mapping is remembered for the bank's layout; a member this version does not know stays.
  const cfg = await app.waitFor(async () => {
    const c = JSON.parse(await readData(app.home, 'cashlark-config.json'));
    return c.statementLayouts ? c : null;
  }, { message: 'mapping in the configuration' });
  assert.deepEqual(Object.keys(cfg.statementLayouts), ['Datum zaúčtování;Částka;Měna;Název protiúčtu;Zpráva pro příjemce']);
  assert.deepEqual(cfg.minimums, { 'Běžný': 500 });

  // The same file again adds nothing, and opens mapped as it was left.
  await openFromAccount(0);
  assert.match(await app.text('.modal.stmt .hint'), /Sloupce jsou nastavené jako při minulém výpisu této banky/);
  const again = await preview();
  assert.equal(again.take, 'Přidá se 0 položek');
  assert.match(again.summary, /již v evidenci 4/);
  assert.equal(again.disabled, true);
  await app.keys(KEY.ESCAPE);

  await app.keys('z', [KEY.CONTROL]);
  await app.waitFlash('Vráceno.');
  await waitFile((t) => t === LEDGER, 'the ledger as before the import');
});

test('the title bar\'s import turns a statement down, then offers it; the dialog asks for the account; in English', async () => {
  await writeFile(path.join(dataDir(app.home), 'cashlark-config.json'), config('en'));
  await app.restart();
  await app.waitSidebar();
  await answerDialogs(file);
  await app.click('#btnImport');
  await answerBox('Import overwrites ALL current data. An automatic backup is made first.\nContinue?');
  await answerBox('Import failed: stream did not contain valid UTF-8');
  await answerBox('Would you like to import this file as a bank statement into one of the accounts?');
  await app.waitFor(() => app.exec('return !!document.getElementById("stmtApply")'), { message: 'statement dialog' });
  assert.deepEqual(await app.exec('return [...document.querySelectorAll("#stmtAccount option")].map((o) => o.value)'), ['Běžný', 'Spoření']);
  const p = await preview();
  assert.equal(p.take, '4 items will be added');
  assert.equal(p.rows[0].cells[2], 'Žabka, Nákup potravin');
  await app.screenshot('statement-en');

  // Another account: the description that matched "Kafe" on Spoření still suggests it.
  await app.exec(`const s = document.getElementById('stmtAccount'); s.value = 'Spoření'; s.dispatchEvent(new Event('change')); return true;`);
  // A category changed in the preview goes into the ledger.
  await app.click('.stmt-table tbody tr:first-child button.stmt-cat');
  assert.deepEqual(await app.exec('return [...document.querySelectorAll(".stmt-table select.stmt-catsel option")].map((o) => o.value)'), ['', 'Kafe']);
  await app.exec(`const s = document.querySelector('.stmt-table select.stmt-catsel'); s.value = 'Kafe'; s.dispatchEvent(new Event('change', { bubbles: true })); return true;`);
  await app.click('#stmtApply');
  await answerBox('Added 4 items, 0 were already there, 1 unreadable.');
  await waitFile((t) => t.split('\n').filter((l) => l.includes(',pohyb,Spoření,')).length === 5, 'rows on Spoření');
  assert.deepEqual(await app.exec('return window.__cashlarkTest.rows().filter((r) => r.ucet === "Spoření" && r.kategorie === "Kafe").map((r) => r.popis)'),
    ['Kavárna Čtvrť', 'Žabka, Nákup potravin', 'Kavárna Čtvrť', 'Kavárna Čtvrť']);
});
