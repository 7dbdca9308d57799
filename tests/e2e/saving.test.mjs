// Saving in the real program, with the balance dialog as the change: the file, the recovery mirror
// in local storage, the daily backup, a failed save and its recovery at the next start, and undo.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile, rm, mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { startApp, makeHome, dataDir, readData, isoOffset, KEY, HEADER, sleep } from './harness.mjs';

const today = isoOffset(0);
const compact = today.replace(/-/g, '');
// Written exactly as the program writes it, so "back to before" can be compared byte for byte.
const LEDGER = [
  HEADER,
  `${isoOffset(-3)},kotva,Běžný,,stav účtu,1000.00,0,0,,`,
  `${isoOffset(-3)},kotva,Spoření,,stav účtu,50.00,0,0,,`,
].join('\n') + '\n';
const CONFIG = JSON.stringify({ accounts: [{ name: 'Běžný', type: 'cash' }, { name: 'Spoření', type: 'cash' }] });
const anchor = (acct, amount) => `${today},kotva,${acct},,stav účtu,${amount},0,0,,`;

let app;
let ledgerFile;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': LEDGER,
    'Dropbox/Trovanek/cashlark-config.json': CONFIG,
  }));
  ledgerFile = path.join(dataDir(app.home), 'cashlark.csv');
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

const fileText = () => readData(app.home, 'cashlark.csv');
const local = (key) => app.exec('return localStorage.getItem(arguments[0]);', key);
const backups = async () => {
  try {
    return (await readdir(path.join(dataDir(app.home), 'zálohy'))).sort();
  } catch (e) {
    if (e.code === 'ENOENT') return [];
    throw e;
  }
};
const tileValue = (acct) => app.exec('const e = document.querySelector(`#side .acct[data-acct="${arguments[0]}"] .vl`); return e ? e.textContent : null;', acct);

// The user's change: a tile, the balance typed over the selected estimate, Enter.
async function setBalance(acct, text) {
  await app.openBalance(acct);
  await app.typeKeys(text);
  await app.keys(KEY.ENTER);
  await app.waitFor(async () => (await app.exec('return document.getElementById("modalRoot").children.length')) === 0,
    { message: 'dialog closed' });
}

const waitFile = (want, message) => app.waitFor(async () => ((await fileText()) === want ? true : null), { message });

let afterFirst;
let afterSecond;

test('a change is written to the file and the mirror and makes one backup that day', async () => {
  assert.deepEqual(await backups(), []);
  await setBalance('Běžný', '1500');
  afterFirst = LEDGER + anchor('Běžný', '1500.00') + '\n';
  await waitFile(afterFirst, 'first change in the file');
  // The change goes to the mirror's log; the text takes it in once the page is idle.
  await app.waitFor(async () => (await local('cashlark_csv')) === afterFirst, { message: 'mirror folded' });

  await app.waitFor(async () => (await backups()).length === 1, { message: 'daily backup' });
  const [name] = await backups();
  assert.match(name, new RegExp(`^cashlark-${compact}-\\d{6}\\.csv$`));
  assert.equal(await readFile(path.join(dataDir(app.home), 'zálohy', name), 'utf8'), afterFirst);
  assert.equal(await local('cashlark_last_backup'), today);

  await setBalance('Spoření', '200');
  afterSecond = afterFirst + anchor('Spoření', '200.00') + '\n';
  await waitFile(afterSecond, 'second change in the file');
  await app.waitFor(async () => (await local('cashlark_csv')) === afterSecond, { message: 'mirror folded' });
  assert.equal(await local('cashlark_changes'), null);
  await sleep(500); // a backup would follow its save at once
  assert.deepEqual(await backups(), [name], 'no second backup the same day');
});

test('Ctrl+Z and the ↶ button undo one change each, in the file too', async () => {
  await app.keys('z', [KEY.CONTROL]);
  await app.waitFlash('Vráceno.');
  await waitFile(afterFirst, 'file after Ctrl+Z');
  assert.equal(await tileValue('Spoření'), '50 Kč');

  await app.click('#btnUndo');
  await waitFile(LEDGER, 'file after ↶');
  await app.waitFlash('Vráceno.');
  assert.equal(await tileValue('Běžný'), '1\u00a0000 Kč');
  await app.waitFor(async () => (await local('cashlark_csv')) === LEDGER, { message: 'mirror folded' });

  await app.click('#btnUndo');
  await app.waitFlash('Není co vrátit.');
});

test('a failed save is reported once, and the mirror wins at the next start', async () => {
  // The ledger's path becomes a folder with something in it: the host cannot put a file there.
  await rm(ledgerFile);
  await mkdir(ledgerFile);
  await writeFile(path.join(ledgerFile, 'blocker'), 'x');

  await setBalance('Běžný', '777');
  const failed = await app.waitFlash(/^Uložení selhalo: /);
  assert.ok(failed.length > 'Uložení selhalo: '.length, `host message included: ${failed}`);
  const expected = LEDGER + anchor('Běžný', '777.00') + '\n' + anchor('Spoření', '55.00') + '\n';

  await setBalance('Spoření', '55');
  await app.waitFlash('Stav nastaven. Oproti odhadu o 5 Kč.');
  await sleep(400);
  assert.equal(await app.flashText(), 'Stav nastaven. Oproti odhadu o 5 Kč.', 'the failure is not repeated');
  // The changes may wait in the mirror's log (the vanished file is being looked into meanwhile)
  // until the page folds them into the mirror's text.
  await app.waitFor(async () => (await local('cashlark_csv')) === expected, { message: 'mirror holds both changes' });
  assert.notEqual(await local('cashlark_unsaved'), null, 'marked as not in the file');

  // An older file is back in place when the program starts again.
  await rm(ledgerFile, { recursive: true });
  await writeFile(ledgerFile, LEDGER);
  await app.restart();
  await app.waitSidebar();
  const restored = await app.waitFlash(/^Obnoveno z lokální zálohy \(poslední změny nebyly uloženy do souboru\)\. Původní soubor je uložen jako .*\.csv\.txt\.$/);
  const keptPath = restored.match(/uložen jako (.*)\.$/)[1];
  assert.equal(await readFile(keptPath, 'utf8'), LEDGER, 'the file the mirror replaces is kept');
  assert.equal(await tileValue('Běžný'), '777 Kč');
  assert.equal(await tileValue('Spoření'), '55 Kč');
  assert.equal(await fileText(), LEDGER, 'not written back before the next change');

  // The next successful save writes the restored rows and clears the mark.
  await setBalance('Běžný', '800');
  const written = LEDGER + anchor('Spoření', '55.00') + '\n' + anchor('Běžný', '800.00') + '\n';
  await waitFile(written, 'restored rows saved');
  await app.waitFor(async () => (await local('cashlark_unsaved')) === null, { message: 'mark cleared' });
});
