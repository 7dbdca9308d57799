// Configurations that once hung or blanked the window, or damaged rows: an account name nested
// 100,000 levels deep, thousands of accounts, and account names holding line breaks.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { startApp, makeHome, dataDir, isoOffset, KEY, HEADER } from './harness.mjs';

const today = isoOffset(0);
const LEDGER = `${HEADER}\n${isoOffset(-2)},pohyb,mBank,,nákup,-20.00,0,0,,\n`;

let app;
after(async () => { await app?.close(); });

async function open(configText) {
  await app?.close();
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': LEDGER,
    'Dropbox/Trovanek/cashlark-config.json': configText,
  }));
  await app.waitSidebar({ timeout: 30000 });
}

// The account tiles of the sidebar, sorted (the sidebar puts accounts with rows first).
const tiles = async () => (await app.exec('return Array.from(document.querySelectorAll("#side .acct")).map(e => e.dataset.acct);')).sort();

test('configurations beyond sane limits are kept as a copy and the defaults used, with a message', async () => {
  const nested = `{"accounts":[{"name":${'['.repeat(100000)}"x"${']'.repeat(100000)},"type":"cash"}]}`;
  const many = JSON.stringify({ accounts: Array.from({ length: 5000 }, (_, i) => ({ name: `účet ${i}`, type: 'cash' })) });
  for (const [label, text] of [['nested', nested], ['many', many]]) {
    await open(text);
    const flash = await app.waitFlash(/^Nečitelné nastavení je uloženo jako .*cashlark-config-kept-/);
    // The default accounts, and mBank: the ledger's own row.
    assert.deepEqual(await tiles(), ['Běžný účet', 'Spořicí účet', 'Hotovost', 'Úvěr', 'mBank'].sort(), label);
    const kept = /jako (\S+\.json\.txt)/.exec(flash)[1];
    assert.equal(await readFile(kept, 'utf8'), text, label);
    if (label === 'nested') await app.screenshot('config-too-deep');
  }
});

test('a balance of accounts whose configured names hold a line break is saved under the name shown and reads back', async () => {
  await open(JSON.stringify({ accounts: [{ name: 'Karta\n', type: 'cash' }, { name: 'Úvěr\r', type: 'loan' }] }));
  assert.deepEqual(await tiles(), ['Karta', 'mBank', 'Úvěr'].sort()); // mBank: the ledger's own row
  for (const [acct, value] of [['Karta', '1500'], ['Úvěr', '-90000']]) {
    await app.openBalance(acct);
    await app.typeKeys(value);
    await app.keys(KEY.ENTER);
  }
  const file = path.join(dataDir(app.home), 'cashlark.csv');
  await app.waitFor(async () => (await readFile(file, 'utf8')).includes(`${today},kotva,Úvěr,`), { message: 'balances saved' });
  const lines = (await readFile(file, 'utf8')).trim().split('\n');
  assert.ok(lines.includes(`${today},kotva,Karta,,stav účtu,1500.00,0,0,,`), lines.join('\n'));
  assert.ok(lines.some((l) => /^[\d-]+,kotva,Úvěr,,stav účtu,-90000\.00,/.test(l)), lines.join('\n'));
  assert.ok(lines.every((l) => l.split(',').length === 10), 'no row split over two lines');
  // After a restart the balances still belong to the accounts shown.
  await app.restart();
  await app.waitSidebar();
  assert.equal(await app.exec('return window.__cashlarkTest.rows().filter(r => r.typ === "kotva").map(r => r.ucet).join("|");'), 'Karta|Úvěr');
  assert.ok(!(await readdir(path.join(dataDir(app.home)))).some((n) => /kept/.test(n)), 'no kept copy of the ledger');
});
