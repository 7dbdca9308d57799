// A busy month (more rows than a window shows) in the real program: the list holds the rows in and
// near the view, and scrolled from top to end it must show every item once, in order, whatever the
// user does in between.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeHome, readData, HEADER } from './harness.mjs';

const pad = (n) => String(n).padStart(2, '0');
const now = new Date();
const Y = now.getFullYear();
const M0 = now.getMonth();
const ym = (m0) => {
  const d = new Date(Y, m0, 1);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}`;
};
const N = 120;
// N items spread over days 1–28, each with its own amount so the list order is fixed: by date,
// then by amount descending. Every tenth is called "Zvláštní" so a search picks a few, late ones
// among them. The month before holds three items only.
const lines = [`${ym(M0)}-01,kotva,Běžný,,stav účtu,10000.00,0,0,,`];
for (let k = 0; k < N; k++) {
  const name = k % 10 === 9 ? `Zvláštní ${k}` : `Položka ${k}`;
  lines.push(`${ym(M0)}-${pad(1 + (k % 28))},pohyb,Běžný,Jídlo,${name},-${100 + k}.00,0,0,,`);
}
for (let k = 0; k < 3; k++) lines.push(`${ym(M0 - 1)}-1${k},pohyb,Běžný,Jídlo,Dříve ${k},-10.00,0,0,,`);
const CSV = [HEADER, ...lines].join('\n') + '\n';
const CONFIG = JSON.stringify({ lang: 'cs', accounts: [{ name: 'Běžný', type: 'cash' }] });

// The list order the month must show: ledger positions 1..N sorted by date, then amount desc.
const expected = Array.from({ length: N }, (_, k) => ({ idx: k + 1, day: 1 + (k % 28), amt: -(100 + k) }))
  .sort((a, b) => a.day - b.day || b.amt - a.amt)
  .map((e) => e.idx);

let app;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': CSV,
    'Dropbox/Trovanek/cashlark-config.json': CONFIG,
  }));
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

const rowsNow = () => app.exec('return [...document.querySelectorAll("#main .erow")].map((r) => Number(r.dataset.idx));');
const visibleRows = () => app.exec('return [...document.querySelectorAll("#main .erow")].filter((r) => r.offsetParent !== null).map((r) => Number(r.dataset.idx));');
const MINUS = '\u2212';
// The rows of the whole list, collected while the main area is scrolled from the list's top to
// its end in half windows (then put back); null when some row was on the page twice at once.
const wholeList = () => app.exec(`return (async () => {
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  const m = document.getElementById('main');
  const start = m.scrollTop;
  const seen = [];
  let twice = false;
  m.scrollTop = 0;
  await frame();
  for (;;) {
    const ids = [...document.querySelectorAll('#main .erow')].map((r) => Number(r.dataset.idx));
    if (new Set(ids).size !== ids.length) twice = true;
    for (const i of ids) if (!seen.includes(i)) seen.push(i);
    if (m.scrollTop + m.clientHeight >= m.scrollHeight - 1) break;
    m.scrollTop += m.clientHeight / 2;
    await frame();
  }
  m.scrollTop = start;
  await frame();
  return twice ? null : seen;
})();`);
const completeList = () => app.waitFor(async () => {
  const r = await wholeList();
  return r && r.length >= N ? r : null;
}, { message: 'every row of the month' });
// Scrolls the main area to its end, where the last rows are drawn.
const toEnd = () => app.exec(`const m = document.getElementById('main'); m.scrollTop = m.scrollHeight;
  return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));`);
// A press on a row's cell, which turns a row at rest into fields.
const press = (css) => app.exec('document.querySelector(arguments[0]).dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 })); return 1;', css);

test('a busy month ends with every item once, in list order, each with its wired fields', async () => {
  assert.deepEqual(await completeList(), expected);
  // Rows drawn later work like the first ones: the drawn option list and a saved edit.
  const last = expected[N - 1];
  await toEnd();
  await app.exec(`document.querySelector('#main .erow[data-idx="${last}"] .ie-ucet').dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));`);
  assert.equal(await app.exec('return !!document.querySelector(".sel-pop")'), true, 'option list of a late row');
  await app.exec('document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));');
  await app.exec(`const f = document.querySelector('#main .erow[data-idx="${last}"] .ie-popis');
    f.value = 'Přepsáno'; f.dispatchEvent(new Event('change', { bubbles: true }));`);
  await app.waitFor(async () => (await readData(app.home, 'cashlark.csv')).includes(',Přepsáno,'), { message: 'late row saved' });
  await app.exec(`const f = document.querySelector('#main .erow[data-idx="${last}"] .ie-popis');
    f.value = 'Položka ${last - 1}'; f.dispatchEvent(new Event('change', { bubbles: true }));`);
});

test('a search typed before the list is complete filters all of the month, late rows included', async () => {
  // Away and back in one go, then the search at once: the list is not complete yet.
  await app.exec(`document.getElementById('prev').click(); document.getElementById('next').click();
    const s = document.getElementById('listSearch'); s.value = 'zvláštní'; s.dispatchEvent(new Event('input', { bubbles: true }));`);
  const want = expected.filter((idx) => (idx - 1) % 10 === 9);
  assert.deepEqual(await rowsNow(), want, 'the list holds the found rows alone');
  assert.deepEqual(await visibleRows(), want);
  await app.exec(`const s = document.getElementById('listSearch'); s.value = ''; s.dispatchEvent(new Event('input', { bubbles: true }));`);
  assert.deepEqual(await completeList(), expected);
});

test('moving on while the list is still being drawn leaves no rows of the month before', async () => {
  // Several months within a few frames, ending on the busy one and on the small one.
  await app.exec(`document.getElementById('prev').click(); document.getElementById('next').click();
    return new Promise((r) => requestAnimationFrame(() => { document.getElementById('prev').click(); document.getElementById('next').click(); r(true); }));`);
  assert.deepEqual(await completeList(), expected);
  await app.exec(`document.getElementById('prev').click();`);
  // Long enough for any slice of the busy month still pending to have run.
  await app.exec('return new Promise((r) => { let n = 0; const f = () => (++n < 20 ? requestAnimationFrame(f) : r(true)); requestAnimationFrame(f); });');
  assert.deepEqual(await rowsNow(), [N + 1, N + 2, N + 3]);
  await app.exec(`document.getElementById('next').click();`);
  assert.deepEqual(await completeList(), expected);
});

test('a full render after typing in a row shows the stored item again, touched or not', async () => {
  await completeList();
  const first = expected[0];
  const field = `#main .erow[data-idx="${first}"] .ie-castka`;
  // Not a number: the row is not saved and the field keeps the typed text until a full render.
  await press(field);
  await app.exec(`const f = document.querySelector('${field}'); f.value = 'abc'; f.dispatchEvent(new Event('input', { bubbles: true })); f.dispatchEvent(new Event('change', { bubbles: true }));`);
  assert.equal(await app.exec(`return document.querySelector('${field}').value`), 'abc');
  // A balance saved from the sidebar renders everything again.
  await app.openBalance('Běžný');
  await app.exec(`document.getElementById('f_val').value = '12345';
    document.querySelector('#modalRoot .actions .primary').click();`);
  await app.waitFor(async () => (await readData(app.home, 'cashlark.csv')).includes(',kotva,Běžný,,stav účtu,12345'), { message: 'balance saved' });
  assert.equal(await app.text(field), `${MINUS}${100 + first - 1}`);
  assert.deepEqual(await completeList(), expected);

  // Typed but not committed, then Ctrl+Z: the undo renders the list from the restored ledger.
  await press(field);
  await app.exec(`const f = document.querySelector('${field}'); f.focus(); f.value = '777'; f.dispatchEvent(new Event('input', { bubbles: true }));`);
  await app.keys('z', ['\uE009']);
  await app.waitFor(async () => !(await readData(app.home, 'cashlark.csv')).includes(',12345'), { message: 'balance undone' });
  assert.equal(await app.text(field), `${MINUS}${100 + first - 1}`);
  assert.deepEqual(await completeList(), expected);
});

