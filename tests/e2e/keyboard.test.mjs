// The program with the keyboard alone, as a person would walk it: Tab to an account tile and a day
// of the calendar and open them, Tab and Shift+Tab held inside an open dialog with the page behind
// inert, the drawn option list worked with arrows, letters, Enter and Escape, Ctrl+N, Ctrl+F, and
// undo and redo of a change made from the keyboard.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeHome, KEY, HEADER, sleep } from './harness.mjs';

const TAB = '\uE004';
const SPACE = '\uE00D';
const DOWN = '\uE015';
const UP = '\uE013';

const pad = (n) => String(n).padStart(2, '0');
const now = new Date();
const D = (day) => `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(day)}`;

const FILES = {
  'Dropbox/Trovanek/cashlark.csv': [HEADER,
    `${D(1)},kotva,Běžný,,stav účtu,10000.00,0,0,,`,
    `${D(3)},pohyb,Běžný,Bydlení,Nájem,-15000.00,0,0,,`,
    `${D(4)},pohyb,Běžný,Jídlo,Albert,-850.00,0,0,,`,
  ].join('\n') + '\n',
  'Dropbox/Trovanek/cashlark-config.json': JSON.stringify({
    lang: 'cs',
    accounts: [{ name: 'Běžný', type: 'cash' }, { name: 'Hotovost', type: 'cash' }, { name: 'Spoření', type: 'cash' }],
  }),
};

