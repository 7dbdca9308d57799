// The printed reports' markup for a month, a year and all data, from an explicit context.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildReport, repTable } from '../src/views/report.js';
import { monthSummary } from '../src/model/index.js';
import { fmt } from '../src/format.js';
import { withState } from './with-state.mjs';

const row = (datum, typ, ucet, castka, popis = '', extra = {}) => ({
  datum, typ, ucet, kategorie: '', popis, castka, interni: 0, plan: 0, protiucet: '', link: '', ...extra,
});
const CONFIG = { accounts: [
  { name: 'Běžný', type: 'cash' }, { name: 'Hypotéka', type: 'loan' }, { name: 'Byt <&>', type: 'asset' },
] };
const LEDGER = [
  row('2025-12-31', 'kotva', 'Běžný', 1000, 'počáteční zůstatek'),
  row('2025-12-31', 'kotva', 'Hypotéka', -200000, 'počáteční zůstatek'),
  row('2026-01-05', 'pohyb', 'Běžný', -250, 'Nákup <b>', { kategorie: 'Jídlo & pití' }),
  row('2026-01-05', 'pohyb', 'Běžný', 100, ''),
  row('2026-01-03', 'pohyb', 'Byt <&>', -100, 'oprava'),
  row('2026-01-12', 'pohyb', 'Běžný', -5000, 'splátka', { protiucet: 'Hypotéka' }),
  row('2026-02-01', 'pohyb', 'Běžný', 30000, '', { kategorie: 'Mzda' }),
  row('2026-01-20', 'kotva', 'Byt <&>', 3000000, 'stav účtu'),
];
const ctx = (ledger = LEDGER) => ({ ledger, config: CONFIG, today: '2026-01-25', rev: 0 });
const JAN = { viewYear: 2026, viewMonth: 0 };

// Amounts as fmt writes them in Czech: no-break spaces between groups, U+2212 for minus.
const k = (s) => `${s.replace('-', '\u2212').replace(/ /g, '\u00a0')} Kč`;

// The report's parts: head texts, the summary, section headings and every table as rows of cells
// (the cells' markup as written, so escaping shows).
function parse(html) {
  const text = (cls) => (html.match(new RegExp(`<div class="${cls}">(.*?)</div>`)) || [])[1];
  const tables = [...html.matchAll(/<table class="([^"]*)">(.*?)<\/table>/g)].map(([, cls, t]) => ({
    cls,
    head: [...t.matchAll(/<th(?: class="r")?>(.*?)<\/th>/g)].map((m) => m[1]),
    // Which columns are aligned right, as the header says; every row's cells follow the header.
    right: [...t.matchAll(/<th( class="r")?>/g)].map((m) => !!m[1]),
    total: /<tr class="total">/.test(t),
    rows: [...t.matchAll(/<tr(?: class="total")?>(<td.*?)<\/tr>/g)].map((m) => [...m[1].matchAll(/<td( class="r")?>(.*?)<\/td>/g)]
      .map((c, i) => {
        assert.equal(!!c[1], [...t.matchAll(/<th( class="r")?>/g)].map((h) => !!h[1])[i], `cell ${i} aligned as its header`);
        return c[2];
      })),
  }));
  const sum = [...(html.match(/<div class="rep-sum">(.*?)<\/div>/) || ['', ''])[1].matchAll(/<span>(.*?)<b>(.*?)<\/b><\/span>/g)]
    .map((m) => [m[1], m[2]]);
  const h2 = [...html.matchAll(/<div class="rep-h2">(.*?)<\/div>/g)].map((m) => m[1]);
  return { brand: text('rep-brand'), title: text('rep-title'), date: text('rep-date'), sum, h2, tables };
}

test('repTable: a header to repeat, text columns left and numbers right, total row unless told otherwise', () => {
  assert.equal(repTable(['A', 'B'], [['x', '1'], ['y', '2']]),
    '<table class="rep"><thead><tr><th>A</th><th class="r">B</th></tr></thead><tbody>'
    + '<tr><td>x</td><td class="r">1</td></tr><tr class="total"><td>y</td><td class="r">2</td></tr></tbody></table>');
  assert.equal(repTable(['A'], [], { noTotal: true }), '<table class="rep no-total"><thead><tr><th>A</th></tr></thead><tbody></tbody></table>');
  assert.equal(repTable(['A', 'B', 'C'], [['x', 'y', '1']], { noTotal: true, left: 2 }),
    '<table class="rep no-total"><thead><tr><th>A</th><th>B</th><th class="r">C</th></tr></thead><tbody>'
    + '<tr><td>x</td><td>y</td><td class="r">1</td></tr></tbody></table>');
});

