// The Year and Accounts tabs in the real program, on a ledger of a past year (so no month is the
// current one and the figures do not depend on the day the test runs): the year table and the
// chart as the user reads them, renames and a loan's balance saved from the accounts form, and an
// account deleted with its items moved. Amounts are compared as shown: groups split by U+00A0,
// the minus sign U+2212.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeHome, readData, isoOffset, KEY, HEADER } from './harness.mjs';

const NB = '\u00a0';
const MINUS = '\u2212';
const DASH = '—';
const Y = new Date().getFullYear() - 2;
const today = isoOffset(0);

const csv = (lines) => [HEADER, ...lines].join('\n') + '\n';
const configOf = (lang) => JSON.stringify({
  accounts: [
    { name: 'Běžný', type: 'cash' }, { name: 'Spoření', type: 'cash' },
    { name: 'Hypotéka', type: 'loan' }, { name: 'Byt', type: 'asset' },
  ],
  lang,
});
const LEDGER = csv([
  `${Y - 1}-11-02,pohyb,Hotovost,,Trh,-300.00,0,0,,`, // an account only the data knows
  `${Y}-01-10,pohyb,Běžný,Mzda,Výplata,30000.00,0,0,,`,
  `${Y}-01-20,pohyb,Běžný,Bydlení,Nájem,-12000.00,0,0,,`,
  `${Y}-02-05,pohyb,Běžný,,Převod,-5000.00,0,0,Spoření,`,
  `${Y}-03-15,kotva,Běžný,,stav účtu,20000.00,0,0,,`,
  `${Y}-03-15,kotva,Spoření,,stav účtu,100000.00,0,0,,`,
  `${Y}-03-15,kotva,Hypotéka,,stav účtu,-1500000.00,0,0,,`,
  `${Y}-03-20,pohyb,Běžný,Bydlení,Splátka,-4000.00,0,0,Hypotéka,`,
  `${Y}-04-10,pohyb,Běžný,Mzda,Výplata,30000.00,0,0,,`,
  `${Y}-05-05,pohyb,Spoření,,Převod,-1000.00,0,0,Běžný,`,
  `${Y}-06-30,kotva,Byt,,stav účtu,3000000.00,0,0,,`,
  `${Y}-07-01,kotva,Běžný,,stav účtu,50000.00,0,0,,`,
]);
const files = (lang = 'cs') => ({
  'Dropbox/Trovanek/cashlark.csv': LEDGER,
  'Dropbox/Trovanek/cashlark-config.json': configOf(lang),
});

