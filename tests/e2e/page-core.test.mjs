// The page shell in the real window: language of the title bar and the welcome panel, the dialog
// rules (Escape, click outside, Enter), the drawn option list of a select, the undo key with
// nothing to undo, the title bar and its window buttons, and screenshots in both languages.
//
// The dialog and option-list checks open their dialogs through the automation-only test surface
// of the page (window.__cashlarkTest), because no dialog of the page has a drop-down field yet.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { rm, readFile } from 'node:fs/promises';
import path from 'node:path';
import { startApp, makeHome, writeFiles, dataDir, isoOffset, KEY, HEADER, sleep } from './harness.mjs';

const DATA = path.join('Dropbox', 'Trovanek');
const LEDGER = [
  HEADER,
  `${isoOffset(-3)},kotva,Partners běžný,,,48250.00,0,0,,`,
  `${isoOffset(-3)},kotva,mBank,,,12400.00,0,0,,`,
  `${isoOffset(-3)},kotva,hotovost,,,1850.00,0,0,,`,
  `${isoOffset(-3)},kotva,ČSOB úvěr,,,-185000.00,0,0,,`,
  `${isoOffset(-1)},pohyb,Partners běžný,Jídlo,Nákup <Albert> & spol.,-1234.50,0,0,,`,
  `${isoOffset(2)},pohyb,Partners běžný,Bydlení,Nájem,-15500.00,0,0,,`,
  `${isoOffset(5)},pohyb,mBank,Mzda,Výplata,42000.00,0,0,,`,
  `${isoOffset(6)},pohyb,Partners běžný,Úvěr,Splátka,-6200.00,0,0,ČSOB úvěr,`,
].join('\n') + '\n';

const MONTHS = {
  cs: ['Leden', 'Únor', 'Březen', 'Duben', 'Květen', 'Červen', 'Červenec', 'Srpen', 'Září', 'Říjen', 'Listopad', 'Prosinec'],
  en: ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'],
};

// What each language must show; the tooltip null means the button has none.
const LANGS = {
  cs: {
    config: null,
    buttons: {
      btnAdd: ['+ Položka', 'Nová položka (Ctrl+N)'],
      btnUndo: ['↶ Zpět', 'Vrátit poslední změnu (Ctrl+Z) · znovu provést: Ctrl+Shift+Z nebo Ctrl+Y'],
      btnImport: ['Import CSV', 'Načíst data z CSV souboru'],
      btnExport: ['Export', 'Export CSV nebo PDF, měsíc/rok/vše'],
      btnDelMonth: ['Smazat měsíc', 'Smazat položky zobrazeného měsíce'],
      btnDelAll: ['Smazat vše', 'Smazat všechna data'],
      btnAbout: ['ⓘ O aplikaci', 'O aplikaci · měna · jazyk'],
    },
    tabs: ['Měsíc', 'Rok', 'Kategorie', 'Účty'],
    hero: {
      title: 'Vítej v Cashlark',
      text: 'Začni tím, že zadáš, kolik teď reálně máš na účtech. Minulost neřešíš — jen dnešní stav a co plánuješ. Budoucnost je odhad; když tě realita zaskočí, prostě zadáš nový dnešní stav.',
      acct: 'Zadat stavy účtů',
      item: 'Přidat položku',
    },
    nothingToUndo: 'Není co vrátit.',
  },
  en: {
    config: '{"lang":"en"}',
    buttons: {
      btnAdd: ['+ Item', 'New item (Ctrl+N)'],
      btnUndo: ['↶ Undo', 'Undo last change (Ctrl+Z) · redo: Ctrl+Shift+Z or Ctrl+Y'],
      btnImport: ['Import CSV', 'Load data from a CSV file'],
      btnExport: ['Export', 'Export CSV or PDF — month/year/all'],
      btnDelMonth: ['Delete month', 'Delete items of the shown month'],
      btnDelAll: ['Delete all', 'Delete all data'],
      btnAbout: ['ⓘ About', 'About · currency · language'],
    },
    tabs: ['Month', 'Year', 'Categories', 'Accounts'],
    hero: {
      title: 'Welcome to Cashlark',
      text: 'Start by entering how much you really have in your accounts right now. You do not deal with the past — just the state today and what you plan. The future is an estimate; when reality catches you off guard, just enter a new current state.',
      acct: 'Enter account balances',
      item: 'Add item',
    },
    nothingToUndo: 'Nothing to undo.',
  },
};

