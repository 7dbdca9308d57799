// The Month tab's selections: the list's filters and order, the calendar's blank cells, the
// expense panel and the amount a row's field shows.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { monthEntries, monthItems, leadingBlanks, monthExpenses, plainAmount, balancesAfter } from '../src/model/month.js';

const mv = (datum, ucet, castka, more = {}) =>
  ({ datum, typ: 'pohyb', ucet, kategorie: '', popis: '', castka, interni: 0, plan: 0, protiucet: '', link: '', ...more });
const an = (datum, ucet, castka) =>
  ({ datum, typ: 'kotva', ucet, kategorie: '', popis: 'stav účtu', castka, interni: 0, plan: 0, protiucet: '', link: '' });
const config = {
  accounts: [
    { name: 'mBank', type: 'cash' }, { name: 'Spoření', type: 'cash' },
    { name: 'Úvěr', type: 'loan' }, { name: 'Byt', type: 'asset' },
  ],
};

// March 2025, rows out of date order on purpose; idx = position in the ledger.
const LEDGER = [
  mv('2025-03-10', 'mBank', -200, { popis: 'Nájem', kategorie: 'Bydlení' }), // 0
  mv('2025-03-02', 'mBank', 0, { popis: 'Nula' }), // 1
  mv('2025-03-10', 'mBank', 500, { popis: 'Vratka', kategorie: 'Ostatní' }), // 2
  mv('2025-03-10', 'mBank', -50, { popis: 'Káva', kategorie: 'Jídlo' }), // 3
  mv('2025-03-10', 'mBank', -200, { popis: 'Nájem 2', kategorie: 'Bydlení' }), // 4: same date and amount as 0
  mv('2025-03-10', 'mBank', 1000, { popis: 'Výplata' }), // 5
  mv('2025-03-05', 'Úvěr', -900, { popis: 'loan side' }), // 6: loan account, never shown
  mv('2025-03-05', 'Byt', 100, { popis: 'asset side' }), // 7: asset account, never shown
  an('2025-03-01', 'mBank', 1000), // 8: anchor, never shown
  mv('2025-04-01', 'mBank', -1, { popis: 'April' }), // 9: other month
  mv('2025-02-28', 'mBank', -1, { popis: 'February' }), // 10
  mv('2025-03-31', 'mBank', -300, { popis: 'Na spoření', protiucet: 'Spoření' }), // 11: internal transfer
  mv('2025-03-20', 'Spoření', -75, { popis: 'nájem garáže', kategorie: 'bydlení' }), // 12
  mv('2025-03-21', 'mBank', -1000, { popis: 'Splátka', protiucet: 'Úvěr' }), // 13: loan payment is an expense
];
const ctx = { ledger: LEDGER, config, today: '2025-03-15' };
const view = (more = {}) => ({ viewYear: 2025, viewMonth: 2, listFilter: '', listSign: 'all', ...more });
const idxs = (items) => items.map((e) => e.idx);

test('monthItems: the month\'s flow movements by date, incomes first on a date, ledger order on ties', () => {
  assert.deepEqual(idxs(monthItems(ctx, view())), [1, 5, 2, 3, 0, 4, 12, 13, 11]);
  for (const { row, idx } of monthItems(ctx, view())) assert.equal(row, LEDGER[idx]);
  assert.deepEqual(idxs(monthEntries(ctx, 2025, 2)), [1, 0, 2, 3, 4, 5, 12, 13, 11]);
  assert.deepEqual(idxs(monthItems(ctx, view({ viewMonth: 3 }))), [9]);
  assert.deepEqual(monthItems(ctx, view({ viewYear: 2030 })), []);
  assert.deepEqual(monthItems({ ledger: [], config }, view()), []);
});

test('monthItems: sign filter and search', () => {
  const cases = [
    // sign, search, expected ledger positions
    ['in', '', [5, 2]], // zero is neither income …
    ['out', '', [3, 0, 4, 12, 13, 11]], // … nor expense; a transfer keeps its sign
    ['all', 'mbank', [1, 5, 2, 3, 0, 4, 13, 11]], // account, case-insensitive
    ['all', 'NÁJEM', [0, 4, 12]], // description
    ['all', 'bydlení', [0, 4, 12]], // category
    ['all', 'najem', [0, 4, 12]], // typed without accents: accents are folded on both sides
    ['all', 'NAJEM GARAZE', [12]], // … and case with them
    ['all', 'bydleni', [0, 4, 12]],
    ['all', 'kava', [3]],
    ['all', 'spořeni', [12, 11]], // a half-accented query: the account and a description
    ['all', '   ', [1, 5, 2, 3, 0, 4, 12, 13, 11]], // spaces only: no search
    ['all', '  káva ', [3]], // trimmed
    ['all', 'nájem mbank', [0]], // one text: description, account, category joined by spaces
    ['out', 'výplata', []],
    ['in', 'vrat', [2]],
  ];
  for (const [listSign, listFilter, want] of cases) {
    assert.deepEqual(idxs(monthItems(ctx, view({ listSign, listFilter }))), want, `${listSign} "${listFilter}"`);
  }
});

