// A ledger and a configuration that exist but cannot be read (a folder in the ledger's place, a
// configuration over the host's read limit, sparse so it costs no disk): the real window names
// both files and the reasons instead of greeting a new user, keeps a change in its recovery
// mirror without touching the files, and drops the ledger's notice once the file is readable.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, rmdir, stat, truncate, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { startApp, makeHome, dataDir, HEADER, KEY } from './harness.mjs';

const TOO_LARGE = 600 * 1024 * 1024;

let app;
let ledger;
let config;
before(async () => {
  const home = await makeHome({ 'Dropbox/Trovanek/cashlark-config.json': '' });
  ledger = path.join(dataDir(home), 'cashlark.csv');
  config = path.join(dataDir(home), 'cashlark-config.json');
  await mkdir(ledger);
  await truncate(config, TOO_LARGE);
  app = await startApp(home);
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

const notices = () => app.exec(`return [...document.querySelectorAll('#main .unread-doc')]
  .map((e) => [e.dataset.doc, e.textContent]);`);
const TAIL = 'Nic se v něm nezměnilo. Změny, které teď uděláš, zůstanou v záložní kopii programu a přes soubor se nezapíšou.';

test('both files are named with the reason; no welcome invites the user to start over', async () => {
  await app.waitFor(async () => (await notices()).length === 2, { message: 'two notices' });
  assert.deepEqual(await notices(), [
    ['data', `⚠ Soubor s daty nejde přečíst: ${ledger} (Is a directory (os error 21)). ${TAIL}`],
    ['config', `⚠ Soubor s nastavením nejde přečíst: ${config} (file too large: ${TOO_LARGE} bytes (the limit is 536870912 bytes)). ${TAIL}`],
  ]);
  assert.equal(await app.exec('return !!document.querySelector("#main .empty-hero")'), false);
  assert.doesNotMatch(await app.text('#main'), /Vítej v Cashlark/);
  await app.screenshot('unread-file-notices');
});

test('a change meanwhile stays in the mirror, the files stay as they were, and so do the notices', async () => {
  const account = await app.exec('return document.querySelector("#side .acct").dataset.acct');
  await app.openBalance(account);
  await app.typeKeys('500');
  await app.keys(KEY.ENTER);
  await app.waitFlash('Uložení selhalo: Is a directory (os error 21)');
  const mirror = await app.exec('return localStorage.getItem("cashlark_csv")');
  assert.match(mirror, new RegExp(`,kotva,${account},,stav účtu,500\\.00,0,0,,\\n$`));
  assert.ok((await stat(ledger)).isDirectory());
  assert.equal((await stat(config)).size, TOO_LARGE);
  assert.deepEqual((await notices()).map(([doc]) => doc), ['data', 'config']);
});

test('once the ledger is a readable file again, its notice goes and the change reaches it', async () => {
  await rmdir(ledger);
  await writeFile(ledger, `${HEADER}\n2020-01-01,pohyb,Jiný,,Starý řádek,-1.00,0,0,,\n`);
  await app.waitFor(async () => (await notices()).length === 1, { timeout: 20000, message: 'the ledger notice gone' });
  assert.deepEqual((await notices()).map(([doc]) => doc), ['config']);
  const text = await readFile(ledger, 'utf8');
  assert.match(text, /Starý řádek/);
  assert.match(text, /,kotva,[^,]+,,stav účtu,500\.00,0,0,,/);
  assert.equal((await stat(config)).size, TOO_LARGE, 'the configuration is still not written');
});
