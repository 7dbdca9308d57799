// Changes made just before a switch of profile: each profile's save is checked against that
// profile's own file, so none is refused as if another program had changed the file, and none is
// lost.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { startApp, makeHome, dataDir, isoOffset, KEY, HEADER } from './harness.mjs';

const today = isoOffset(0);
const ledger = (acct) => `${HEADER}\n${isoOffset(-2)},kotva,${acct},,stav účtu,1000.00,0,0,,\n`;
const config = (acct) => JSON.stringify({ accounts: [{ name: acct, type: 'cash' }] });

let app;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': ledger('Hlavní účet'),
    'Dropbox/Trovanek/cashlark-config.json': config('Hlavní účet'),
    'Dropbox/Trovanek/cashlark-b.csv': ledger('Béčko'),
    'Dropbox/Trovanek/cashlark-config-b.json': config('Béčko'),
    'Dropbox/Trovanek/cashlark-profiles.json': JSON.stringify({ active: 'default', profiles: [{ id: 'default', name: 'Hlavní' }, { id: 'b', name: 'B' }] }),
  }));
  await app.waitSidebar();
  // Every flash the page shows, for the end.
  await app.exec(`window.__flashes = [];
    new MutationObserver(() => {
      const f = document.getElementById('flash');
      if (f && f.classList.contains('show') && window.__flashes.at(-1) !== f.textContent) window.__flashes.push(f.textContent);
    }).observe(document.body, { attributes: true, childList: true, subtree: true, characterData: true });`);
});
after(async () => { await app?.close(); });

const file = (name) => readFile(path.join(dataDir(app.home), name), 'utf8');
const anchor = (acct, value) => `${today},kotva,${acct},,stav účtu,${value}.00,0,0,,`;

async function balance(acct, value) {
  await app.openBalance(acct);
  await app.typeKeys(value);
  await app.keys(KEY.ENTER);
}

async function switchTo(id, acct) {
  await app.click('#btnAbout');
  await app.waitFor(() => app.exec('return !!document.querySelector(".prof-name[data-switch]");'), { message: 'About dialog' });
  await app.click(`.prof-name[data-switch="${id}"]`);
  await app.waitFor(() => app.exec('return !!document.querySelector(arguments[0]);', `#side .acct[data-acct="${acct}"]`), { message: `profile ${id}` });
}

const saved = (name, line) => app.waitFor(async () => (await file(name)).includes(line), { message: `${line} in ${name}` });

test('a change made right before a switch of profile is saved, after a round trip of both profiles', async () => {
  // One round trip with a change on each side: each file then holds a text the window wrote.
  await balance('Hlavní účet', '1100');
  await saved('cashlark.csv', anchor('Hlavní účet', '1100'));
  await switchTo('b', 'Béčko');
  await balance('Béčko', '2200');
  await saved('cashlark-b.csv', anchor('Béčko', '2200'));
  await switchTo('default', 'Hlavní účet');
  // The change, and the switch at once: the About dialog and the profile clicked in the same turn
  // of the page, before the save has been answered.
  await balance('Hlavní účet', '1300');
  await app.exec(`document.getElementById('btnAbout').click();
    document.querySelector('.prof-name[data-switch="b"]').click();`);
  await app.waitFor(() => app.exec('return !!document.querySelector(\'#side .acct[data-acct="Béčko"]\');'), { message: 'profile b' });
  await balance('Béčko', '2400');
  await saved('cashlark.csv', anchor('Hlavní účet', '1300'));
  await saved('cashlark-b.csv', anchor('Béčko', '2400'));
  const flashes = await app.exec('return window.__flashes;');
  assert.deepEqual(flashes.filter((f) => /selhalo|failed|changed on disk/i.test(f)), []);
  assert.ok(!(await file('cashlark-b.csv')).includes('Hlavní účet'));
  assert.ok(!(await file('cashlark.csv')).includes('Béčko'));
});