let app;
before(async () => {
  app = await startApp(await makeHome(files()));
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

const openTab = async (tab) => {
  await app.click(`.tabs button[data-tab="${tab}"]`);
  await app.waitFor(() => app.exec('return document.querySelector(".tabs button.on").dataset.tab === arguments[0]', tab));
};

// The switch stands at the top of the tab: a user scrolls up to it (the pinned top bar covers it
// while a later month is in view).
const clickSwitch = async (l) => {
  await app.exec('document.getElementById("main").scrollTop = 0');
  await app.click(`#liabSel button[data-l="${l}"]`);
};

// The year table as read: per row its class and cells [class, amount, with-assets line].
const readYear = () => app.exec(`
  return [...document.querySelectorAll('table.year tbody tr')].map((tr) => ({
    row: tr.className,
    cells: [...tr.cells].map((td) => [td.className, td.firstChild ? td.firstChild.textContent : '',
      td.querySelector('.wassets') ? td.querySelector('.wassets').textContent : null]),
  }));`);

const k = (n) => {
  const s = Math.abs(n).toLocaleString('en-US').replace(/,/g, NB);
  return `${n < 0 ? MINUS : ''}${s} Kč`;
};

test('the year table of a past year: flow, totals from the first anchor on, with-assets lines, liabilities', async () => {
  await openTab('year');
  await app.click('#prev');
  await app.click('#prev');
  await app.waitFor(async () => (await app.text('#main h2')) === `Roční přehled ${Y}`);
  const rows = await readYear();
  assert.equal(rows.length, 13);
  assert.ok(rows.every((r) => r.row !== 'current'));
  assert.deepEqual(await app.exec('return [...document.querySelectorAll("table.year th")].map((t) => t.textContent)'),
    ['Měsíc', 'Příjmy', 'Výdaje', 'Saldo', 'Celkem na začátku', 'Celkem na konci']);

  const flow = rows.map((r) => r.cells.slice(0, 4).map((c) => c[1]));
  assert.deepEqual(flow.slice(0, 4), [
    ['Leden', k(30000), k(-12000), k(18000)],
    ['Únor', DASH, DASH, '0 Kč'], // the transfer between two accounts is no expense
    ['Březen', DASH, k(-4000), k(-4000)], // the loan payment is
    ['Duben', k(30000), DASH, k(30000)],
  ]);
  assert.deepEqual(flow[12], ['Σ rok', k(60000), k(-16000), k(44000)]);

  const totals = rows.map((r) => [r.cells[4][1], r.cells[5][1]]);
  assert.deepEqual(totals.slice(0, 8), [
    [DASH, DASH], [DASH, DASH], [DASH, k(116000)], [k(116000), k(146000)],
    [k(146000), k(146000)], [k(146000), k(146000)], [k(146000), k(149000)], [k(149000), k(149000)],
  ]);
  assert.deepEqual(totals[12], [DASH, k(149000)]);
  assert.deepEqual(rows[0].cells[4], ['muted', DASH, null]);
  // The flat's value stands beside every shown total (before its own first anchor, at that anchor).
  assert.deepEqual(rows[2].cells[5], ['pos', k(116000), `(s aktivy ${k(3116000)})`]);

  await clickSwitch('with');
  await app.waitFor(() => app.exec('return document.querySelector("#liabSel button.on").dataset.l === "with"'));
  const w = await readYear();
  assert.deepEqual(w.map((r) => r.cells.slice(0, 4)), rows.map((r) => r.cells.slice(0, 4)));
  assert.deepEqual(w.slice(2, 4).map((r) => [r.cells[4][1], r.cells[5][1]]),
    [[DASH, k(-1380000)], [k(-1380000), k(-1350000)]]);
  assert.equal(w[2].cells[5][0], 'neg');
  // The switch survives a change of tab; back to the default for the next tests.
  await openTab('month');
  await openTab('year');
  assert.equal(await app.exec('return document.querySelector("#liabSel button.on").dataset.l'), 'with');
  await clickSwitch('without');
});

test('the chart draws one point per day with entered balances, the net worth with liabilities', async () => {
  const c = await app.exec(`
    const svg = document.querySelector('svg.nwchart');
    const t = (s) => [...svg.querySelectorAll(s)].map((e) => e.textContent);
    return { cls: svg.getAttribute('class'), circles: svg.querySelectorAll('circle').length,
      ptval: t('.ptval'), last: t('.lastval'), dates: t('.xlbl text'), heading: svg.closest('.chart').querySelector('.side-h').textContent,
      box: svg.getBoundingClientRect().width };`);
  assert.equal(c.cls, 'nwchart up');
  assert.equal(c.circles, 3);
  assert.deepEqual(c.ptval, [k(-1380000), k(-1350000)]);
  assert.deepEqual(c.last, [k(-1347000)]);
  assert.deepEqual(c.dates, ['15. 3.', '30. 6.', '1. 7.']);
  assert.equal(c.heading, 'Reálně zadané stavy (jen co jsi sám zapsal)');
  assert.ok(c.box > 600 && c.box <= 1000, String(c.box));
});

const ledgerLines = async () => (await readData(app.home, 'cashlark.csv')).trim().split('\n').slice(1);
const config = async () => JSON.parse(await readData(app.home, 'cashlark-config.json'));
const setField = (css, value) => app.exec(`const f = document.querySelector(arguments[0]); f.value = ''; f.focus();`, css)
  .then(() => app.type(css, value));

test('a rename saved from the form reaches every row that had the old name; a loan typed positive is stored negative', async () => {
  await openTab('acct');
  const before = await ledgerLines();
  const shown = await app.exec(`return [...document.querySelectorAll('#accList .cfg-row')].map((r) =>
    [r.querySelector('.ai-name').value, r.querySelector('.ai-type').dataset.type, r.querySelector('.ai-cur').value]);`);
  assert.deepEqual(shown.map((r) => r.slice(0, 2)), [['Běžný', 'cash'], ['Spoření', 'cash'], ['Hypotéka', 'loan'], ['Byt', 'asset'], ['Hotovost', 'cash']]);
  assert.deepEqual(await app.exec('return [...document.querySelectorAll("#accList .cfg-row")].map((r) => r.querySelector(".badge.orphan")?.textContent ?? null)'),
    [null, null, null, null, 'z dat']);
  assert.equal(shown[2][2], '1496000'); // the debt shown positive

  await setField('#accList .cfg-row[data-ai="0"] .ai-name', 'Hlavní účet');
  await setField('#accList .cfg-row[data-ai="2"] .ai-cur', '1 200 000');
  await app.click('#saveAcc');
  await app.waitFlash('Účty uloženy.');
  await app.waitFor(async () => (await ledgerLines()).some((l) => l.startsWith(`${today},kotva,Hypotéka,`)), { message: 'saved file' });

  const after = await ledgerLines();
  assert.equal(after.length, before.length + 1);
  before.forEach((line, i) => {
    const cols = line.split(',');
    const want = cols.map((c, j) => ((j === 2 || j === 8) && c === 'Běžný' ? 'Hlavní účet' : c)).join(',');
    assert.equal(after[i], want);
  });
  assert.ok(!after.some((l) => l.includes('Běžný')));
  assert.equal(after.at(-1), `${today},kotva,Hypotéka,,stav účtu,-1200000.00,0,0,,`);
  // The orphan account was adopted by the save.
  assert.deepEqual((await config()).accounts.map((a) => a.name), ['Hlavní účet', 'Spoření', 'Hypotéka', 'Byt', 'Hotovost']);
  assert.equal(await app.exec('return document.querySelectorAll("#accList .badge.orphan").length'), 0);
  // The form shows the new state: the loan's debt positive again.
  assert.equal(await app.exec('return document.querySelector(\'#accList .cfg-row[data-ai="2"] .ai-cur\').value'), '1200000');
});

test('deleting an account moves its items to the chosen account', async () => {
  const before = await ledgerLines();
  await app.click('#accList .cfg-row[data-ai="1"] .ai-del');
  await app.waitFor(() => app.exec('return !!document.getElementById("moveTo")'), { message: 'delete dialog' });
  assert.equal(await app.text('.modal h3'), 'Smazat účet — Spoření');
  assert.equal(await app.text('.modal .hint'), 'Účet má 2 položek/zůstatků. Co s nimi?');
  await app.screenshot('accounts-delete-dialog');
  // Pick the target in the drawn option list.
  await app.click('#moveTo');
  await app.waitFor(() => app.exec('return !!document.querySelector(".sel-pop")'), { message: 'option list' });
  const options = await app.exec('return [...document.querySelectorAll(".sel-pop-opt")].map((o) => o.textContent)');
  assert.deepEqual(options, ['Hotovost', 'Hlavní účet', 'Hypotéka', 'Byt']);
  await app.exec('[...document.querySelectorAll(".sel-pop-opt")].find((o) => o.textContent === "Hypotéka").dispatchEvent(new MouseEvent("mousedown", {bubbles: true}))');
  assert.equal(await app.exec('return document.getElementById("moveTo").value'), 'Hypotéka');
  await app.click('#moveBtn');
  await app.waitFor(async () => !(await ledgerLines()).some((l) => l.split(',')[2] === 'Spoření'), { message: 'moved rows' });

  const after = await ledgerLines();
  assert.equal(after.length, before.length);
  // The moved account's name goes from every row, as account and as counter-account, so no
  // transfer is left pointing at an account that no longer exists.
  before.forEach((line, i) => {
    const cols = line.split(',');
    if (cols[2] === 'Spoření') cols[2] = 'Hypotéka';
    if (cols[8] === 'Spoření') cols[8] = 'Hypotéka';
    assert.equal(after[i], cols.join(','));
  });
  assert.ok(before.some((l) => l.split(',')[8] === 'Spoření'), 'the fixture has such a transfer');
  assert.ok(!after.some((l) => l.includes('Spoření')));
  assert.equal(await app.exec('return document.querySelector("#modalRoot").children.length'), 0);
  await app.waitFor(async () => !(await config()).accounts.some((a) => a.name === 'Spoření'), { message: 'saved config' });
  assert.deepEqual(await app.exec(`return [...document.querySelectorAll('#accList .ai-name')].map((f) => f.value)`),
    ['Hlavní účet', 'Hypotéka', 'Byt', 'Hotovost']);
});

test('a rename typed before ✕ is kept when the delete dialog is dismissed with Escape', async () => {
  await setField('#accList .cfg-row[data-ai="2"] .ai-name', 'Dům');
  await app.click('#accList .cfg-row[data-ai="1"] .ai-del');
  await app.waitFor(() => app.exec('return !!document.getElementById("moveTo")'), { message: 'delete dialog' });
  assert.equal(await app.text('.modal h3'), 'Smazat účet — Hypotéka');
  await app.keys(KEY.ESCAPE);
  await app.waitFor(async () => (await ledgerLines()).some((l) => l.split(',')[2] === 'Dům'), { message: 'renamed rows' });
  const lines = await ledgerLines();
  assert.ok(!lines.some((l) => l.split(',')[2] === 'Byt'));
  assert.ok(lines.some((l) => l.split(',')[2] === 'Hypotéka'));
  await app.waitFor(async () => (await config()).accounts.some((a) => a.name === 'Dům'), { message: 'saved config' });
  assert.deepEqual((await config()).accounts.map((a) => a.name), ['Hlavní účet', 'Hypotéka', 'Dům', 'Hotovost']);
  assert.deepEqual(await app.exec(`return [...document.querySelectorAll('#accList .ai-name')].map((f) => [f.value, f.dataset.orig])`),
    [['Hlavní účet', 'Hlavní účet'], ['Hypotéka', 'Hypotéka'], ['Dům', 'Dům'], ['Hotovost', 'Hotovost']]);
});

// Screenshots of both tabs at two window widths, in both languages, on the untouched fixture.
test('screenshots of the Year and Accounts tabs at 1920 and 1000 px, in Czech and English', async () => {
  for (const lang of ['cs', 'en']) {
    await app.close();
    app = await startApp(await makeHome(files(lang)));
    await app.waitSidebar();
    for (const width of [1920, 1000]) {
      await app.cmd('POST', '/window/rect', { width, height: 1000 });
      await app.waitFor(() => app.exec('return innerWidth === arguments[0]', width), { message: `width ${width}` });
      await openTab('year');
      while (!(await app.text('#main h2')).endsWith(String(Y))) await app.click('#prev');
      // Nothing sticks out of the main area sideways.
      assert.equal(await app.exec('const m = document.getElementById("main"); return m.scrollWidth <= m.clientWidth;'), true);
      await app.exec('document.getElementById("main").scrollTop = 0');
      await app.screenshot(`year-${lang}-${width}`);
      await app.exec('document.getElementById("main").scrollTop = 1e6');
      await app.screenshot(`year-chart-${lang}-${width}`);
      await openTab('acct');
      assert.equal(await app.exec('const m = document.getElementById("main"); return m.scrollWidth <= m.clientWidth;'), true);
      await app.screenshot(`accounts-${lang}-${width}`);
    }
  }
});

test('the current month comes into view when its year opens; the liabilities switch keeps the scroll position', async () => {
  await openTab('month');
  await openTab('year');
  while (!(await app.text('#main h2')).endsWith(String(Y + 2))) await app.click('#next');
  const view = () => app.exec(`const m = document.getElementById('main').getBoundingClientRect();
    const r = document.querySelector('table.year tr.current').getBoundingClientRect();
    return { visible: r.top >= m.top && r.bottom <= m.bottom, top: document.getElementById('main').scrollTop };`);
  assert.equal((await view()).visible, true);
  await app.exec('document.getElementById("main").scrollTop = 37');
  await app.exec('document.querySelector(\'#liabSel button[data-l="with"]\').click()');
  assert.equal(await app.exec('return document.querySelector("#liabSel button.on").dataset.l'), 'with');
  assert.equal((await view()).top, 37);
});

test('a new account row takes the focus with its placeholder name selected, so typing names it', async () => {
  await openTab('acct');
  const count = await app.exec('return document.querySelectorAll("#accList .cfg-row").length');
  await app.click('#addAcc');
  const f = await app.exec(`const a = document.activeElement; const rows = document.querySelectorAll('#accList .cfg-row');
    return { rows: rows.length, isLastName: a === rows[rows.length - 1].querySelector('.ai-name'),
      selected: a.value.slice(a.selectionStart, a.selectionEnd), lang: document.documentElement.lang };`);
  assert.deepEqual(f, { rows: count + 1, isLastName: true, selected: f.lang === 'en' ? 'new account' : 'nový účet', lang: f.lang });
  await app.typeKeys('Spořicí 2');
  assert.equal(await app.exec('const r = document.querySelectorAll("#accList .ai-name"); return r[r.length - 1].value'), 'Spořicí 2');
});
