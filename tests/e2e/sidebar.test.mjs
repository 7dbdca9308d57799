// The sidebar, the reminder banner and the balance dialogs in the real program, on a ledger written
// relative to today. Amounts are compared as the user reads them: groups split by U+00A0, the
// minus sign U+2212.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeHome, writeFiles, readData, isoOffset, KEY, HEADER } from './harness.mjs';

const NB = '\u00a0';
const MINUS = '\u2212';
const MONTHS_CS = ['Leden', 'Únor', 'Březen', 'Duben', 'Květen', 'Červen',
  'Červenec', 'Srpen', 'Září', 'Říjen', 'Listopad', 'Prosinec'];

const pad = (n) => String(n).padStart(2, '0');
const today = isoOffset(0);
// The month after the current one: every planned item of the fixture lies in it, so the figures
// do not depend on which day of the month the test runs.
const now = new Date();
const next = new Date(now.getFullYear(), now.getMonth() + 1, 1);
const NM = (day) => `${next.getFullYear()}-${pad(next.getMonth() + 1)}-${pad(day)}`;
const czDate = (iso) => { const [y, m, d] = iso.split('-').map(Number); return `${d}. ${m}. ${y}`; };

const csv = (lines) => [HEADER, ...lines].join('\n') + '\n';
const config = JSON.stringify({
  accounts: [
    { name: 'Běžný', type: 'cash' }, { name: 'Spoření', type: 'cash' },
    { name: 'Hypotéka', type: 'loan' }, { name: 'Byt', type: 'asset' },
  ],
});
const LEDGER = csv([
  `${isoOffset(-10)},kotva,Běžný,,stav účtu,1000.00,0,0,,`,
  `${isoOffset(-10)},kotva,Hypotéka,,stav účtu,-250000.00,0,0,,`,
  `${isoOffset(-10)},kotva,Byt,,stav účtu,3000000.00,0,0,,`,
  `${isoOffset(-4)},pohyb,Běžný,Ostatní,Vratka,234.60,0,0,,`,
  `${NM(3)},pohyb,Běžný,Bydlení,Nájem,-1500.00,0,0,,`,
  `${NM(5)},pohyb,Běžný,Zábava,,-200.00,0,0,,`,
  `${NM(10)},pohyb,Běžný,Příjem,Výplata,2000.00,0,0,,`,
]);

let app;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': LEDGER,
    'Dropbox/Trovanek/cashlark-config.json': config,
  }));
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

// What the sidebar shows, read from the rendered page.
const readSide = () => app.exec(`
  const side = document.getElementById('side');
  const t = (e) => e ? e.textContent : null;
  return {
    tiles: [...side.querySelectorAll('.acct')].map((e) => ({
      acct: e.dataset.acct, unanch: e.classList.contains('unanch'),
      name: e.querySelector('.nm').firstChild.textContent, note: t(e.querySelector('small')),
      cls: e.querySelector('.vl').className, value: t(e.querySelector('.vl')),
    })),
    headings: [...side.querySelectorAll('.side-h')].map(t),
    totals: [...side.querySelectorAll('.total-row')].map((e) => [t(e.querySelector('span')), e.querySelector('b').className, t(e.querySelector('b'))]),
    subs: [...side.querySelectorAll('.total-sub')].map(t),
    warn: t(side.querySelector('.tot-warn')),
    rows: [...side.querySelectorAll('.flow-row')].map((e) => [e.className, t(e.querySelector('span')) ?? t(e), e.querySelector('b')?.className ?? null, t(e.querySelector('b'))]),
    upc: [...side.querySelectorAll('.upc')].map((e) => [t(e.querySelector('.ud')), t(e.querySelector('.up-p')), e.querySelector('.up-a').className, t(e.querySelector('.up-a'))]),
  };`);

const bannerText = () => app.exec('const b = document.querySelector("#main .reanchor .ra-txt"); return b ? b.textContent : null;');
const anchorsToday = async (acct) => (await readData(app.home, 'cashlark.csv')).split('\n')
  .filter((l) => l.startsWith(`${today},kotva,${acct},`));

// The focused field and whether its whole text is selected.
const focused = () => app.exec(`const a = document.activeElement;
  return { id: a.id, cls: a.className, value: a.value, all: a.selectionStart === 0 && a.selectionEnd === a.value.length };`);