let app;
before(async () => { app = await startApp(await makeHome()); });
after(async () => { await app?.close(); });

const T = 'window.__cashlarkTest';

// Lays out the documents (ledger text or none, configuration text or none) and restarts on them.
async function restartWith({ ledger = null, config = null } = {}) {
  await rm(dataDir(app.home), { recursive: true, force: true });
  const files = {};
  if (ledger !== null) files[path.join(DATA, 'cashlark.csv')] = ledger;
  if (config !== null) files[path.join(DATA, 'cashlark-config.json')] = config;
  await writeFiles(app.home, files);
  await app.exec('localStorage.clear(); return true;');
  await app.restart();
  await app.waitFor(() => app.exec('return !!document.querySelector("#main .topbar");'), { message: 'first render' });
}

// Waits for a flash and returns its text.
const flashText = () => app.waitFor(() => app.flashText(), { message: 'a flash' });

// Clears the flash element so the next message is known to be new.
const resetFlash = () => app.exec('document.getElementById("flash")?.remove(); return true;');

// A press and release of the left button at a point of the window (viewport pixels); `to` moves
// the pointer between press and release.
async function mouseAt(x, y, to = null) {
  const steps = [
    { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 },
    { type: 'pointerDown', button: 0 },
  ];
  if (to) steps.push({ type: 'pointerMove', x: Math.round(to[0]), y: Math.round(to[1]), origin: 'viewport', duration: 50 });
  steps.push({ type: 'pointerUp', button: 0 });
  await app.cmd('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: steps }] });
  await app.cmd('DELETE', '/actions');
}

const rect = (css) => app.exec(`const e = document.querySelector(arguments[0]);
  if (!e) return null; const r = e.getBoundingClientRect();
  return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, width: r.width, height: r.height };`, css);
const dialogOpen = () => app.exec('return !!document.querySelector("#modalRoot .overlay .modal");');
const popOpen = () => app.exec('return document.querySelectorAll(".sel-pop").length;');

// ─────────────── Language ───────────────

for (const [lang, want] of Object.entries(LANGS)) {
  test(`language ${lang}: title bar, tabs, welcome panel and the undo message`, async () => {
    await restartWith({ config: want.config });
    const seen = await app.exec(`
      const ids = Object.keys(arguments[0]);
      return {
        lang: document.documentElement.lang,
        buttons: Object.fromEntries(ids.map((id) => {
          const b = document.getElementById(id);
          return [id, [b.textContent, b.hasAttribute('title') ? b.title : null]];
        })),
        tabs: [...document.querySelectorAll('#main .tabs button')].map((b) => b.textContent),
        title: document.querySelector('#main .monthbar h2').textContent,
        hero: {
          title: document.querySelector('.empty-hero .eh-title')?.textContent,
          text: document.querySelector('.empty-hero p')?.textContent,
          acct: document.getElementById('ehAcct')?.textContent,
          item: document.getElementById('ehItem')?.textContent,
        },
      };`, want.buttons);
    assert.equal(seen.lang, lang);
    assert.deepEqual(seen.buttons, want.buttons);
    assert.deepEqual(seen.tabs, want.tabs);
    const now = new Date();
    assert.equal(seen.title, `${MONTHS[lang][now.getMonth()]} ${now.getFullYear()}`);
    assert.deepEqual(seen.hero, want.hero);

    // Nothing was changed yet: both undo paths say so.
    await app.keys('z', [KEY.CONTROL]);
    assert.equal(await flashText(), want.nothingToUndo);
    await resetFlash();
    await app.click('#btnUndo');
    assert.equal(await flashText(), want.nothingToUndo);
  });
}

// ─────────────── Screenshots ───────────────

test('screenshots of the window with a ledger, in Czech and in English', async () => {
  for (const [lang, want] of Object.entries(LANGS)) {
    await restartWith({ ledger: LEDGER, config: want.config });
    assert.equal(await app.exec('return !!document.querySelector(".empty-hero");'), false);
    assert.equal(await app.exec('return window.__cashlarkTest.rows().length;'), 8);
    // The three families of the page are loaded from the program itself, not substituted.
    const fonts = await app.exec(`return document.fonts.ready.then(() =>
      [...new Set([...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family.replace(/"/g, '')))].sort());`);
    for (const fam of ['IBM Plex Sans', 'Inter', 'JetBrains Mono']) assert.ok(fonts.includes(fam), `${fam} loaded: ${fonts}`);
    const file = await app.screenshot(`core-${lang}`);
    const png = await readFile(file);
    assert.equal(png.subarray(1, 4).toString(), 'PNG');
  }
});

// ─────────────── Dialogs ───────────────

const OPTIONS = ['Partners běžný', 'Partners spořící', 'mBank', 'hotovost', 'ČSOB úvěr', 'Fio', 'Revolut', 'Spořicí účet'];
const selectMarkup = (id) => `<label for="${id}">Účet</label><select id="${id}">${
  OPTIONS.map((o, i) => `<option value="v${i}"${i === 2 ? ' selected' : ''}>${o}</option>`).join('')}</select>`;

// A dialog of the usual shape; `body` goes between the hint and the actions row.
function dialogMarkup(body, { actions = 'primary' } = {}) {
  const act = actions === 'primary'
    ? '<button class="toolbtn" onclick="closeModal()">Zrušit</button><button class="toolbtn primary" id="tOk">Uložit</button>'
    : '<button class="toolbtn" onclick="closeModal()">Zrušit</button>';
  return `<div class="modal"><h3>Zkouška</h3><div class="hint">Text nápovědy</div>${body}<div class="actions">${act}</div></div>`;
}

// Opens a dialog; the primary button counts its activations and leaves the dialog open, so a
// second activation would show; every change event on a select is counted too.
async function openDialog(body, opts) {
  await app.exec(`${T}.modal(arguments[0]);
    window.__confirms = 0; window.__changes = [];
    const ok = document.getElementById('tOk');
    if (ok) ok.onclick = () => { window.__confirms++; };
    for (const s of document.querySelectorAll('#modalRoot select')) {
      s.addEventListener('change', () => window.__changes.push(s.value));
    }
    return true;`, dialogMarkup(body, opts));
  assert.equal(await dialogOpen(), true);
}

const confirms = () => app.exec('return window.__confirms;');

test('a dialog closes on Escape and on a click on the dimmed area, not on clicks inside', async () => {
  await restartWith({ ledger: LEDGER });
  const size = await app.exec('return [innerWidth, innerHeight];');

  await openDialog('<label>Popis</label><input id="tText">');
  await app.keys(KEY.ESCAPE);
  assert.equal(await dialogOpen(), false, 'Escape closes');

  await openDialog('<label>Popis</label><input id="tText">');
  await app.click('.modal .hint');
  await app.click('.modal h3');
  await app.click('#tText');
  assert.equal(await dialogOpen(), true, 'clicks inside the box keep it open');
  // A press inside the box released out on the dimmed area (a text selection dragged out) too.
  const box = await rect('.modal');
  await mouseAt(box.left + 40, box.top + 20, [60, size[1] / 2]);
  assert.equal(await dialogOpen(), true, 'a drag out of the box keeps it open');
  assert.equal(await confirms(), 0);

  // The dimmed area covers the title bar too: a click where the undo button is closes the dialog
  // and does not reach the button (which would flash that there is nothing to undo).
  await resetFlash();
  const undoBtn = await rect('#btnUndo');
  await mouseAt(undoBtn.left + undoBtn.width / 2, undoBtn.top + undoBtn.height / 2);
  assert.equal(await dialogOpen(), false, 'a click on the dimmed area closes');
  await sleep(100);
  assert.equal(await app.exec('return document.getElementById("flash");'), null, 'the click stayed on the overlay');

  await openDialog('<label>Popis</label><input id="tText">');
  await mouseAt(size[0] - 60, size[1] - 60);
  assert.equal(await dialogOpen(), false, 'bottom-right corner of the dimmed area closes too');
});

test('Enter activates the primary button of the actions row exactly once', async () => {
  const cases = [
    { name: 'Enter in a text field confirms once', body: '<input id="tF">', focus: '#tF', confirms: 1 },
    { name: 'Enter on the hint (focus in the dialog box) confirms once', body: '<input id="tF">', focus: '.modal .hint', tabindex: true, confirms: 1 },
    { name: 'Enter in a multi-line field confirms nothing', body: '<textarea id="tF"></textarea>', focus: '#tF', confirms: 0 },
    { name: 'a field that confirms on Enter itself is not confirmed again', body: '<input id="tF">', focus: '#tF', own: true, confirms: 1 },
    { name: 'a dialog without a primary action has no Enter action', body: '<div class="del-opts"><button class="toolbtn" id="tF">Jen tento</button></div>', actions: 'cancel', focus: '#tF', confirms: 0, stays: true },
  ];
  for (const c of cases) {
    await openDialog(c.body, { actions: c.actions || 'primary' });
    await app.exec(`const el = document.querySelector(arguments[0]);
      if (arguments[1]) el.tabIndex = -1;
      if (arguments[2]) el.addEventListener('keydown', (e) => {
        if (e.key === 'Enter') { e.preventDefault(); document.getElementById('tOk').click(); }
      });
      el.focus(); return document.activeElement === el;`, c.focus, !!c.tabindex, !!c.own);
    await app.keys(KEY.ENTER);
    await sleep(50);
    if (c.stays) {
      assert.equal(await dialogOpen(), true, c.name);
      assert.equal(await app.exec('return window.__confirms;'), 0, c.name);
    } else {
      assert.equal(await confirms(), c.confirms, c.name);
    }
    await app.exec(`${T}.closeModal(); return true;`);
  }
  // A focused button with an action of its own does that action on Enter, never the save; a
  // choice or toggle button was already chosen by the click that focused it, so Enter confirms
  // (it used to click the choice again: a repeat month switched off, a chip applied twice).
  const chip = '<input id="tF"><button type="button" class="qchip" id="tOwn" onclick="window.__own++">Nájem</button>';
  const choice = '<div class="segbtns"><button type="button" class="on">Výdaj</button><button type="button" id="tOwn" onclick="window.__own++">Příjem</button></div>';
  const month = '<div class="mgrid"><button type="button" class="mbtn on" id="tOwn" onclick="window.__own++">Leden</button></div>';
  const action = '<input id="tF"><button type="button" class="toolbtn tiny" id="tOwn" onclick="window.__own++">Vybrat</button>';
  const own = [
    { name: 'Enter on a focused Cancel closes without confirming', body: chip, focus: '.actions .toolbtn:not(.primary)', open: false, clicks: 0, confirms: 0 },
    { name: 'Enter on a button with an action of its own does only that action', body: action, focus: '#tOwn', open: true, clicks: 1, confirms: 0 },
    { name: 'Enter on a frequent-item chip confirms and does not apply the chip again', body: chip, focus: '#tOwn', open: true, clicks: 0, confirms: 1 },
    { name: 'Enter on a choice of a switch confirms', body: choice, focus: '#tOwn', open: true, clicks: 0, confirms: 1 },
    { name: 'Enter on a month of the repeat grid confirms and leaves it on', body: month, focus: '#tOwn', open: true, clicks: 0, confirms: 1 },
  ];
  for (const c of own) {
    await openDialog(c.body);
    await app.exec(`window.__own = 0; const el = document.querySelector(arguments[0]); el.focus();
      return document.activeElement === el;`, c.focus);
    await app.keys(KEY.ENTER);
    await sleep(50);
    assert.equal(await confirms(), c.confirms, c.name);
    assert.equal(await dialogOpen(), c.open, c.name);
    assert.equal(await app.exec('return window.__own;'), c.clicks, c.name);
    await app.exec(`${T}.closeModal(); return true;`);
  }
  // A focused confirming button: the key's own activation, exactly once.
  await openDialog('<input id="tF">');
  await app.exec('document.getElementById("tOk").focus(); return true;');
  await app.keys(KEY.ENTER);
  await sleep(50);
  assert.equal(await confirms(), 1, 'Enter on the focused primary button confirms once');
  await app.exec(`${T}.closeModal(); return true;`);

  // A real confirming button that closes its dialog: one Enter, one action, dialog gone.
  await openDialog('<input id="tF">');
  await app.exec(`document.getElementById('tOk').onclick = () => { window.__confirms++; ${T}.closeModal(); };
    document.getElementById('tF').focus(); return true;`);
  await app.keys(KEY.ENTER);
  assert.equal(await confirms(), 1);
  assert.equal(await dialogOpen(), false);
});

test('the option list of a select near the bottom opens above it; near the top, below it', async () => {
  const cases = [
    // A spacer pushes the select to the lower edge of the window.
    { name: 'near the bottom', body: `<div style="height:calc(100vh - 330px)"></div>${selectMarkup('tSel')}`, above: true },
    { name: 'near the top', body: `${selectMarkup('tSel')}<div style="height:40px"></div>`, above: false },
  ];
  for (const c of cases) {
    await openDialog(c.body);
    await app.click('#tSel'); // a real mouse click, as the user would
    await app.waitFor(popOpen, { message: `${c.name}: list opened by the click` });
    const [sel, pop, h] = [await rect('#tSel'), await rect('.sel-pop'), await app.exec('return innerHeight;')];
    assert.deepEqual(await app.exec('return [...document.querySelectorAll(".sel-pop-opt")].map((o) => o.textContent);'), OPTIONS, c.name);
    assert.equal(await app.text('.sel-pop-opt.sel'), 'mBank', `${c.name}: the current entry is marked`);
    assert.ok(pop.width >= sel.width - 0.5, `${c.name}: at least as wide as the select`);
    assert.ok(Math.abs(pop.left - sel.left) < 1, `${c.name}: at the select's left edge`);
    if (c.above) {
      await app.screenshot('core-select-above');
      assert.ok(sel.bottom + 2 + pop.height > h - 8, `${c.name}: precondition, no room below (${JSON.stringify({ sel, pop, h })})`);
      assert.ok(pop.bottom <= sel.top, `${c.name}: list bottom ${pop.bottom} above select top ${sel.top}`);
      assert.ok(pop.top >= 8, c.name);
    } else {
      assert.ok(Math.abs(pop.top - (sel.bottom + 2)) < 1, `${c.name}: 2 px below the select`);
      assert.ok(pop.bottom <= h - 8, c.name);
    }

    // Picking the current entry changes nothing; picking another one fires exactly one change.
    await app.click('.sel-pop-opt.sel');
    assert.equal(await popOpen(), 0, `${c.name}: the list closes after a pick`);
    assert.deepEqual(await app.exec('return window.__changes;'), [], `${c.name}: same value, no change event`);
    await app.click('#tSel');
    await app.waitFor(popOpen, { message: 'reopened' });
    await app.click('.sel-pop-opt:nth-child(6)');
    assert.equal(await popOpen(), 0);
    assert.equal(await app.exec('return document.getElementById("tSel").value;'), 'v5');
    assert.deepEqual(await app.exec('return window.__changes;'), ['v5'], `${c.name}: one change event`);
    assert.equal(await dialogOpen(), true, `${c.name}: picking keeps the dialog open`);
    assert.equal(await confirms(), 0);

    // A second click on the same select closes its list again.
    await app.click('#tSel');
    await app.waitFor(popOpen, { message: 'opened again' });
    await app.click('#tSel');
    assert.equal(await popOpen(), 0, `${c.name}: the second click closes the list`);
    await app.exec(`${T}.closeModal(); return true;`);
  }
});

test('Escape with an option list open closes only the list; the next Escape the dialog', async () => {
  await openDialog(selectMarkup('tSel'));
  await app.click('#tSel');
  await app.waitFor(popOpen, { message: 'list open' });
  await app.keys(KEY.ESCAPE);
  assert.equal(await popOpen(), 0, 'the list closed');
  assert.equal(await dialogOpen(), true, 'the dialog stayed');
  await app.keys(KEY.ESCAPE);
  assert.equal(await dialogOpen(), false, 'the second Escape closes the dialog');
});

test('Enter on a focused select opens its list and never confirms the dialog', async () => {
  await openDialog(`<input id="tF">${selectMarkup('tSel')}`);
  await app.exec('document.getElementById("tSel").focus(); return true;');
  await app.keys(KEY.ENTER);
  assert.equal(await popOpen(), 1, 'Enter opened the list');
  assert.equal(await confirms(), 0, 'and did not confirm');
  await sleep(30); // the list starts listening after the opening event
  await app.keys(KEY.ENTER);
  assert.equal(await popOpen(), 0, 'Enter again closes it');
  assert.equal(await confirms(), 0);
  assert.equal(await dialogOpen(), true);
  assert.equal(await app.exec('return document.getElementById("tSel").value;'), 'v2', 'the value is unchanged');
  // Elsewhere in the same dialog Enter still confirms.
  await app.exec('document.getElementById("tF").focus(); return true;');
  await app.keys(KEY.ENTER);
  assert.equal(await confirms(), 1);
  await app.exec(`${T}.closeModal(); return true;`);
});

test('an option list closes when its select is re-rendered, and its pick never reaches the old select', async () => {
  await openDialog(`<div id="tHolder">${selectMarkup('tSel')}</div>`);
  await app.click('#tSel');
  await app.waitFor(popOpen, { message: 'list open' });
  // The region holding the select is rebuilt, as a re-render does, while the list is open.
  await app.exec(`window.__old = document.getElementById('tSel');
    document.getElementById('tHolder').innerHTML = arguments[0]; return true;`, selectMarkup('tSel'));
  await app.waitFor(async () => (await popOpen()) === 0, { message: 'the list to close with its select' });
  // A list whose select has gone cannot change it either (an entry pressed in that instant).
  await app.exec(`const old = window.__old; old.id = 'tOld';
    old.addEventListener('change', () => window.__changes.push('old'));
    document.getElementById('tHolder').appendChild(old); return true;`);
  await app.click('#tOld');
  await app.waitFor(popOpen, { message: 'the old select\'s list open' });
  const picked = await app.exec(`const old = window.__old;
    const entry = document.querySelectorAll('.sel-pop-opt')[5];
    old.remove();
    entry.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
    return [old.value, document.querySelectorAll('.sel-pop').length];`);
  assert.deepEqual(picked, ['v2', 0]);
  assert.deepEqual(await app.exec('return window.__changes;'), []);
  assert.equal(await dialogOpen(), true, 'the dialog stays');
  await app.exec(`${T}.closeModal(); return true;`);
});

test('a press opens an option list without scrolling the select into view, so the list stays open', async () => {
  // The select sticks out 2 px below the box that holds it: focusing it the usual way would scroll
  // the box, and that scroll would close the list the moment it opened.
  await openDialog(`<div id="tBox" style="height:80px;overflow:auto"><div style="height:300px">${selectMarkup('tSel')}</div></div>
    <div id="tOther" style="height:40px;overflow:auto"><div style="height:200px"></div></div>`);
  const frames = 'return new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));';
  await app.click('#tSel');
  await app.waitFor(popOpen, { message: 'list open' });
  await sleep(30); // the list starts listening after the opening event
  await app.exec(frames);
  assert.equal(await app.exec('return document.getElementById("tBox").scrollTop;'), 0);
  assert.equal(await app.exec('return document.activeElement.id;'), 'tSel');
  assert.equal(await popOpen(), 1, 'the list stays open');
  // A scroll elsewhere still closes it.
  await app.exec(`document.getElementById('tOther').scrollTop = 30; ${frames}`);
  assert.equal(await popOpen(), 0, 'a scroll closes the list');
  await app.exec(`${T}.closeModal(); return true;`);
});

test('Ctrl+Z: a typed field takes back its own typing, an open dialog keeps the ledger out of reach, elsewhere it undoes', async () => {
  // Typed into a field of a dialog: the field's own undo, no word about the ledger.
  await openDialog('<input id="tF">');
  await app.click('#tF');
  await app.type('#tF', 'abc');
  await resetFlash();
  await app.keys('z', [KEY.CONTROL]);
  await sleep(100);
  assert.equal(await app.flashText(), null, 'the ledger undo was not asked');
  assert.equal(await dialogOpen(), true);
  assert.equal(await app.exec('return document.getElementById("tF").value;'), '', 'the field took back its typing');

  // The same dialog with the focus off the typed field: still nothing for the ledger.
  await app.exec('document.querySelector("#modalRoot .modal").focus(); return true;');
  await app.keys('z', [KEY.CONTROL]);
  await app.keys('Z', [KEY.CONTROL, KEY.SHIFT]);
  await sleep(100);
  assert.equal(await app.flashText(), null, 'no undo under an open dialog');
  assert.equal(await dialogOpen(), true);
  await app.exec(`${T}.closeModal(); return true;`);

  // Outside dialogs and typed fields the key is the ledger's undo.
  await app.exec('document.activeElement?.blur(); return true;');
  await app.keys('z', [KEY.CONTROL]);
  assert.equal(await flashText(), 'Není co vrátit.');
  await resetFlash();
  await app.keys('Z', [KEY.CONTROL, KEY.SHIFT]);
  assert.equal(await flashText(), 'Není co znovu provést.', 'Ctrl+Shift+Z is redo, not undo');
  await resetFlash();
  await app.keys('y', [KEY.CONTROL]);
  assert.equal(await flashText(), 'Není co znovu provést.', 'Ctrl+Y is redo');
});

// ─────────────── Title bar ───────────────

test('the title bar: its buttons in order, drag regions, and the window buttons with the bridge', async () => {
  const bar = await app.exec(`const t = document.getElementById('titlebar');
    const wb = t.querySelector('.wbtns');
    const shown = (el) => { const r = el.getBoundingClientRect(); return getComputedStyle(el).display !== 'none' && r.width > 0 && r.height > 0; };
    return {
      order: [...t.children].map((c) => c.id || c.className),
      drag: t.hasAttribute('data-drag-region') && t.querySelector('.brand').hasAttribute('data-drag-region'),
      brand: [t.querySelector('.brand').textContent, t.querySelector('.brand span')?.textContent],
      classes: ['btnAdd', 'btnUndo', 'btnDelMonth', 'btnDelAll', 'btnAbout'].map((id) => document.getElementById(id).className),
      wbtns: [wb.classList.contains('hidden'), shown(document.getElementById('wMin')), shown(document.getElementById('wClose'))],
      wtext: [document.getElementById('wMin').textContent, document.getElementById('wClose').textContent],
    };`);
  assert.deepEqual(bar.order, ['brand', 'btnAdd', 'btnUndo', 'btnImport', 'btnExport', 'btnDelMonth', 'btnDelAll', 'spacer', 'btnAbout', 'wbtns']);
  assert.equal(bar.drag, true);
  assert.deepEqual(bar.brand, ['CASHLARK', 'LARK']);
  assert.deepEqual(bar.classes, ['toolbtn primary', 'toolbtn', 'toolbtn danger', 'toolbtn danger', 'toolbtn about-btn']);
  assert.deepEqual(bar.wbtns, [false, true, true]);
  assert.deepEqual(bar.wtext, ['—', '✕']);

  // Whatever the pointer meets along the middle of the bar that is not a button moves the window:
  // the wordmark, both its halves, the gaps and the empty middle.
  const misses = await app.exec(`const t = document.getElementById('titlebar');
    const r = t.getBoundingClientRect();
    const y = r.top + r.height / 2;
    const out = [];
    for (let x = r.left + 1; x < r.right - 1; x += 4) {
      const el = document.elementFromPoint(x, y);
      if (!el || el.closest('button')) continue;
      if (!el.hasAttribute('data-drag-region') || el.getAttribute('data-drag-region') === 'false') out.push([x, el.tagName, el.className]);
    }
    return out;`);
  assert.deepEqual(misses, [], 'points of the title bar that would not drag the window');
});

// Last: this ends the program.
test('the close button ends the program', async () => {
  assert.equal(await app.exec('return 1;'), 1, 'the session works before the click');
  // The window may be gone before the driver answers the click itself.
  await app.click('#wClose').catch(() => {});
  await app.waitFor(async () => {
    try { await app.exec('return 1;'); return false; } catch { return true; }
  }, { message: 'the window to go away' });
});