test('a balance saved while the list is still being drawn leaves it complete, each row once', async () => {
  // All in one go, so the list was just drawn (the rows near the view only) when the balance is saved.
  const partial = await app.exec(`document.getElementById('prev').click(); document.getElementById('next').click();
    const n = document.querySelectorAll('#main .erow').length;
    document.querySelector('#side .acct[data-acct="Běžný"]').click();
    document.getElementById('f_val').value = '23456';
    document.querySelector('#modalRoot .actions .primary').click();
    return n;`);
  assert.ok(partial < N, 'the page holds a part of the list');
  assert.deepEqual(await completeList(), expected);
  await app.exec('return new Promise((r) => { let n = 0; const f = () => (++n < 20 ? requestAnimationFrame(f) : r(true)); requestAnimationFrame(f); });');
  assert.deepEqual(await completeList(), expected);
});

test('an item further down edited in the day dialog shows its new text in the list', async () => {
  await completeList();
  // The last row of the list: edited through the calendar's day dialog, the list itself is not
  // worked in, so the render after the save can keep the list's first rows.
  const last = expected[N - 1];
  const date = `${ym(M0)}-${pad(1 + ((last - 1) % 28))}`;
  const name = (last - 1) % 10 === 9 ? `Zvláštní ${last - 1}` : `Položka ${last - 1}`;
  const field = `#main .erow[data-idx="${last}"] .ie-popis`;
  const value = () => app.exec(`return document.querySelector('${field}')?.textContent ?? null`);
  await toEnd();
  const edit = async (from, to) => {
    await app.exec('window.__cashlarkTest.openDay(arguments[0]);', date);
    await app.waitFor(() => app.exec('return !!document.getElementById("addHere");'), { message: 'day dialog' });
    await app.exec(`[...document.querySelectorAll('.daylist .di')].find((x) => x.firstElementChild.firstChild.textContent === arguments[0]).click();`, from);
    await app.waitFor(() => app.exec('return !!document.getElementById("f_popis");'), { message: 'editor' });
    await app.exec(`document.getElementById('f_popis').value = arguments[0]; document.getElementById('save').click();`, to);
    await app.waitFor(async () => (await readData(app.home, 'cashlark.csv')).includes(`,${to},`), { message: 'edit saved' });
  };
  await edit(name, 'Z dialogu');
  await app.waitFor(async () => (await value()) === 'Z dialogu', { message: 'the row shows the edit' });
  assert.deepEqual(await completeList(), expected);
  await edit('Z dialogu', name);
  await app.waitFor(async () => (await value()) === name, { message: 'the row shows the edit back' });
  await app.exec('return new Promise((r) => { let n = 0; const f = () => (++n < 20 ? requestAnimationFrame(f) : r(true)); requestAnimationFrame(f); });');
  assert.deepEqual(await completeList(), expected, 'each row once');
});