test('leadingBlanks: the weekday of the 1st counted from Monday', () => {
  const cases = [
    [2025, 8, 0], // 1 September 2025: Monday
    [2025, 5, 6], // 1 June 2025: Sunday
    [2026, 0, 3], // 1 January 2026: Thursday
    [2024, 1, 3], // 1 February 2024: Thursday
  ];
  for (const [y, m, want] of cases) assert.equal(leadingBlanks(y, m), want, `${y}-${m + 1}`);
});

test('monthExpenses: expenses by category, largest first, transfers and incomes left out', () => {
  const { cats, total } = monthExpenses(ctx, 2025, 2, 'cs');
  assert.deepEqual(cats, [
    { name: '(bez kategorie)', sum: -1000, pct: 100 }, // the loan payment counts as an expense
    { name: 'Bydlení', sum: -400, pct: 40 },
    { name: 'bydlení', sum: -75, pct: 8 }, // 7.5 rounds up; names are not merged by case
    { name: 'Jídlo', sum: -50, pct: 5 },
  ]);
  assert.equal(total, -1525);
  assert.equal(monthExpenses(ctx, 2025, 2, 'en').cats[0].name, '(no category)');
  assert.deepEqual(monthExpenses(ctx, 2030, 0), { cats: [], total: 0 });
});

test('monthExpenses: equal sums keep the order in which their categories first occurred', () => {
  const ledger = [
    mv('2025-03-09', 'mBank', -10, { kategorie: 'B' }),
    mv('2025-03-01', 'mBank', -10, { kategorie: 'A' }),
    mv('2025-03-02', 'mBank', -30, { kategorie: 'C' }),
  ];
  const { cats } = monthExpenses({ ledger, config }, 2025, 2);
  assert.deepEqual(cats.map((c) => c.name), ['C', 'A', 'B']);
});

test('plainAmount: the magnitude without grouping or trailing zeros', () => {
  const cases = [[-1234.5, '1234.5'], [250, '250'], [0, '0'], [-0, '0'], [0.1, '0.1'], [-1500.25, '1500.25']];
  for (const [n, want] of cases) assert.equal(plainAmount(n), want, String(n));
});

test('balance after each item: in the list\'s order within a day, ending at the day\'s projected balance', () => {
  const cases = [
    {
      name: 'one account, incomes first on the day, the day before carried over',
      ledger: [an('2025-03-01', 'mBank', 1000), mv('2025-03-05', 'mBank', -100, { popis: 'a' }),
        mv('2025-03-10', 'mBank', -50, { popis: 'b' }), mv('2025-03-10', 'mBank', 300, { popis: 'c' })],
      want: { a: 900, c: 1200, b: 1150 },
    },
    {
      name: 'an account that never had a balance, and a day before the first anchor: unknown',
      ledger: [mv('2025-03-03', 'Spoření', -5, { popis: 'a' }), mv('2025-03-04', 'mBank', -7, { popis: 'b' }),
        an('2025-03-06', 'mBank', 100), mv('2025-03-08', 'mBank', -10, { popis: 'c' })],
      want: { a: null, b: null, c: 90 },
    },
    {
      name: 'a transfer moves both accounts; a loan\'s own row naming the account counts first',
      ledger: [an('2025-03-01', 'mBank', 1000), an('2025-03-01', 'Spoření', 0),
        mv('2025-03-09', 'mBank', -400, { popis: 'převod', protiucet: 'Spoření' }),
        mv('2025-03-09', 'Spoření', -30, { popis: 'poplatek' }),
        mv('2025-03-09', 'Úvěr', 200, { popis: 'čerpání', protiucet: 'mBank' })],
      // The loan drawing (−200 on mBank) is not listed and counts first: 1000 − 200 − 400.
      // On Spoření the fee comes first in the list (−30 before −400), before the transfer arrives.
      want: { převod: 400, poplatek: -30 },
    },
    {
      name: 'a day with an anchor ends at the anchor',
      ledger: [an('2025-03-01', 'mBank', 1000), mv('2025-03-12', 'mBank', -100, { popis: 'a' }),
        mv('2025-03-12', 'mBank', -20, { popis: 'b' }), an('2025-03-12', 'mBank', 5000)],
      // b (−20) stands before a (−100) in the list.
      want: { a: 5000, b: 5100 },
    },
  ];
  for (const c of cases) {
    const ctx = { ledger: c.ledger, config, today: '2025-03-20' };
    const entries = monthItems(ctx, { viewYear: 2025, viewMonth: 2 });
    const after = balancesAfter(ctx, entries);
    const got = Object.fromEntries(entries.map((e) => [e.row.popis, after.get(e.idx)]));
    assert.deepEqual(got, c.want, c.name);
  }
});
