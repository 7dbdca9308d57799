// The item editor, the day dialog and the Categories tab in the real program, on a ledger written
// relative to today: what they show, what they write to the files, and that a dialog whose row
// was replaced under it writes nothing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeHome, writeFiles, readData, isoOffset, sleep, KEY, HEADER } from './harness.mjs';

const today = isoOffset(0);
const later = isoOffset(3);
const csv = (lines) => [HEADER, ...lines].join('\n') + '\n';
const configOf = (lang) => JSON.stringify({
  accounts: [{ name: 'Běžný', type: 'cash' }, { name: 'Spoření', type: 'cash' }, { name: 'Hypotéka', type: 'loan' }],
  categories: { expense: ['Cestování'], income: [] },
  currency: 'CZK',
  lang,
});
const LEDGER = csv([
  `${isoOffset(-10)},kotva,Běžný,,stav účtu,1000.00,0,0,,`,
  `${isoOffset(-40)},pohyb,Běžný,Bydlení,Nájem,-1500.00,0,0,,`,
  `${isoOffset(-10)},pohyb,Běžný,Bydlení,Nájem,-1500.00,0,0,,`,
  `${isoOffset(-20)},pohyb,Spoření,Příjem,Výplata,30000.00,0,0,,`,
  `${today},pohyb,Běžný,Jídlo,Káva,-80.00,1,1,,`,
  `${today},pohyb,Běžný,Čistírna,Oblek,-300.00,0,0,,`,
  `${today},pohyb,Běžný,,,-1000.00,0,0,Spoření,`,
  `${isoOffset(-5)},pohyb,Běžný,chata,Chata,-200.00,0,0,,`,
  `${isoOffset(-6)},pohyb,Běžný,Cukrárna,Dort,-50.00,0,0,,`,
]);
const FILES = (lang = 'cs') => ({
  'Dropbox/Trovanek/cashlark.csv': LEDGER,
  'Dropbox/Trovanek/cashlark-config.json': configOf(lang),
});