test('tiles, totals, warning, flow, outlook and coming-up items of the next month', async () => {
  await app.click('#next');
  await app.waitFor(async () => (await app.text('#main h2')) === `${MONTHS_CS[next.getMonth()]} ${next.getFullYear()}`);
  const s = await readSide();

  assert.deepEqual(s.tiles, [
    { acct: 'Běžný', unanch: false, name: 'Běžný', note: 'klik = upravit zůstatek', cls: 'vl pos', value: `1${NB}235 Kč` },
    { acct: 'Spoření', unanch: true, name: 'Spoření', note: 'klik = upravit zůstatek', cls: 'vl unset', value: 'stav nezadán' },
    { acct: 'Hypotéka', unanch: false, name: 'Hypotéka', note: 'dluh', cls: 'vl neg', value: `${MINUS}250${NB}000 Kč` },
    { acct: 'Byt', unanch: false, name: 'Byt', note: 'aktivum', cls: 'vl pos', value: `3${NB}000${NB}000 Kč` },
  ]);
  assert.deepEqual(s.headings, [
    'Účty', 'Aktiva', `Tok — ${MONTHS_CS[next.getMonth()]} ${next.getFullYear()} (plán)`,
    'Výhled likvidity (odhad, bez závazků)', 'Co mě čeká',
  ]);
  // today: 1000 + 234.60 on the current account, −250 000 on the loan, 3 000 000 in assets
  assert.deepEqual(s.totals, [
    ['se závazky', 'neg', `${MINUS}248${NB}765 Kč`],
    ['bez závazků', 'pos', `1${NB}235 Kč`],
  ]);
  assert.deepEqual(s.subs, [`(s aktivy 2${NB}751${NB}235 Kč)`, `(s aktivy 3${NB}001${NB}235 Kč)`]);
  assert.equal(s.warn, '⚠ 1 účet bez zadaného stavu — Celkem je neúplné');
  assert.deepEqual(s.rows, [
    ['flow-row', 'Příjmy', 'pos', `2${NB}000 Kč`],
    ['flow-row', 'Výdaje', 'neg', `${MINUS}1${NB}700 Kč`],
    ['flow-row', 'Saldo', 'pos', '300 Kč'],
    ['flow-row', 'Konec měsíce', 'pos', `1${NB}535 Kč`],
    ['flow-row', 'Konec roku', 'pos', `1${NB}535 Kč`],
    ['flow-row sub', '… se závazky (konec roku)', 'neg', `${MINUS}248${NB}465 Kč`],
    // 1234.60 − 1500 on the 3rd of the month
    ['flow-row warn', '⚠ Pod nulou', '', czDate(NM(3))],
    // The current account on its own goes below its minimum (0 when none is set) the same day.
    ['flow-row warn below-min', '⚠ Pod minimemBěžný', '', `${czDate(NM(3))}${MINUS}265 Kč`],
  ]);
  assert.deepEqual(s.upc, [
    [`3. ${next.getMonth() + 1}.`, 'Nájem', 'up-a neg', `${MINUS}1${NB}500 Kč`],
    [`5. ${next.getMonth() + 1}.`, 'Zábava', 'up-a neg', `${MINUS}200 Kč`],
    [`10. ${next.getMonth() + 1}.`, 'Výplata', 'up-a pos', `2${NB}000 Kč`],
  ]);
  assert.equal(await app.text('#side .side-foot'), 'Cashlark v0.9');
  await app.screenshot('sidebar');
});

test('the reminder banner shows the age of the latest anchor; ✕ hides it on every tab', async () => {
  assert.equal(await bannerText(), `💡 Naposledy jsi zapsal stav účtů před 10 dny (${czDate(isoOffset(-10))}). Kolik teď reálně máš?`);
  await app.click('#raX');
  await app.waitFor(async () => (await bannerText()) === null, { message: 'banner hidden' });
  await app.click('.tabs button[data-tab="year"]');
  await app.waitFor(async () => (await app.text('#main h2'))?.startsWith('Roční přehled'));
  assert.equal(await bannerText(), null);
  await app.click('.tabs button[data-tab="month"]');
  assert.equal(await bannerText(), null);
});

test('the all-accounts dialog writes one anchor per filled field and reports the count', async () => {
  await app.restart(); // closing the banner lasts for one run of the program only
  await app.waitSidebar();
  assert.match(await bannerText(), /před 10 dny/);
  await app.click('#raBtn');
  await app.waitFor(() => app.exec('return !!document.querySelector("#modalRoot .modal.wide")'));
  assert.equal(await app.text('#modalRoot h3'), `Aktuální stav účtů — ${czDate(today)}`);
  const fields = await app.exec(`return [...document.querySelectorAll('#modalRoot .sab-row')].map((r) =>
    [r.querySelector('.sab-name').textContent, r.querySelector('.sab-val').value]);`);
  // ledger order, then the configured account without rows; the loan as its positive debt
  assert.deepEqual(fields, [['Běžný', '1235'], ['Hypotéka' + 'dluh (kladně)', '250000'], ['Byt', '3000000'], ['Spoření', '0']]);
  const f = await focused();
  assert.equal(f.cls, 'sab-val');
  assert.equal(f.value, '1235');
  assert.ok(f.all, 'first field selected');

  const ids = await app.exec(`return [...document.querySelectorAll('#modalRoot .sab-val')].map((e) => e.dataset.acct);`);
  const field = async (acct) => {
    const els = await app.cmd('POST', '/elements', { using: 'css selector', value: '#modalRoot .sab-val' });
    return Object.values(els[ids.indexOf(acct)])[0];
  };
  await app.cmd('POST', `/element/${await field('Byt')}/clear`, {});
  const sporeni = await field('Spoření');
  await app.cmd('POST', `/element/${sporeni}/clear`, {});
  await app.cmd('POST', `/element/${sporeni}/value`, { text: '5 000,50' });
  await app.keys(KEY.ENTER);

  await app.waitFlash('Uloženo 3 stavů k dnešku.');
  await app.waitFor(async () => (await anchorsToday('Spoření')).length === 1, { message: 'anchors written' });
  const file = await readData(app.home, 'cashlark.csv');
  const todays = file.split('\n').filter((l) => l.startsWith(`${today},kotva,`));
  assert.deepEqual(todays, [
    `${today},kotva,Běžný,,stav účtu,1235.00,0,0,,`,
    `${today},kotva,Hypotéka,,stav účtu,-250000.00,0,0,,`,
    `${today},kotva,Spoření,,stav účtu,5000.50,0,0,,`,
  ]);
  assert.ok(file.startsWith(LEDGER), 'earlier rows unchanged, new anchors appended');
  assert.equal(await app.exec('return document.getElementById("modalRoot").children.length'), 0);
  assert.equal(await bannerText(), null, 'anchored today: no reminder');
  const s = await readSide();
  assert.deepEqual(s.tiles.map((t) => [t.acct, t.value]), [
    ['Běžný', `1${NB}235 Kč`], ['Spoření', `5${NB}001 Kč`], ['Hypotéka', `${MINUS}250${NB}000 Kč`], ['Byt', `3${NB}000${NB}000 Kč`],
  ]);
  assert.equal(s.warn, null, 'every account anchored');
});

