// A render of the Month list keeps the rows it drew that come out the same and draws the others
// anew: a balance entered for one account changes the balance shown after that account's later
// rows, not the other account's rows. Whatever it keeps, the list shows what a list drawn from
// nothing shows.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeHome, readData, KEY, HEADER, isoOffset } from './harness.mjs';

const pad = (n) => String(n).padStart(2, '0');
const now = new Date();
// The month after this one: every row in it is after today.
const next = new Date(now.getFullYear(), now.getMonth() + 1, 1);
const D = (day) => `${next.getFullYear()}-${pad(next.getMonth() + 1)}-${pad(day)}`;
const today = isoOffset(0);
const LINES = [
  `${isoOffset(-40)},kotva,Běžný,,stav účtu,10000.00,0,0,,`,
  `${isoOffset(-40)},kotva,Spoření,,stav účtu,5000.00,0,0,,`,
  ...[3, 6, 9, 12, 15, 18].map((d) => `${D(d)},pohyb,Běžný,Jídlo,Nákup ${d},-${d}00.00,0,0,,`),
  ...[4, 8, 16].map((d) => `${D(d)},pohyb,Spoření,,Vklad ${d},${d}000.00,0,0,,`),
];
const CONFIG = JSON.stringify({ lang: 'cs', accounts: [{ name: 'Běžný', type: 'cash' }, { name: 'Spoření', type: 'cash' }] });

let app;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': `${[HEADER, ...LINES].join('\n')}\n`,
    'Dropbox/Trovanek/cashlark-config.json': CONFIG,
  }));
  await app.waitSidebar();
  await app.click('#next');
  await app.waitFor(() => app.exec('return document.querySelectorAll("#main .erow").length === 9'), { message: 'the month list' });
});
after(async () => { await app?.close(); });

const frames = () => app.exec('return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));');
const rowsNow = () => app.exec(`return [...document.querySelectorAll('#main .erow')].map((r) =>
  [r.querySelector('.ie-popis').textContent, r.textContent.replace(/\\s+/g, ' '), !!r.__seen]);`);

test('a balance entered redraws the rows of its account whose balance after changed and keeps the others', async () => {
  await app.exec(`for (const r of document.querySelectorAll('#main .erow')) r.__seen = true;`);
  const before = await rowsNow();
  await app.openBalance('Spoření');
  await app.type('#f_val', `${KEY.CONTROL}a${KEY.CONTROL}7000`);
  await app.keys(KEY.ENTER);
  await app.waitFor(async () => (await readData(app.home, 'cashlark.csv')).includes(`${today},kotva,Spoření,`), { message: 'balance saved' });
  await frames();
  const kept = await rowsNow();
  assert.deepEqual(kept.map(([name, , seen]) => [name, seen]), [
    ['Nákup 3', true], ['Vklad 4', false], ['Nákup 6', true], ['Vklad 8', false], ['Nákup 9', true],
    ['Nákup 12', true], ['Nákup 15', true], ['Vklad 16', false], ['Nákup 18', true],
  ]);
  assert.notDeepEqual(kept.find(([n]) => n === 'Vklad 4')[1], before.find(([n]) => n === 'Vklad 4')[1], 'its balance after changed');
  // The same month drawn from nothing shows every row the same.
  await app.click('#main .tabs button[data-tab="year"]');
  await app.click('#main .tabs button[data-tab="month"]');
  await app.waitFor(() => app.exec('return document.querySelectorAll("#main .erow").length === 9'), { message: 'the list again' });
  await frames();
  const fresh = await rowsNow();
  assert.ok(fresh.every(([, , seen]) => !seen));
  assert.deepEqual(kept.map(([name, text]) => [name, text]), fresh.map(([name, text]) => [name, text]));
});