let app;
before(async () => {
  app = await startApp(await makeHome(FILES()));
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

const ledgerLines = async () => (await readData(app.home, 'cashlark.csv')).trim().split('\n').slice(1);
const waitLedger = (pred, message) => app.waitFor(async () => pred(await ledgerLines()), { message });
const dialogOpen = () => app.exec('return !!document.querySelector("#modalRoot .modal");');
const waitEditor = () => app.waitFor(() => app.exec('return !!document.getElementById("f_datum");'), { message: 'editor' });

// The editor's fields as the user sees them.
const editorState = () => app.exec(`const v = (id) => document.getElementById(id).value;
  const kat = document.getElementById('f_kat');
  return {
    title: document.querySelector('.modal h3').textContent,
    datum: v('f_datum'), ucet: v('f_ucet'), popis: v('f_popis'), castka: v('f_castka'), kat: kat.value,
    list: kat.getAttribute('list'), proti: v('f_proti'),
    sign: [...document.querySelectorAll('#signSel button.on')].map((b) => b.dataset.sign),
    chips: [...document.querySelectorAll('.quickrow .qchip')].map((b) => b.textContent),
    save: document.getElementById('save').textContent,
  };`);

// The day dialog of a date: through its calendar cell when the month is drawn, else by script.
async function openDayDialog(date) {
  const viaCell = await app.exec(`const c = document.querySelector('#main .cell[data-date="' + arguments[0] + '"]');
    if (c) c.click(); else window.__cashlarkTest.openDay(arguments[0]); return !!c;`, date);
  await app.waitFor(() => app.exec('return !!document.getElementById("addHere");'), { message: 'day dialog' });
  return viaCell;
}
const dayState = () => app.exec(`return {
  title: document.querySelector('.modal h3').textContent,
  items: [...document.querySelectorAll('.daylist .di')].map((d) => ({
    label: d.firstElementChild.textContent, amount: d.querySelector('b').textContent, cls: d.querySelector('b').className,
    markup: d.firstElementChild.querySelectorAll(':not(.badge)').length,
  })),
  empty: document.querySelector('.daylist .empty-note')?.textContent ?? null,
};`);
const clickItem = (label, css = '') => app.exec(`const d = [...document.querySelectorAll('.daylist .di')]
  .find((x) => x.firstElementChild.firstChild.textContent === arguments[0]);
  (arguments[1] ? d.querySelector(arguments[1]) : d).click(); return true;`, label, css);

async function setField(id, text) {
  await app.exec('const f = document.getElementById(arguments[0]); f.focus(); f.select(); return true;', id);
  await app.typeKeys(text);
}

test('the title bar opens a new item dated today; a chip fills the form; saving writes the row', async () => {
  await app.click('#btnAdd');
  await waitEditor();
  const e = await editorState();
  assert.deepEqual(e, {
    title: 'Nová položka', datum: today, ucet: 'Běžný', popis: '', castka: '', kat: '', list: 'catlist-out', proti: '',
    sign: ['out'], chips: ['Nájem', 'Výplata', 'Káva', 'Oblek', 'Chata', 'Dort'], save: 'Uložit',
  });
  // Suggestions of the sign in force, in Czech order (č after c, ch after h).
  assert.deepEqual(await app.exec(`const ids = [...document.querySelectorAll('[id="catlist-out"], [id="catlist-in"]')].map((l) => l.id);
    if (ids.length !== 2) return ids;
    return [...document.getElementById('f_kat').list.options].map((o) => o.value);`),
    ['Bydlení', 'Cestování', 'Cukrárna', 'Čistírna', 'chata', 'Jídlo']);

  await app.exec('document.querySelectorAll(".qchip")[1].click(); return true;');
  const c = await editorState();
  assert.deepEqual([c.datum, c.ucet, c.popis, c.castka, c.kat, c.list, c.sign], [today, 'Spoření', 'Výplata', '30000', 'Příjem', 'catlist-in', ['in']]);
  assert.equal(await dialogOpen(), true, 'a chip saves nothing');

  await setField('f_castka', '31 500,50');
  await app.click('#save');
  assert.equal(await dialogOpen(), false);
  await waitLedger((l) => l.includes(`${today},pohyb,Spoření,Příjem,Výplata,31500.50,0,0,,`), 'the new row in the file');
});

test('the day dialog: an edit keeps the row\'s markers, ✕ deletes one item, a new item on the day', async () => {
  assert.equal(await openDayDialog(today), true, 'opened by a click on the calendar day');
  const d = await dayState();
  assert.equal(d.title, today.split('-').map(Number).reverse().join('. '));
  assert.deepEqual(d.items.map((i) => [i.label, i.cls]), [
    ['Káva', 'neg'], ['Oblek', 'neg'], ['⇄ —převod', 'mut'], ['Výplata', 'pos']]);

  await clickItem('Káva');
  await waitEditor();
  const e = await editorState();
  assert.deepEqual([e.title, e.datum, e.popis, e.castka, e.sign, e.chips, e.save],
    ['Upravit položku', today, 'Káva', '80', ['out'], [], 'Uložit změny']);
  await setField('f_castka', '1.234,50');
  await app.click('#save');
  await waitLedger((l) => l.includes(`${today},pohyb,Běžný,Jídlo,Káva,-1234.50,1,1,,`), 'the edited row, markers kept');
  assert.equal(await dialogOpen(), false, 'the day dialog does not come back');

  await openDayDialog(today);
  await clickItem('Oblek', '.x');
  await waitLedger((l) => !l.some((x) => x.includes('Oblek')), 'the deleted row gone');
  assert.deepEqual((await dayState()).items.map((i) => i.label), ['Káva', '⇄ —převod', 'Výplata'], 'the dialog shows the rest');

  // A new item on an empty future day, saved by Enter in the description; markup stays text.
  await openDayDialog(later);
  assert.equal((await dayState()).empty, 'žádné položky');
  await app.keys(KEY.ENTER); // adds on this day
  await waitEditor();
  assert.equal((await editorState()).datum, later);
  await setField('f_kat', '<i>kat</i>');
  await setField('f_castka', '99');
  await setField('f_popis', '<b>Tučně</b>');
  // A new item goes to the account the last new item went to (the first test's Výplata), not to
  // the first account of the file.
  assert.equal((await editorState()).ucet, 'Spoření');
  await app.keys(KEY.ENTER);
  await waitLedger((l) => l.includes(`${later},pohyb,Spoření,<i>kat</i>,<b>Tučně</b>,-99.00,0,0,,`), 'the row of the new day');
  assert.equal(await dialogOpen(), false);

  await openDayDialog(later);
  const n = await dayState();
  assert.deepEqual(n.items.map((i) => [i.label, i.markup]), [['<b>Tučně</b>budoucí', 0]]);
  await clickItem('<b>Tučně</b>', '.x');
  await app.waitFor(async () => (await dayState()).empty === 'žádné položky', { message: 'the last item deleted' });
  await app.keys(KEY.ESCAPE);
});

test('a dialog whose row was replaced meanwhile (undo) writes nothing', async () => {
  // Something to undo: a new item added through the editor.
  const addBeer = async () => {
    await app.click('#btnAdd');
    await waitEditor();
    await setField('f_castka', '40');
    await setField('f_popis', 'Pivo');
    await app.keys(KEY.ENTER);
    await waitLedger((l) => l.some((x) => x.includes(',Pivo,')), 'Pivo saved');
  };

  // The title bar's ↶ reaches the ledger behind an open dialog (Ctrl+Z there does not: see below).
  const undoFromTitleBar = () => app.exec('document.getElementById("btnUndo").click(); return true;');

  await addBeer();
  // Ctrl+Z while typing into the editor takes back the typing, never the saved item behind it.
  await app.click('#btnAdd');
  await waitEditor();
  await app.click('#f_popis');
  await app.type('#f_popis', 'Kafe');
  await app.keys('z', [KEY.CONTROL]);
  await app.exec('document.querySelector("#modalRoot .modal").focus(); return true;');
  await app.keys('z', [KEY.CONTROL]);
  await sleep(300);
  assert.ok((await ledgerLines()).some((x) => x.includes(',Pivo,')), 'the saved item is still there');
  assert.equal(await dialogOpen(), true, 'the editor stays open');
  assert.equal(await app.exec('return document.getElementById("f_popis").value;'), '', 'the typing was taken back');
  await app.keys(KEY.ESCAPE);

  await openDayDialog(today);
  await clickItem('Pivo');
  await waitEditor();
  await undoFromTitleBar();
  await waitLedger((l) => !l.some((x) => x.includes(',Pivo,')), 'the undo saved');
  const before = await ledgerLines();
  await setField('f_castka', '45');
  await app.click('#save');
  await app.waitFlash('Položka se mezitím změnila; nic se neuložilo.');
  assert.equal(await dialogOpen(), false);
  await sleep(300);
  assert.deepEqual(await ledgerLines(), before, 'the editor saved nothing');

  // Undoing the deletion of an earlier row moves every later row one place on: the position the
  // day dialog holds for Káva now holds another row.
  const rent = `${isoOffset(-10)},pohyb,Běžný,Bydlení,Nájem,-1500.00,0,0,,`;
  await openDayDialog(isoOffset(-10));
  await clickItem('Nájem', '.x');
  await waitLedger((l) => !l.includes(rent), 'the earlier row deleted');
  await openDayDialog(today);
  await undoFromTitleBar();
  await waitLedger((l) => l.includes(rent), 'the undo saved');
  const restored = await ledgerLines();
  await app.exec('document.querySelector("#modalRoot .modal").dataset.shown = "1"; return true;');
  await clickItem('Káva', '.x');
  await app.waitFor(() => app.exec('return !!document.querySelector("#modalRoot .modal:not([data-shown])");'), { message: 'the list shown afresh' });
  await sleep(300);
  assert.deepEqual(await ledgerLines(), restored, 'the ✕ of a moved row deleted nothing');
  assert.deepEqual((await dayState()).items.map((i) => i.label), ['Káva', '⇄ —převod', 'Výplata']);
  await app.keys(KEY.ESCAPE);
});

// The Categories tab as read from the page.
const catState = () => app.exec(`const t = (e) => e.textContent;
  const tables = [...document.querySelectorAll('#main .cat-cols:not(.cat-manage) table')];
  return {
    heads: [...document.querySelectorAll('#main .catwrap .side-h')].map(t),
    period: [...document.querySelectorAll('#catPeriodSel button')].map((b) => [t(b), b.classList.contains('on')]),
    tables: tables.map((tb) => [...tb.querySelectorAll('tbody tr')].map((r) => [...r.cells].map(t))),
    manage: ['income', 'expense'].map((k) => [...document.querySelectorAll('.cm-name[data-kind="' + k + '"]')]
      .map((f) => f.value + (f.parentNode.querySelector('.badge') ? ' (unused)' : ''))),
    elements: document.querySelectorAll('#main .catwrap i, #main .catwrap u').length,
  };`);
const configOnDisk = async () => JSON.parse(await readData(app.home, 'cashlark-config.json')).categories;

async function renameCategory(kind, from, to) {
  await app.exec(`const f = [...document.querySelectorAll('.cm-name[data-kind="' + arguments[0] + '"]')].find((x) => x.value === arguments[1]);
    f.focus(); f.select(); return true;`, kind, from);
  await app.typeKeys(to);
  await app.keys(KEY.ENTER);
}

test('the Categories tab: sums, rename and merge, add, delete, all written to the files', async () => {
  await app.click('#main .tabs button[data-tab="cat"]');
  await app.waitFor(() => app.exec('return !!document.getElementById("catPeriodSel");'), { message: 'categories tab' });
  const s = await catState();
  const year = new Date().getFullYear();
  assert.deepEqual(s.period.map((p) => p[1]), [false, true]);
  assert.equal(s.period[1][0], `Rok ${year}`);
  assert.deepEqual(s.heads, [`Příjmy — Rok ${year}`, `Výdaje — Rok ${year}`,
    'Správa příjmových kategorií', 'Správa výdajových kategorií']);
  assert.deepEqual(s.manage, [['Příjem'], ['Bydlení', 'Cestování (unused)', 'Cukrárna', 'chata', 'Jídlo']]);

  // Rename, then merge into an existing name.
  await renameCategory('expense', 'Jídlo', 'Potraviny');
  await waitLedger((l) => l.some((x) => x.endsWith(',Potraviny,Káva,-1234.50,1,1,,')), 'the renamed category in the file');
  await renameCategory('expense', 'Cukrárna', 'Potraviny');
  await waitLedger((l) => l.some((x) => x.endsWith(',Potraviny,Dort,-50.00,0,0,,')), 'the merged category in the file');
  assert.deepEqual((await catState()).manage[1], ['Bydlení', 'Cestování (unused)', 'chata', 'Potraviny']);

  // A name added by hand (markup in it stays text), then the badge until a movement uses it.
  await app.click('#cmAddI');
  await app.typeKeys('  <u>Dary</u> ');
  await app.keys(KEY.ENTER);
  await app.waitFor(async () => (await configOnDisk()).income.includes('<u>Dary</u>'), { message: 'the added name in the configuration' });
  const added = await catState();
  assert.deepEqual(added.manage[0], ['<u>Dary</u> (unused)', 'Příjem']);
  assert.equal(added.elements, 0, 'markup in names is shown as text');
  // The add field keeps the focus, empty, so the next name follows straight away.
  assert.deepEqual(await app.exec('const a = document.activeElement; return [a.id, a.value];'), ['cmAddI', '']);
  await app.typeKeys('Dárky');
  await app.keys(KEY.ENTER);
  await app.waitFor(async () => (await configOnDisk()).income.includes('Dárky'), { message: 'the second added name' });

  // Delete after the question.
  // Clicked after the script has returned: the confirm box blocks the page until it is answered.
  await app.exec(`const b = [...document.querySelectorAll('.cm-del')].find((x) => x.dataset.name === 'Potraviny');
    setTimeout(() => b.click(), 0); return true;`);
  await app.waitFor(() => app.alertText(), { message: 'the question' });
  assert.equal(await app.alertText(), 'Smazat kategorii „Potraviny"? Odebere se z položek (ty zůstanou bez kategorie).');
  await app.acceptAlert();
  await waitLedger((l) => l.some((x) => x.endsWith(',pohyb,Běžný,,Káva,-1234.50,1,1,,')), 'the category cleared in the file');
  const after = await catState();
  assert.deepEqual(after.manage[1], ['Bydlení', 'Cestování (unused)', 'chata']);
  assert.ok(after.tables[1].some((r) => r[0] === '(bez kategorie)'));

  // Markup in a category name is text in the tables and the management rows alike.
  await renameCategory('expense', 'chata', '<i>chata</i>');
  await waitLedger((l) => l.some((x) => x.endsWith(',<i>chata</i>,Chata,-200.00,0,0,,')), 'the markup name in the file');
  const marked = await catState();
  if (isoOffset(-5).slice(0, 4) === today.slice(0, 4)) { // the row lies in the viewed year
    assert.ok(marked.tables[1].some((r) => r[0] === '<i>chata</i>'), 'the name as text in the expense table');
  }
  assert.ok(marked.manage[1].includes('<i>chata</i>'));
  assert.equal(marked.elements, 0);

  // The month period sums only the viewed month.
  await app.click('#catPeriodSel button[data-p="month"]');
  const m = await catState();
  assert.deepEqual(m.period.map((p) => p[1]), [true, false]);
  assert.match(m.heads[0], /^Příjmy — \S+ \d{4}$/);
});

// ─────────────── Screenshots ───────────────

async function windowWidth(width) {
  await app.cmd('POST', '/window/rect', { width, height: 1000 });
  await app.waitFor(async () => Math.abs((await app.exec('return innerWidth;')) - width) < 40, { message: `width ${width}` });
}

test('screenshots of the editor, the day dialog and the categories tab, in Czech and English, wide and narrow', async () => {
  for (const lang of ['cs', 'en']) {
    await app.quit();
    await writeFiles(app.home, FILES(lang));
    await app.start();
    await app.waitSidebar();
    for (const width of [1920, 1000]) {
      await windowWidth(width);
      await app.click('#btnAdd');
      await waitEditor();
      await app.screenshot(`editor-${lang}-${width}`);
      const [date, select] = await app.exec(`return ['f_datum', 'f_ucet'].map((id) => document.getElementById(id).getBoundingClientRect().height);`);
      assert.ok(Math.abs(date - select) <= 1, `${lang} ${width}: date field ${date} px, select ${select} px high`);
      await app.keys(KEY.ESCAPE);
      await openDayDialog(today);
      await app.screenshot(`day-${lang}-${width}`);
      const gap = await app.exec(`const d = document.querySelector('.daylist .di');
        return d.getBoundingClientRect().right - d.querySelector('.x').getBoundingClientRect().right;`);
      assert.ok(gap < 20, `${lang} ${width}: amount and ✕ at the right end of the row (${gap} px)`);
      await app.keys(KEY.ESCAPE);
      await app.click('#main .tabs button[data-tab="cat"]');
      await app.waitFor(() => app.exec('return !!document.getElementById("catPeriodSel");'), { message: 'categories tab' });
      await app.screenshot(`categories-${lang}-${width}`);
      // Both columns side by side when wide, one under the other below 900 px.
      const cols = await app.exec(`const c = [...document.querySelectorAll('#main .cat-cols:not(.cat-manage) .cat-col')];
        return c[1].getBoundingClientRect().top > c[0].getBoundingClientRect().bottom - 1;`);
      assert.equal(cols, width < 900, `${lang} ${width}: stacked columns`);
      await app.click('#main .tabs button[data-tab="month"]');
    }
  }
});
