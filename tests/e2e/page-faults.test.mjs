// The page against hand-edited and foreign files in the real program: lone CR line ends, a NUL in
// an account name, configured accounts that are not objects, floating-point noise in the outlook,
// a header without the amount column, and pasted text with a lone surrogate.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { startApp, makeHome, dataDir, writeFiles, isoOffset, KEY, HEADER } from './harness.mjs';

const NUL_NAME = 'a\0b';
const SHOWN_NAME = 'a\uFFFDb';
// Lines end in a lone CR, as old spreadsheet exports write them.
const LEDGER = [
  HEADER,
  `${isoOffset(-3)},kotva,Běžný,,stav účtu,8.04,0,0,,`,
  `${isoOffset(1)},pohyb,Běžný,,nájem,-1.04,0,0,,`,
  `${isoOffset(2)},pohyb,Běžný,,jídlo,-7.00,0,0,,`,
  `${isoOffset(-3)},kotva,${NUL_NAME},,stav účtu,100.00,0,0,,`,
].join('\r') + '\r';
const CONFIG = JSON.stringify({ accounts: [null, 5, 'Spoření', [], { name: 'Běžný', type: 'cash' }] });

let app;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': LEDGER,
    'Dropbox/Trovanek/cashlark-config.json': CONFIG,
  }));
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

const rows = () => app.exec('return window.__cashlarkTest.rows();');
const backups = () => readdir(path.join(dataDir(app.home), 'zálohy')).catch(() => []);

test('a ledger with lone CR line ends loads every row', async () => {
  const loaded = await rows();
  assert.deepEqual(loaded.map((r) => r.popis), ['stav účtu', 'nájem', 'jídlo', 'stav účtu']);
  assert.equal(loaded[0].castka, 8.04);
});

test('configured accounts that are not objects are dropped and the page draws', async () => {
  const tiles = await app.exec('return [...document.querySelectorAll("#side .acct")].map(e => e.dataset.acct);');
  assert.ok(tiles.includes('Běžný'), tiles.join());
  assert.ok(!tiles.includes('null') && !tiles.includes('5'), tiles.join());
  await app.screenshot('faults-config-accounts');
});

test('floating-point noise in an outlook is a zero, never "−0"', async () => {
  const text = await app.exec('return document.body.innerText;');
  assert.doesNotMatch(text, /\u22120(\s|\u00a0)*Kč/);
  assert.match(text, /(^|[^\d\u00a0])0\u00a0?Kč|(^|\s)0 Kč/);
});

test('a NUL in an account name reads as U+FFFD, so a new balance goes to the same account', async () => {
  assert.ok((await rows()).some((r) => r.ucet === SHOWN_NAME));
  await app.openBalance(SHOWN_NAME);
  await app.typeKeys('150');
  await app.keys(KEY.ENTER);
  const file = await app.waitFor(async () => {
    const t = await readFile(path.join(dataDir(app.home), 'cashlark.csv'), 'utf8');
    return t.includes('150.00') ? t : null;
  }, { message: 'the anchor saved' });
  const accounts = new Set(file.trim().split('\n').slice(1).map((l) => l.split(',')[2]));
  assert.deepEqual([...accounts].sort(), ['Běžný', SHOWN_NAME].sort());
  // The file with lone CR line ends gave all its rows, so no copy of it was owed.
  assert.deepEqual((await backups()).filter((n) => n.includes('kept')), []);
});

test('pasted text with a lone surrogate is made well-formed as it arrives', async () => {
  const value = await app.exec(`
    const field = document.createElement('input');
    document.body.appendChild(field);
    field.value = 'x\\ud800y';
    field.dispatchEvent(new InputEvent('input', { bubbles: true }));
    const v = field.value;
    field.remove();
    return v;`);
  assert.equal(value, 'x\uFFFDy');
});

test('a header without the amount column: the file is kept before the first save, and the flash says so', async () => {
  const foreign = 'datum,typ,ucet,Částka\n2026-01-05,pohyb,Běžný,-120\n';
  await writeFiles(app.home, { 'Dropbox/Trovanek/cashlark.csv': foreign });
  await app.restart();
  const flash = await app.waitFlash(/chybí sloupce castka/);
  const kept = (await backups()).find((n) => /^cashlark-kept-[0-9a-f]{16}\.csv\.txt$/.test(n));
  assert.ok(kept, (await backups()).join());
  assert.equal(flash, `V záhlaví souboru chybí sloupce castka. Původní soubor je uložen jako ${path.join(dataDir(app.home), 'zálohy', kept)}.`);
  assert.equal(await readFile(path.join(dataDir(app.home), 'zálohy', kept), 'utf8'), foreign);
  // A second start of the unedited file keeps no second copy.
  await app.restart();
  await app.waitFlash(/chybí sloupce castka/);
  assert.equal((await backups()).filter((n) => n.includes('kept')).length, 1);
});
