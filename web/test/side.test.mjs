// The sidebar's markup, the re-anchoring banners and the pure steps of the balance dialogs,
// composed from the real model over small ledgers with a fixed today.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { sidebarFigures } from '../src/model/index.js';
import { sideMarkup } from '../src/views/side.js';
import { reanchorBanner, noCashBanner, mainBanners } from '../src/views/banners.js';
import { withAnchor, storedValue, prefill, balanceSetMessage, anchorRow } from '../src/views/reanchor.js';
import { withState } from './with-state.mjs';

const NB = '\u00a0';
const MINUS = '\u2212';
const TODAY = '2026-03-14';
const VIEW = { viewYear: 2026, viewMonth: 2 };

let rev = 0;
const ctxOf = (ledger, accounts = [], today = TODAY) =>
  ({ ledger, config: { accounts }, today, rev: ++rev });

const kotva = (datum, ucet, castka) => anchorRow(ucet, datum, castka);
const pohyb = (datum, ucet, castka, extra = {}) => ({
  datum, typ: 'pohyb', ucet, kategorie: '', popis: '', castka, interni: 0, plan: 0, protiucet: '', link: '', ...extra,
});

const inLang = (lang, fn) => withState({ lang }, fn);

function side(ledger, accounts, view = VIEW, lang = 'cs') {
  return inLang(lang, () => sideMarkup(sidebarFigures(ctxOf(ledger, accounts), view), view));
}