test('month report: the month\'s flow, every movement listed by date, balances at the month\'s end', () => {
  const r = parse(withState({ lang: 'cs', currency: 'CZK' }, () => buildReport(ctx(), 'month', JAN)));
  assert.equal(r.brand, 'CASHLARK');
  assert.equal(r.title, 'Měsíční přehled — Leden 2026');
  assert.equal(r.date, 'vytištěno 25. 1. 2026');
  // As in the sidebar's flow: the loan payment is an expense, the asset account's repair is not
  // (it is listed all the same).
  assert.deepEqual(r.sum, [['Příjmy', k('100')], ['Výdaje', k('-5 250')], ['Saldo', k('-5 150')]]);
  const [items, balances] = r.tables;
  assert.equal(items.cls, 'rep no-total');
  assert.deepEqual(items.head, ['Datum', 'Popis', 'Účet', 'Kategorie', 'Částka']);
  assert.deepEqual(items.right, [false, false, false, false, true], 'text left, the amount right');
  assert.equal(items.total, false);
  assert.deepEqual(items.rows, [
    ['3. 1. 2026', 'oprava', 'Byt &lt;&amp;&gt;', '', k('-100')],
    ['5. 1. 2026', 'Nákup &lt;b&gt;', 'Běžný', 'Jídlo &amp; pití', k('-250')],
    ['5. 1. 2026', '—', 'Běžný', '', k('100')],
    ['12. 1. 2026', 'splátka', 'Běžný', '', k('-5 000')],
  ]);
  assert.deepEqual(r.h2, ['Zůstatky k 31. 1. 2026']);
  assert.equal(balances.cls, 'rep');
  assert.deepEqual(balances.head, ['Účet', 'Zůstatek']);
  assert.equal(balances.total, true);
  assert.deepEqual(balances.rows, [
    ['Běžný', k('-4 150')],
    ['Hypotéka (úvěr)', k('-195 000')],
    ['Byt &lt;&amp;&gt; (aktivum)', k('3 000 000')],
    ['Celkem (bez aktiv)', k('-199 150')],
    ['Celkem s aktivy', k('2 800 850')],
  ]);
});

test('an empty month: zero totals, an items table of its header alone, balances as usual, no assets total at zero', () => {
  // The asset account stays configured but has no rows: its balance is zero.
  const ledger = LEDGER.filter((x) => x.ucet !== 'Byt <&>');
  const html = withState({ lang: 'en', currency: 'USD' }, () => buildReport(ctx(ledger), 'month', { viewYear: 2026, viewMonth: 5 }));
  const r = parse(html);
  assert.equal(r.title, 'Monthly overview — June 2026');
  assert.equal(r.date, 'printed 25 Jan 2026');
  assert.deepEqual(r.sum, [['Income', '$ 0'], ['Expenses', '$ 0'], ['Balance', '$ 0']]);
  assert.deepEqual(r.tables[0].head, ['Date', 'Description', 'Account', 'Category', 'Amount']);
  assert.deepEqual(r.tables[0].rows, []);
  assert.deepEqual(r.h2, ['Balances as of 30 Jun 2026']);
  assert.deepEqual(r.tables[1].rows, [
    ['Běžný', '$ 25,850'], ['Hypotéka (loan)', '−$ 195,000'], ['Byt &lt;&amp;&gt; (asset)', '$ 0'],
    ['Total (excl. assets)', '−$ 169,150'],
  ]);
});

test('a report\'s income, expenses and balance follow the flow of the screen; internal transfers are listed, not summed', () => {
  const config = { accounts: [...CONFIG.accounts, { name: 'Spoření', type: 'cash' }] };
  const ledger = [
    ...LEDGER,
    row('2026-01-15', 'pohyb', 'Běžný', -5000, 'na spoření', { protiucet: 'Spoření' }),
    row('2026-01-16', 'pohyb', 'Spoření', 700, 'úrok'),
  ];
  const c = { ledger, config, today: '2026-01-25', rev: 1 };
  const sums = (scope) => parse(withState({ lang: 'cs', currency: 'CZK' }, () => buildReport(c, scope, JAN))).sum.map((x) => x[1]);
  const jan = monthSummary(c, 2026, 0);
  const feb = monthSummary(c, 2026, 1);
  const cases = [
    // scope, income, expenses
    ['month', jan.inc, jan.exp],
    ['all', jan.inc + feb.inc, jan.exp + feb.exp],
  ];
  for (const [scope, inc, exp] of cases) {
    const want = withState({ lang: 'cs', currency: 'CZK' }, () => [fmt(inc), fmt(exp), fmt(inc + exp)]);
    assert.deepEqual(sums(scope), want, scope);
  }
  assert.deepEqual(sums('month'), [k('800'), k('-5 250'), k('-4 450')]);
  // The transfer stays in the list.
  const items = parse(withState({ lang: 'cs', currency: 'CZK' }, () => buildReport(c, 'month', JAN))).tables[0].rows;
  assert.ok(items.some((cells) => cells[1] === 'na spoření' && cells[4] === k('-5 000')));
});