test('a tile opens its balance; typing and Enter writes one anchor for today and flashes the difference', async () => {
  await app.openBalance('Běžný');
  assert.equal(await app.text('#modalRoot h3'), 'Stav účtu — Běžný');
  assert.equal(await app.text('#modalRoot label'), 'Aktuální stav');
  const f = await focused();
  assert.deepEqual([f.id, f.value, f.all], ['f_val', '1235', true]);
  await app.typeKeys('1000');
  await app.keys(KEY.ENTER);

  // 1000 against an estimate of 1235 (today's anchor from the previous dialog): one anchor replaces it
  await app.waitFlash(`Stav nastaven. Oproti odhadu o ${MINUS}235 Kč.`);
  await app.waitFor(async () => (await anchorsToday('Běžný'))[0]?.includes(',1000.00,'), { message: 'anchor written' });
  assert.deepEqual(await anchorsToday('Běžný'), [`${today},kotva,Běžný,,stav účtu,1000.00,0,0,,`]);
  const lines = (await readData(app.home, 'cashlark.csv')).trimEnd().split('\n');
  assert.equal(lines.at(-1), `${today},kotva,Běžný,,stav účtu,1000.00,0,0,,`, 'placed at the end');
  assert.equal(lines.length, LEDGER.trimEnd().split('\n').length + 3);
  assert.equal((await readSide()).tiles[0].value, `1${NB}000 Kč`);
});

test('a loan typed as a positive debt is stored negative', async () => {
  await app.openBalance('Hypotéka');
  assert.equal(await app.text('#modalRoot label'), 'Aktuální dluh');
  assert.match(await app.text('#modalRoot .hint'), /Úvěr: zadej dluh kladně, mínus se doplní automaticky\.$/);
  assert.equal((await focused()).value, '250000');
  await app.typeKeys('240000');
  await app.click('#save');
  await app.waitFlash(`Stav nastaven. Oproti odhadu o 10${NB}000 Kč.`);
  await app.waitFor(async () => (await anchorsToday('Hypotéka'))[0]?.includes(',-240000.00,'), { message: 'loan anchor' });
  assert.deepEqual(await anchorsToday('Hypotéka'), [`${today},kotva,Hypotéka,,stav účtu,-240000.00,0,0,,`]);
  const tile = (await readSide()).tiles.find((t) => t.acct === 'Hypotéka');
  assert.deepEqual([tile.cls, tile.value], ['vl neg', `${MINUS}240${NB}000 Kč`]);
});

test('the reminder appears on the seventh day after the latest anchor, not on the sixth', async () => {
  const ledger = (days) => csv([`${isoOffset(-days)},kotva,Běžný,,stav účtu,10.00,0,0,,`, `${isoOffset(-20)},kotva,Spoření,,stav účtu,5.00,0,0,,`]);
  const other = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': ledger(6),
    'Dropbox/Trovanek/cashlark-config.json': config,
  }));
  try {
    const banner = () => other.exec('const b = document.querySelector("#main .reanchor .ra-txt"); return b ? b.textContent : null;');
    await other.waitFor(() => other.exec('return !!document.querySelector("#side .acct")'));
    assert.equal(await banner(), null, 'six days');
    await writeFiles(other.home, { 'Dropbox/Trovanek/cashlark.csv': ledger(7) });
    await other.restart();
    await other.waitFor(() => other.exec('return !!document.querySelector("#side .acct")'));
    assert.equal(await banner(), `💡 Naposledy jsi zapsal stav účtů před 7 dny (${czDate(isoOffset(-7))}). Kolik teď reálně máš?`);
  } finally {
    await other.close();
  }
});