// The parts of the markup the user reads, taken apart.
const tileRe = /<div class="(acct[^"]*)" data-acct="([^"]*)" tabindex="0" role="button"><span class="nm">(.*?)<small>(.*?)<\/small><\/span><span class="([^"]*)">(.*?)<\/span><\/div>/g;
const tiles = (html) => [...html.matchAll(tileRe)].map((m) => ({
  cls: m[1], acct: m[2], name: m[3], note: m[4], vcls: m[5], value: m[6],
}));
const rowRe = /<div class="(flow-row[^"]*)"><span>(.*?)<\/span><b(?: class="([^"]*)")?>(.*?)<\/b><\/div>/g;
const rows = (html) => Object.fromEntries([...html.matchAll(rowRe)].map((m) => [m[2], { row: m[1], cls: m[3] ?? null, value: m[4] }]));
const totalRows = (html) => [...html.matchAll(/<div class="total-row"><span>(.*?)<\/span><b class="(\w+)">(.*?)<\/b><\/div>/g)]
  .map((m) => [m[1], m[2], m[3]]);
const subs = (html) => [...html.matchAll(/<div class="total-sub">(.*?)<\/div>/g)].map((m) => m[1]);
const headings = (html) => [...html.matchAll(/<div class="side-h">(.*?)<\/div>/g)].map((m) => m[1].replace(/<span.*$/, '').trim());
const upcoming = (html) => [...html.matchAll(/<div class="upc"><span class="ud">(.*?)<\/span><span class="up-p">(.*?)<\/span><span class="up-a (\w+)">(.*?)<\/span><\/div>/g)]
  .map((m) => [m[1], m[2], m[3], m[4]]);
const warning = (html) => (html.match(/<div class="tot-warn">(.*?)<\/div>/) || [])[1] ?? null;

test('an empty ledger with the default accounts: unset tiles, zero totals, warning of four', () => {
  const html = side([], []);
  assert.deepEqual(tiles(html).map((t) => [t.name, t.note, t.cls, t.vcls, t.value]), [
    ['Běžný účet', 'klik = upravit zůstatek', 'acct unanch', 'vl unset', 'stav nezadán'],
    ['Spořicí účet', 'klik = upravit zůstatek', 'acct unanch', 'vl unset', 'stav nezadán'],
    ['Hotovost', 'klik = upravit zůstatek', 'acct unanch', 'vl unset', 'stav nezadán'],
    ['Úvěr', 'dluh', 'acct unanch', 'vl unset', 'stav nezadán'],
  ]);
  assert.deepEqual(totalRows(html), [['se závazky', 'pos', '0 Kč'], ['bez závazků', 'pos', '0 Kč']]);
  assert.deepEqual(subs(html), []);
  assert.equal(warning(html), '⚠ 4 účty bez zadaného stavu — Celkem je neúplné');
  const r = rows(html);
  assert.deepEqual(Object.keys(r), ['Příjmy', 'Výdaje', 'Saldo', 'Konec měsíce', 'Konec roku', '… se závazky (konec roku)']);
  assert.deepEqual(r['… se závazky (konec roku)'], { row: 'flow-row sub', cls: 'pos', value: '0 Kč' });
  assert.deepEqual(headings(html), ['Účty', 'Tok — Březen 2026', 'Výhled likvidity']);
  assert.match(html, /<div class="side-foot">Cashlark v0\.9<\/div>$/);
});

test('tiles: ledger order, orphan as regular, loans always red, assets apart and only in the "with assets" lines', () => {
  const accounts = [
    { name: 'A', type: 'cash' }, { name: 'Úvěr', type: 'loan' }, { name: 'Byt', type: 'asset' }, { name: 'B', type: 'cash' },
  ];
  const ledger = [
    kotva('2026-03-01', 'B', 1000),
    kotva('2026-03-01', 'Sirotek', 200.4),
    kotva('2026-03-01', 'Úvěr', 500), // a loan entered with the wrong sign still reads as debt
    kotva('2026-03-01', 'Byt', 3000000),
    pohyb('2026-03-10', 'B', -1234.6),
  ];
  const html = side(ledger, accounts);
  assert.deepEqual(tiles(html).map((t) => [t.name, t.cls, t.vcls, t.value]), [
    ['B', 'acct', 'vl neg', `${MINUS}235 Kč`],
    ['Sirotek', 'acct', 'vl pos', '200 Kč'],
    ['A', 'acct unanch', 'vl unset', 'stav nezadán'],
    ['Úvěr', 'acct', 'vl neg', '500 Kč'],
    ['Byt', 'acct', 'vl pos', `3${NB}000${NB}000 Kč`],
  ]);
  assert.deepEqual(headings(html).slice(0, 2), ['Účty', 'Aktiva']);
  // with liabilities: −234.6 + 200.4 + 0 + 500; without: −234.6 + 200.4 + 0
  assert.deepEqual(totalRows(html), [['se závazky', 'pos', '466 Kč'], ['bez závazků', 'neg', `${MINUS}34 Kč`]]);
  assert.deepEqual(subs(html), [`(s aktivy 3${NB}000${NB}466 Kč)`, `(s aktivy 2${NB}999${NB}966 Kč)`]);
  assert.equal(warning(html), '⚠ 1 účet bez zadaného stavu — Celkem je neúplné');

  // Assets worth exactly nothing: no "with assets" lines; everything anchored: no warning.
  const zero = side([...ledger.slice(0, 3), kotva('2026-03-01', 'Byt', 0), kotva('2026-03-01', 'A', 1)], accounts);
  assert.deepEqual(subs(zero), []);
  assert.equal(warning(zero), null);
});

test('flow, outlook with the below-zero day, and the coming-up list cut to eight', () => {
  const accounts = [{ name: 'A', type: 'cash' }];
  const ledger = [
    kotva('2026-03-01', 'A', 1000),
    pohyb('2026-03-05', 'A', 2500.5, { popis: 'Výplata' }),
    pohyb('2026-03-06', 'A', -300, { protiucet: 'Sirotek' }), // internal transfer: not in the flow sums
    pohyb(TODAY, 'A', -100, { popis: 'dnes' }), // today: not coming up any more
  ];
  for (let d = 15; d <= 23; d++) {
    ledger.push(pohyb(`2026-03-${d}`, 'A', -500, { kategorie: d === 16 ? 'Jídlo <& co>' : '', popis: d === 15 ? 'Nájem "A"' : '' }));
  }
  ledger.push(pohyb('2026-04-02', 'A', 10000)); // after the viewed month
  const html = side(ledger, accounts);
  const r = rows(html);
  assert.deepEqual(r['Příjmy'], { row: 'flow-row', cls: 'pos', value: `2${NB}501 Kč` });
  assert.deepEqual(r['Výdaje'], { row: 'flow-row', cls: 'neg', value: `${MINUS}4${NB}600 Kč` });
  assert.deepEqual(r['Saldo'], { row: 'flow-row', cls: 'neg', value: `${MINUS}2${NB}099 Kč` }, '−2099.5: halves go up');
  // today 1000 + 2500.5 − 300 − 100 = 3100.5; month end − 4500; year end + 10000
  assert.deepEqual(r['Konec měsíce'], { row: 'flow-row', cls: 'neg', value: `${MINUS}1${NB}399 Kč` });
  assert.deepEqual(r['Konec roku'], { row: 'flow-row', cls: 'pos', value: `8${NB}601 Kč` });
  assert.equal(r['… se závazky (konec roku)'], undefined, 'no loan configured');
  // 3100.5 − 7 × 500 < 0 on the 21st
  assert.deepEqual(r['⚠ Pod nulou'], { row: 'flow-row warn', cls: null, value: '21. 3. 2026' });

  const up = upcoming(html);
  assert.equal(up.length, 8);
  assert.deepEqual(up.slice(0, 3), [
    ['15. 3.', 'Nájem &quot;A&quot;', 'neg', `${MINUS}500 Kč`],
    ['16. 3.', 'Jídlo &lt;&amp; co&gt;', 'neg', `${MINUS}500 Kč`],
    ['17. 3.', '—', 'neg', `${MINUS}500 Kč`],
  ]);
  assert.match(html, /<div class="flow-row sub">\+1 dalších…<\/div><div class="side-foot">/);

  // A month before the current one has nothing coming up.
  const march = side(ledger, accounts, { viewYear: 2026, viewMonth: 1 });
  assert.doesNotMatch(march, /Co mě čeká|class="upc"/);
});

test('English texts and escaped account names', () => {
  const accounts = [{ name: 'Loan', type: 'loan' }, { name: 'Gold', type: 'asset' }];
  const ledger = [kotva('2026-03-01', 'Tom & "Jerry" <b>', 1), pohyb('2026-03-20', 'Tom & "Jerry" <b>', 5, { popis: 'x' })];
  const html = side(ledger, accounts, VIEW, 'en');
  assert.deepEqual(tiles(html).map((t) => [t.acct, t.name, t.note, t.value]), [
    ['Tom &amp; &quot;Jerry&quot; &lt;b&gt;', 'Tom &amp; &quot;Jerry&quot; &lt;b&gt;', 'click = edit balance', '1 Kč'],
    ['Loan', 'Loan', 'debt', 'not set'],
    ['Gold', 'Gold', 'asset', 'not set'],
  ]);
  assert.deepEqual(headings(html), ['Accounts', 'Assets', 'Flow — March 2026', 'Liquidity outlook', 'Coming up']);
  assert.deepEqual(totalRows(html).map((t) => t[0]), ['with liabilities', 'without liabilities']);
  assert.equal(warning(html), '⚠ 2 accounts with no balance set — Total is incomplete');
  assert.deepEqual(Object.keys(rows(html)),
    ['Income', 'Expenses', 'Balance', 'End of month', 'End of year', '… incl. liabilities (year end)']);
  assert.match(html, /<span class="opt" title="sum of entered items for the month \(planned \+ past\)[^"]*">\(plan\)<\/span>/);
  assert.match(html, /<span class="opt">\(estimate, excl\. liabilities\)<\/span>/);
});

test('the reminder banner: from the seventh day, without any anchor, never when dismissed or empty', () => {
  const acc = [{ name: 'A', type: 'cash' }];
  const aged = (iso) => ctxOf([kotva(iso, 'A', 1), pohyb('2026-01-01', 'A', 5)], acc);
  const cases = [
    { name: 'six days', ctx: aged('2026-03-08'), want: '' },
    { name: 'seven days', ctx: aged('2026-03-07'), want: /💡 Naposledy jsi zapsal stav účtů před <b>7 dny<\/b> \(7\. 3\. 2026\)\. Kolik teď reálně máš\?/ },
    { name: 'seven days, English', lang: 'en', ctx: aged('2026-03-07'), want: /💡 You last recorded account balances <b>7 days ago<\/b> \(7 Mar 2026\)\. How much do you really have now\?/ },
    { name: 'future anchor', ctx: aged('2027-01-01'), want: '' },
    { name: 'no anchor', ctx: ctxOf([pohyb('2026-03-01', 'A', -5)], acc), want: /💡 Ještě jsi nezadal aktuální stav účtů\. Napiš, kolik teď reálně máš — zbytek se dopočítá\./ },
    { name: 'dismissed', dismissed: true, ctx: aged('2026-01-01'), want: '' },
    { name: 'empty ledger', ctx: ctxOf([], acc), want: '' },
  ];
  for (const c of cases) {
    const html = withState({ lang: c.lang || 'cs', reanchorDismissed: !!c.dismissed }, () => reanchorBanner(c.ctx));
    if (c.want === '') assert.equal(html, '', c.name);
    else {
      assert.match(html, c.want, c.name);
      assert.match(html, /^<div class="reanchor"><div class="ra-txt">.*<\/div><button id="raBtn" class="toolbtn primary">(Zadat stavy účtů|Enter account balances)<\/button><button id="raX" class="ra-x" title="(skrýt do příště|hide until next time)">✕<\/button><\/div>$/, c.name);
    }
  }
});

test('the no-regular-account warning shows only with rows and no flow-capable account, before the reminder', () => {
  const acc = [{ name: 'L', type: 'loan' }, { name: 'G', type: 'asset' }];
  const ctx = ctxOf([kotva('2026-03-01', 'L', -5)], acc);
  assert.match(noCashBanner(ctx), /^<div class="tot-warn" style="margin:0 0 16px">⚠ Žádný běžný účet — příjmy a výdaje se nikde nezobrazí/);
  assert.equal(noCashBanner(ctxOf([], acc)), '');
  assert.equal(noCashBanner(ctxOf([kotva('2026-03-01', 'Sirotek', 5)], acc)), '', 'an orphan account carries the flow');

  const html = withState({
    ledger: [kotva('2026-01-01', 'L', -5)], config: { accounts: acc }, lang: 'cs', reanchorDismissed: false,
  }, () => mainBanners());
  assert.ok(html.indexOf('tot-warn') >= 0 && html.indexOf('tot-warn') < html.indexOf('class="reanchor"'));
});

test('a new anchor replaces only that account\'s anchors of the same day and goes to the end', () => {
  const ledger = [
    kotva('2026-03-14', 'A', 1),
    kotva('2026-03-13', 'A', 2),
    kotva('2026-03-14', 'B', 3),
    pohyb('2026-03-14', 'A', 4),
    kotva('2026-03-14', 'A', 5),
  ];
  const out = withAnchor(ledger, 'A', '2026-03-14', 99);
  assert.deepEqual(out.map((r) => [r.datum, r.typ, r.ucet, r.castka]), [
    ['2026-03-13', 'kotva', 'A', 2],
    ['2026-03-14', 'kotva', 'B', 3],
    ['2026-03-14', 'pohyb', 'A', 4],
    ['2026-03-14', 'kotva', 'A', 99],
  ]);
  assert.deepEqual(out[3], {
    datum: '2026-03-14', typ: 'kotva', ucet: 'A', kategorie: '', popis: 'stav účtu',
    castka: 99, interni: 0, plan: 0, protiucet: '', link: '',
  });
  assert.equal(ledger.length, 5, 'the old ledger is left as it was (the undo snapshot is taken from it)');
});

test('sign, pre-filled value and the message after a one-account save', () => {
  for (const [value, loan, stored] of [[250000, true, -250000], [-250000, true, -250000], [-1200, false, -1200], [0, true, -0], [12.5, false, 12.5]]) {
    assert.equal(storedValue(value, loan), stored, `${value} loan=${loan}`);
  }
  for (const [est, loan, text] of [[1234.6, false, '1235'], [-250000.4, true, '250000'], [-0.4, false, '0'], [2.5, false, '3'], [-2.5, false, '-2'], [-2.5, true, '2'], [0, true, '0']]) {
    assert.equal(prefill(est, loan), text, `${est} loan=${loan}`);
  }
  inLang('cs', () => {
    assert.equal(balanceSetMessage(1235 - 1234.6), 'Stav nastaven.');
    assert.equal(balanceSetMessage(800 - 1000), `Stav nastaven. Oproti odhadu o ${MINUS}200 Kč.`);
    assert.equal(balanceSetMessage(1), 'Stav nastaven. Oproti odhadu o 1 Kč.');
  });
  inLang('en', () => assert.equal(balanceSetMessage(-0.99), 'Balance set.'));
});

test('the foot names the profile in use when there is more than one, and counts unset accounts in good Czech', () => {
  const foot = (profilesMeta, activeProfile) => withState({ profilesMeta, activeProfile }, () => side([], [])).match(/<div class="side-foot">(.*?)<\/div>$/)[1];
  const one = { active: 'default', profiles: [{ id: 'default', name: 'Hlavní' }] };
  const two = { active: 'b', profiles: [{ id: 'default', name: 'Hlavní' }, { id: 'b', name: 'Firma <s.r.o.>' }] };
  assert.equal(foot(one, 'default'), 'Cashlark v0.9');
  assert.equal(foot(two, 'b'), 'Cashlark v0.9 · <span class="side-profile">Firma &lt;s.r.o.&gt;</span>');
  assert.equal(foot(two, 'default'), 'Cashlark v0.9 · <span class="side-profile">Hlavní</span>');

  const cash = (n) => Array.from({ length: n }, (_, i) => ({ name: `A${i}`, type: 'cash' }));
  const cases = [[1, 'účet', 'account'], [2, 'účty', 'accounts'], [4, 'účty', 'accounts'], [5, 'účtů', 'accounts'], [12, 'účtů', 'accounts']];
  for (const [n, cs, en] of cases) {
    assert.equal(warning(side([], cash(n))), `⚠ ${n} ${cs} bez zadaného stavu — Celkem je neúplné`, `${n} in Czech`);
    assert.equal(warning(side([], cash(n), VIEW, 'en')), `⚠ ${n} ${en} with no balance set — Total is incomplete`, `${n} in English`);
  }
});
