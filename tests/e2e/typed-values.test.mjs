// Values typed wrong in the real window: an amount that reads as a number only in part, and a date
// whose year was typed short. Nothing is written to the ledger file; the dialog stays open with
// the field marked and the reason under it; a list row marks its field and flashes the reason. A
// good value then saves as usual, and an item saved outside the viewed month says where it went.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeHome, readData, isoOffset, KEY, HEADER } from './harness.mjs';

const old = isoOffset(-10); // anchors old enough for the reminder banner
const today = isoOffset(0);
const LEDGER = [
  HEADER,
  `${old},kotva,mBank,,stav účtu,1000.00,0,0,,`,
  `${old},kotva,Spoření,,stav účtu,5000.00,0,0,,`,
  `${today},pohyb,mBank,Jídlo,Oběd,-150.00,0,0,,`,
].join('\n') + '\n';
const CONFIG = JSON.stringify({ accounts: [{ name: 'mBank', type: 'cash' }, { name: 'Spoření', type: 'cash' }] });

let app;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': LEDGER,
    'Dropbox/Trovanek/cashlark-config.json': CONFIG,
  }));
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

const file = () => readData(app.home, 'cashlark.csv');
const modalOpen = () => app.exec('return document.getElementById("modalRoot").children.length > 0');
// The mark of a field: its class, aria-invalid and the note under it (null without one).
const markOf = (css) => app.exec(`const f = document.querySelector(arguments[0]);
  const n = f.nextElementSibling;
  return { bad: f.classList.contains('bad'), invalid: f.getAttribute('aria-invalid'), title: f.title,
    note: n && n.classList.contains('field-err') ? n.textContent : null };`, css);
async function setField(css, text) {
  const id = await app.$(css);
  await app.cmd('POST', `/element/${id}/clear`, {});
  if (text) await app.cmd('POST', `/element/${id}/value`, { text });
}
const notAmount = (t) => `„${t}" není částka: jen číslice, znaménko, oddělovače a měna.`;
const settle = () => new Promise((r) => setTimeout(r, 400));

test('all balances at once: while one field is bad nothing is written and that field says why', async () => {
  await app.click('#raBtn');
  await app.waitFor(() => app.exec('return document.querySelectorAll("#modalRoot .sab-val").length === 2'), { message: 'dialog' });
  const before = await file();
  await setField('#modalRoot .sab-val[data-acct="mBank"]', '1 200 Kč');
  await setField('#modalRoot .sab-val[data-acct="Spoření"]', '2x00');
  await app.click('#sabSave');
  await settle();
  assert.equal(await modalOpen(), true, 'the dialog stays');
  assert.equal(await file(), before, 'nothing written');
  assert.deepEqual(await markOf('#modalRoot .sab-val[data-acct="Spoření"]'),
    { bad: true, invalid: 'true', title: notAmount('2x00'), note: notAmount('2x00') });
  assert.deepEqual(await markOf('#modalRoot .sab-val[data-acct="mBank"]'), { bad: false, invalid: null, title: '', note: null });
  assert.equal(await app.exec('return document.activeElement.dataset.acct'), 'Spoření');
  await app.screenshot('typed-values-all-balances');

  // Typing in the field takes the mark away; a good value saves both.
  await app.typeKeys('0');
  assert.equal((await markOf('#modalRoot .sab-val[data-acct="Spoření"]')).bad, false);
  await setField('#modalRoot .sab-val[data-acct="Spoření"]', '2 000');
  await app.click('#sabSave');
  await app.waitFlash('Uloženo 2 stavů k dnešku.');
  await app.waitFor(async () => {
    const lines = (await file()).trimEnd().split('\n');
    return lines.includes(`${today},kotva,mBank,,stav účtu,1200.00,0,0,,`)
      && lines.includes(`${today},kotva,Spoření,,stav účtu,2000.00,0,0,,`);
  }, { message: 'both balances saved' });
});

test('one balance: a mistyped amount keeps the dialog open with the reason; a good one saves', async () => {
  const cases = [
    // typed, reason
    ['68 3OO', notAmount('68 3OO')], // letter O for zero: never 683
    ['abc', notAmount('abc')],
    ['', 'Zadej částku'],
  ];
  await app.openBalance('mBank');
  for (const [typed, reason] of cases) {
    const before = await file();
    await setField('#f_val', typed);
    await app.click('#save');
    await settle();
    assert.equal(await modalOpen(), true, typed);
    assert.deepEqual(await markOf('#f_val'), { bad: true, invalid: 'true', title: reason, note: reason }, typed);
    assert.equal(await file(), before, typed);
    if (typed === '68 3OO') await app.screenshot('typed-values-balance');
  }
  await setField('#f_val', '68 300');
  await app.keys(KEY.ENTER);
  await app.waitFor(async () => !(await modalOpen()), { message: 'dialog closed' });
  await app.waitFor(async () => (await file()).includes(`${today},kotva,mBank,,stav účtu,68300.00,0,0,,`), { message: 'saved' });
});