let app;
before(async () => {
  app = await startApp(await makeHome(FILES));
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

const active = () => app.exec(`const a = document.activeElement;
  return a ? { tag: a.tagName, id: a.id, cls: a.className, acct: a.dataset?.acct ?? null, date: a.dataset?.date ?? null,
    inDialog: !!a.closest('#modalRoot') } : null;`);
const dialogOpen = () => app.exec('return !!document.querySelector("#modalRoot .modal");');
const rowCount = () => app.exec('return window.__cashlarkTest.rows().length;');

// Presses Tab until `match(active)` holds; fails after `limit` presses.
async function tabTo(match, what, limit = 80) {
  for (let i = 0; i < limit; i++) {
    await app.keys(TAB);
    const a = await active();
    if (a && match(a)) return a;
  }
  throw new Error(`Tab never reached ${what}`);
}

async function closeDialog() {
  await app.keys(KEY.ESCAPE);
  await app.waitFor(async () => !(await dialogOpen()), { message: 'dialog closed' });
}

test('Tab reaches the account tiles and the days of the calendar; Enter and Space open them', async () => {
  await app.exec('document.activeElement?.blur(); return true;');
  const tile = await tabTo((a) => a.acct === 'Běžný', 'the tile of Běžný');
  assert.equal(tile.tag, 'DIV');
  await app.keys(KEY.ENTER);
  await app.waitFor(() => app.exec('return !!document.getElementById("f_val")'), { message: 'balance dialog' });
  await closeDialog();

  const day = await tabTo((a) => a.date === D(3), `the calendar's ${D(3)}`);
  assert.equal(day.cls.split(' ')[0], 'cell');
  await app.keys(SPACE);
  await app.waitFor(dialogOpen, { message: 'day dialog' });
  assert.equal(await app.text('#modalRoot h3'), `3. ${now.getMonth() + 1}. ${now.getFullYear()}`);
  await closeDialog();
});

test('an open dialog keeps Tab and Shift+Tab inside it, the page behind is inert, Ctrl+N does not replace it', async () => {
  await app.keys('n', [KEY.CONTROL]);
  await app.waitFor(() => app.exec('return !!document.getElementById("f_datum");'), { message: 'editor by Ctrl+N' });
  assert.deepEqual(await app.exec(`return ['titlebar', 'side'].map((id) => document.getElementById(id).inert);`), [true, true]);
  await app.exec('document.getElementById("f_popis").focus(); return true;');
  await app.typeKeys('Rozepsáno');

  const seen = new Set();
  for (const modifiers of [[], [KEY.SHIFT]]) {
    for (let i = 0; i < 40; i++) {
      await app.keys(TAB, [...modifiers]);
      const a = await active();
      assert.equal(a.inDialog, true, `${modifiers.length ? 'Shift+Tab' : 'Tab'} ${i + 1} left the dialog for ${a.tag}#${a.id}.${a.cls}`);
      seen.add(a.id || a.cls);
    }
  }
  assert.ok(seen.has('f_popis') && seen.has('f_castka'), 'the round visits the fields');

  // Ctrl+N under the open editor keeps the half-filled editor.
  await app.keys('n', [KEY.CONTROL]);
  await sleep(100);
  assert.equal(await app.exec('return document.getElementById("f_popis").value;'), 'Rozepsáno');
  await closeDialog();
  assert.deepEqual(await app.exec(`return ['titlebar', 'side'].map((id) => document.getElementById(id).inert);`), [false, false]);
});

test('the drawn option list: arrows move the highlight, a letter jumps to its option, Enter picks, Escape closes', async () => {
  await app.keys('n', [KEY.CONTROL]);
  await app.waitFor(() => app.exec('return !!document.getElementById("f_ucet");'), { message: 'editor' });
  await app.exec('document.getElementById("f_ucet").focus(); return true;');
  const state = () => app.exec(`const p = document.querySelector('.sel-pop');
    return { open: !!p, hl: p?.querySelector('.sel-pop-opt.hl')?.textContent ?? null, value: document.getElementById('f_ucet').value };`);
  assert.equal((await state()).value, 'Běžný');

  await app.keys(DOWN);
  assert.deepEqual(await state(), { open: true, hl: null, value: 'Běžný' }, 'the first arrow opens the list');
  await app.keys(DOWN);
  assert.deepEqual(await state(), { open: true, hl: 'Hotovost', value: 'Běžný' });
  await app.keys(DOWN);
  await app.keys(UP);
  assert.equal((await state()).hl, 'Hotovost');
  await app.keys(KEY.ESCAPE);
  assert.deepEqual(await state(), { open: false, hl: null, value: 'Běžný' }, 'Escape closes the list only');
  assert.equal(await dialogOpen(), true);

  await app.keys(DOWN);
  await app.keys('s');
  assert.equal((await state()).hl, 'Spoření', 'a typed letter moves to the option it begins');
  await app.keys(KEY.ENTER);
  assert.deepEqual(await state(), { open: false, hl: null, value: 'Spoření' }, 'Enter picks and closes');
  assert.equal(await dialogOpen(), true, 'picking does not confirm the dialog');
  await closeDialog();
});

test('Ctrl+F goes to the month list search from another tab', async () => {
  await app.click('.tabs button[data-tab="year"]');
  await app.exec('document.activeElement?.blur(); return true;');
  await app.keys('f', [KEY.CONTROL]);
  await app.waitFor(async () => (await active())?.id === 'listSearch', { message: 'focus in the search' });
  assert.equal(await app.exec('return document.querySelector(".tabs button.on").dataset.tab;'), 'month');
});

test('a change made from the keyboard: Ctrl+Z takes it back, Ctrl+Y and Ctrl+Shift+Z redo, a new change ends redo', async () => {
  await app.exec('document.activeElement?.blur(); return true;');
  const before = await rowCount();
  await app.keys('n', [KEY.CONTROL]);
  await app.waitFor(() => app.exec('return !!document.getElementById("f_castka");'), { message: 'editor' });
  await app.exec('document.getElementById("f_popis").focus(); return true;');
  await app.typeKeys('Oběd');
  await app.exec('document.getElementById("f_castka").focus(); return true;');
  await app.typeKeys('120');
  await app.keys(KEY.ENTER);
  await app.waitFor(async () => (await rowCount()) === before + 1, { message: 'item added' });
  assert.equal(await dialogOpen(), false);
  await app.exec('document.activeElement?.blur(); return true;');

  await app.keys('z', [KEY.CONTROL]);
  await app.waitFor(async () => (await rowCount()) === before, { message: 'undone' });
  await app.keys('y', [KEY.CONTROL]);
  await app.waitFor(async () => (await rowCount()) === before + 1, { message: 'redone by Ctrl+Y' });
  assert.equal((await app.exec('return window.__cashlarkTest.rows();')).at(-1).popis, 'Oběd');
  await app.keys('z', [KEY.CONTROL]);
  await app.waitFor(async () => (await rowCount()) === before, { message: 'undone again' });
  await app.keys('Z', [KEY.CONTROL, KEY.SHIFT]);
  await app.waitFor(async () => (await rowCount()) === before + 1, { message: 'redone by Ctrl+Shift+Z' });

  // Undo, then a new change: the undone step cannot come back over it.
  await app.keys('z', [KEY.CONTROL]);
  await app.waitFor(async () => (await rowCount()) === before, { message: 'undone before a new change' });
  await app.click('#side .acct[data-acct="Hotovost"]');
  await app.waitFor(() => app.exec('return !!document.getElementById("f_val")'), { message: 'balance dialog' });
  await app.exec('const f = document.getElementById("f_val"); f.focus(); f.select(); return true;');
  await app.typeKeys('500');
  await app.keys(KEY.ENTER);
  await app.waitFor(async () => (await rowCount()) === before + 1, { message: 'balance saved' });
  const rows = await rowCount();
  await app.exec('document.activeElement?.blur(); return true;');
  await app.keys('y', [KEY.CONTROL]);
  await app.waitFor(async () => (await app.flashText()) === 'Není co znovu provést.', { message: 'nothing to redo' });
  assert.equal(await rowCount(), rows);
});

test('focus rings: a focused title-bar button shows its ring inside its own box', async () => {
  await app.exec('document.activeElement?.blur(); return true;');
  await tabTo((a) => a.id === 'btnUndo', 'the Undo button');
  const ring = await app.exec(`const b = document.getElementById('btnUndo');
    const s = getComputedStyle(b);
    return { style: s.outlineStyle, width: parseFloat(s.outlineWidth), offset: parseFloat(s.outlineOffset) };`);
  assert.equal(ring.style, 'solid');
  assert.ok(ring.width >= 2, `ring width ${ring.width}`);
  assert.ok(ring.offset <= -ring.width, `the ring lies inside the button (offset ${ring.offset})`);
  await app.screenshot('keyboard-focus-titlebar');
});