test('with a search, the list holds the found rows with the divider before the first one after today', async () => {
  // Items after today in this month: the last few days, when today is early enough in the month.
  const state = () => app.exec(`const e = document.querySelector('#main .erows');
    return { order: [...e.children].filter((c) => !c.classList.contains('erows-gap')).map((c) => c.classList.contains('mli-div') ? 'div' : Number(c.dataset.idx)),
      last: [...e.querySelectorAll('.erow.last')].map((r) => Number(r.dataset.idx)),
      dividers: document.querySelectorAll('#main .mli-div').length };`);
  const search = (text) => app.exec(`const s = document.getElementById('listSearch'); s.value = arguments[0]; s.dispatchEvent(new Event('input', { bubbles: true }));`, text);
  await completeList();
  // The search puts the list under the top bar: the rows shown then are compared.
  await search('');
  const all = await state();
  assert.equal(all.dividers, all.order.includes('div') ? 1 : 0);
  const future = (idx) => 1 + ((idx - 1) % 28) > now.getDate();
  await search('zvláštní');
  const found = await state();
  const want = expected.filter((idx) => (idx - 1) % 10 === 9);
  assert.deepEqual(found.order.filter((x) => x !== 'div'), want);
  assert.deepEqual(found.last, [want.at(-1)]);
  // The divider stands before the first found item after today, or nowhere.
  const firstFuture = want.find(future);
  if (firstFuture !== undefined) {
    assert.equal(found.order[found.order.indexOf(firstFuture) - 1], 'div');
  } else {
    assert.ok(!found.order.includes('div'));
  }
  await search('');
  assert.deepEqual(await state(), all);
});