test('the editor: a year typed short and a mistyped amount are refused in place; a save elsewhere says where', async () => {
  const waitEditor = () => app.waitFor(() => app.exec('return !!document.getElementById("f_datum")'), { message: 'editor' });
  await app.click('#btnAdd');
  await waitEditor();
  const before = await file();
  await setField('#f_popis', 'Kino');
  await setField('#f_castka', '250');
  // The date field's parts: two steps right is the year; "26" typed there is year 0026.
  await app.exec('document.getElementById("f_datum").focus()');
  await app.keys('\uE014');
  await app.keys('\uE014');
  await app.typeKeys('26');
  const typedDate = await app.exec('return document.getElementById("f_datum").value');
  assert.match(typedDate, /^0026-/);
  await app.click('#save');
  await settle();
  assert.equal(await modalOpen(), true);
  const yearReason = 'Rok 26 je mimo rozsah 1900–2200; nic se neuložilo.';
  assert.deepEqual(await markOf('#f_datum'), { bad: true, invalid: 'true', title: yearReason, note: yearReason });
  assert.equal(await file(), before);
  await app.screenshot('typed-values-editor-year');

  // A good date in another month, a mistyped amount.
  const [y, m] = today.split('-').map(Number);
  const next = m === 12 ? `${y + 1}-01-15` : `${y}-${String(m + 1).padStart(2, '0')}-15`;
  await app.exec(`const f = document.getElementById('f_datum'); f.value = arguments[0];
    f.dispatchEvent(new Event('input', { bubbles: true }));`, next);
  assert.equal((await markOf('#f_datum')).bad, false, 'a new date takes the mark away');
  await setField('#f_castka', '1 5OO');
  await app.click('#save');
  await settle();
  assert.equal(await modalOpen(), true);
  assert.deepEqual(await markOf('#f_castka'), { bad: true, invalid: 'true', title: notAmount('1 5OO'), note: notAmount('1 5OO') });
  assert.equal(await file(), before);

  await setField('#f_castka', '1 500');
  await app.click('#save');
  const months = ['leden', 'únor', 'březen', 'duben', 'květen', 'červen', 'červenec', 'srpen', 'září', 'říjen', 'listopad', 'prosinec'];
  await app.waitFlash(`Uloženo do: ${months[Number(next.slice(5, 7)) - 1]} ${next.slice(0, 4)}`);
  await app.waitFor(async () => (await file()).includes(`${next},pohyb,mBank,,Kino,-1500.00,0,0,,`), { message: 'saved' });
});

test('a list row: a mistyped amount is marked and flashed, and nothing is saved', async () => {
  const row = '#main .erow[data-idx="2"]';
  const before = await file();
  await app.click(`${row} .ie-castka`); // a row at rest turns into fields on a press
  await setField(`${row} .ie-castka`, '1 5OO');
  await app.click(`${row} .ie-popis`); // leaving the amount commits it
  await app.waitFlash(notAmount('1 5OO'));
  assert.deepEqual(await markOf(`${row} .ie-castka`), { bad: true, invalid: 'true', title: notAmount('1 5OO'), note: null });
  assert.equal(await file(), before);
  await app.screenshot('typed-values-list-row');
  await setField(`${row} .ie-castka`, '175');
  await app.click(`${row} .ie-popis`);
  await app.waitFor(async () => (await file()).includes(`${today},pohyb,mBank,Jídlo,Oběd,-175.00,0,0,,`), { message: 'saved' });
  assert.equal((await markOf(`${row} .ie-castka`)).bad, false);
});

test('the Accounts tab: a mistyped balance saves nothing of the form and marks its field', async () => {
  await app.click('.tabs button[data-tab="acct"]');
  await app.waitFor(() => app.exec('return !!document.getElementById("saveAcc")'), { message: 'accounts tab' });
  const before = await file();
  const configBefore = await readData(app.home, 'cashlark-config.json');
  await setField('#accList .cfg-row[data-ai="0"] .ai-name', 'mBank 2'); // a rename waits as well
  await setField('#accList .cfg-row[data-ai="1"] .ai-init', '1 5OO');
  await app.click('#saveAcc');
  await app.waitFlash(notAmount('1 5OO'));
  assert.deepEqual(await markOf('#accList .cfg-row[data-ai="1"] .ai-init'), { bad: true, invalid: 'true', title: notAmount('1 5OO'), note: null });
  await settle();
  assert.equal(await file(), before);
  assert.equal(await readData(app.home, 'cashlark-config.json'), configBefore);
  await app.screenshot('typed-values-accounts');

  await setField('#accList .cfg-row[data-ai="1"] .ai-init', '1 500');
  await app.click('#saveAcc');
  await app.waitFlash('Účty uloženy.');
  const year = await app.exec('return document.querySelector("#accList .ai-init").title.match(/\\d{4}$/)[0]');
  await app.waitFor(async () => (await file()).includes(`${year}-01-01,kotva,Spoření,,počáteční zůstatek,1500.00,0,0,,`), { message: 'saved' });
  await app.waitFor(async () => (await file()).includes(',mBank 2,'), { message: 'renamed' });
});