test('all-data report: every movement of every year, balances as of today', () => {
  const r = parse(withState({ lang: 'cs', currency: 'CZK' }, () => buildReport(ctx(), 'all', JAN)));
  assert.equal(r.title, 'Všechna data');
  assert.equal(r.tables[0].rows.length, 5);
  assert.deepEqual(r.tables[0].rows.at(-1), ['1. 2. 2026', 'Mzda', 'Běžný', 'Mzda', k('30 000')]);
  assert.deepEqual(r.sum[0], ['Příjmy', k('30 100')]);
  assert.deepEqual(r.h2, ['Zůstatky k 25. 1. 2026']);
  assert.deepEqual(r.tables[1].rows[0], ['Běžný', k('-4 150')]);
});

test('year report: the flow and the total with loans at each month\'s end, "—" before the first anchor, categories in order of use', () => {
  const r = parse(withState({ lang: 'cs', currency: 'CZK' }, () => buildReport(ctx(), 'year', JAN)));
  assert.equal(r.title, 'Roční přehled 2026');
  const [months, cats] = r.tables;
  assert.deepEqual(months.head, ['Měsíc', 'Příjmy', 'Výdaje', 'Saldo', 'Celkem ke konci (se závazky)']);
  assert.equal(months.rows.length, 13);
  // Only the cash account's movements are flow: the asset repair is left out, the loan payment counts.
  assert.deepEqual(months.rows[0], ['Leden', k('100'), k('-5 250'), k('-5 150'), k('-199 150')]);
  assert.deepEqual(months.rows[1], ['Únor', k('30 000'), k('0'), k('30 000'), k('-169 150')]);
  assert.deepEqual(months.rows[11], ['Prosinec', k('0'), k('0'), k('0'), k('-169 150')]);
  assert.deepEqual(months.rows[12], ['Σ 2026', k('30 100'), k('-5 250'), k('24 850'), k('-169 150')]);
  // The cash outlook from today, drawn for paper (its colours in the drawing), before the categories.
  assert.deepEqual(r.h2, ['Výhled hotovosti 25. 1. 2026 – 25. 1. 2027', 'Podle kategorií']);
  const html = withState({ lang: 'cs', currency: 'CZK' }, () => buildReport(ctx(), 'year', JAN));
  assert.match(html, /<div class="rep-h2">Výhled hotovosti[^<]*<\/div><div class="rep-chart"><svg class="rep-olchart"[^>]*><rect [^>]*fill="#fff"/);
  assert.deepEqual(cats.head, ['Kategorie', 'Příjmy', 'Výdaje', 'Netto']);
  assert.equal(cats.cls, 'rep no-total');
  assert.deepEqual(cats.rows, [
    ['Jídlo &amp; pití', k('0'), k('-250'), k('-250')],
    ['(bez kategorie)', k('100'), k('-5 000'), k('-4 900')],
    ['Mzda', k('30 000'), k('0'), k('30 000')],
  ]);
});

test('year report before the first anchor and without movements: "—" totals, zero flows, no category section', () => {
  const r = parse(withState({ lang: 'en', currency: 'EUR' }, () => buildReport(ctx(), 'year', { viewYear: 2025, viewMonth: 3 })));
  assert.equal(r.title, 'Yearly overview 2025');
  assert.equal(r.tables.length, 1);
  assert.deepEqual(r.h2, ['Cash outlook 25 Jan 2026 – 25 Jan 2027']);
  const rows = r.tables[0].rows;
  assert.deepEqual(rows[0], ['January', '0 €', '0 €', '0 €', '—']);
  assert.ok(rows.slice(0, 11).every((x) => x[4] === '—'));
  assert.deepEqual(rows[11], ['December', '0 €', '0 €', '0 €', '−199,000 €']);
  assert.deepEqual(rows[12], ['Σ 2025', '0 €', '0 €', '0 €', '−199,000 €']);
});
