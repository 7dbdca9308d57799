// Linked series and the month list's row edits: the repeat dialog's target days and adoption, one
// or all rows of a series, and what a typed row saves.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  newLinkId, seriesIndices, repeatPreselect, monthsFrom, repeatTargetDate, applyRepeat,
  readRowEdit, rowEditProblem, rowChanged, editedRow, applySeriesEdit, removeRows,
} from '../src/model/series.js';

const mv = (datum, popis, castka, more = {}) => ({
  datum, typ: 'pohyb', ucet: 'mBank', kategorie: 'Bydlení', popis, castka, interni: 0, plan: 0, protiucet: '', link: '', ...more,
});
const ALL = monthsFrom(0);
const days = (ledger, link) => seriesIndices(ledger, link).map((i) => ledger[i].datum);

test('link ids: "L" and the time in base 36', () => {
  assert.equal(newLinkId(1735732800000), 'L' + (1735732800000).toString(36));
  assert.match(newLinkId(Date.now()), /^L[0-9a-z]+$/);
});

test('repeat target day: cut to the last day of shorter months', () => {
  const cases = [
    [2025, 1, 31, '2025-02-28'],
    [2024, 1, 31, '2024-02-29'],
    [2025, 3, 31, '2025-04-30'],
    [2025, 2, 31, '2025-03-31'],
    [2025, 1, 15, '2025-02-15'],
    [2025, 11, 30, '2025-12-30'],
  ];
  for (const [y, m, d, want] of cases) assert.equal(repeatTargetDate(y, m, d), want);
  assert.deepEqual(monthsFrom(2), [2, 3, 4, 5, 6, 7, 8, 9, 10, 11]);
});

test('repeat: 31 January into every month, then again: nothing more', () => {
  const other = mv('2025-03-05', 'Jiné', -1);
  const src = mv('2025-01-31', 'Nájem', -18500, { plan: 1, interni: 1, protiucet: 'Spoření', kategorie: 'Bydlení' });
  const ledger = [other, src];
  const first = applyRepeat(ledger, 1, ALL, 2025, 'Lnew');
  assert.equal(first.added, 11);
  assert.equal(first.adopted, 0);
  assert.deepEqual(days(first.ledger, 'Lnew'), [
    '2025-01-31', '2025-02-28', '2025-03-31', '2025-04-30', '2025-05-31', '2025-06-30',
    '2025-07-31', '2025-08-31', '2025-09-30', '2025-10-31', '2025-11-30', '2025-12-31',
  ]);
  // The copies carry the source's values and plan marker; interni starts at 0.
  assert.deepEqual(first.ledger[2], {
    datum: '2025-02-28', typ: 'pohyb', ucet: 'mBank', kategorie: 'Bydlení', popis: 'Nájem', castka: -18500,
    interni: 0, plan: 1, protiucet: 'Spoření', link: 'Lnew',
  });
  // Nothing changed in place: the input keeps its rows, untouched rows are the same objects.
  assert.equal(ledger[1].link, '');
  assert.equal(first.ledger[0], other);
  assert.equal(first.ledger[1].link, 'Lnew');

  const again = applyRepeat(first.ledger, 1, ALL, 2025, 'Lother');
  assert.deepEqual([again.added, again.adopted], [0, 0]);
  assert.equal(again.ledger.length, first.ledger.length);
  assert.ok(again.ledger.every((r, i) => r === first.ledger[i]));

  // From the February copy the day is 28: every other month gets a copy on its 28th.
  const fromFeb = applyRepeat(first.ledger, 2, ALL, 2025, 'Lother');
  assert.deepEqual([fromFeb.added, fromFeb.adopted], [11, 0]);
  assert.equal(fromFeb.ledger.at(-1).datum, '2025-12-28');
  assert.equal(fromFeb.ledger.at(-1).link, 'Lnew');
});

test('repeat: a matching one-off row joins the series; near misses get a copy', () => {
  const ledger = [
    mv('2025-03-15', 'Nájem', -100, { kategorie: 'Jiná', protiucet: 'X' }), // matches: category and counter-account not compared
    mv('2025-04-15', 'Nájem', -101), // other amount
    mv('2025-05-15', 'Nájem', -100, { ucet: 'Revolut' }), // other account
    mv('2025-06-15', 'nájem', -100), // other description
    mv('2025-07-15', 'Nájem', -100, { link: 'Lforeign' }), // a row of another series moves over
    mv('2025-01-15', 'Nájem', -100), // the source
  ];
  const r = applyRepeat(ledger, 5, [0, 2, 3, 4, 5, 6], 2025, 'Lnew');
  assert.deepEqual([r.added, r.adopted], [3, 2]);
  assert.equal(r.ledger[0].link, 'Lnew');
  assert.equal(r.ledger[0].kategorie, 'Jiná');
  assert.equal(r.ledger[4].link, 'Lnew');
  for (const i of [1, 2, 3]) assert.equal(r.ledger[i], ledger[i]);
  assert.deepEqual(r.ledger.slice(6).map((x) => x.datum), ['2025-04-15', '2025-05-15', '2025-06-15']);
});

test('repeat: an existing series keeps its id; preselection is every month of it; nothing is deleted', () => {
  const ledger = [
    mv('2024-11-10', 'Net', -590, { link: 'Ls' }),
    mv('2025-02-10', 'Net', -590, { link: 'Ls' }),
    mv('2025-03-12', 'Net', -650, { link: 'Ls' }), // changed for that month only
    mv('2025-01-10', 'Net', -590),
  ];
  assert.deepEqual(repeatPreselect(ledger, 1), [1, 2, 10]);
  assert.deepEqual(repeatPreselect(ledger, 3), [0]);
  // March is selected again: its changed row does not match, so it gets a copy of the source.
  // November is switched off: its row stays.
  const r = applyRepeat(ledger, 1, [1, 2], 2025, 'Lunused');
  assert.deepEqual([r.added, r.adopted], [1, 0]);
  assert.deepEqual(days(r.ledger, 'Ls'), ['2024-11-10', '2025-02-10', '2025-03-12', '2025-03-10']);
  assert.equal(r.ledger.at(-1).castka, -590);
  // An identical row earlier in the ledger on the source's own day is found before the source.
  const twin = [mv('2025-01-10', 'Net', -590), mv('2025-01-10', 'Net', -590)];
  const t = applyRepeat(twin, 1, [0], 2025, 'Lt');
  assert.deepEqual([t.added, t.adopted], [0, 1]);
  assert.deepEqual(t.ledger.map((x) => x.link), ['Lt', 'Lt']);
});

test('readRowEdit: what a typed row saves, or null', () => {
  const base = { datum: '2025-03-10', popis: ' Nájem ', sign: 'out', castka: '250', ucet: 'mBank', kategorie: ' Bydlení ', protiucet: '' };
  const cases = [
    // change, expected (partial) or null
    [{}, { castka: -250, popis: ' Nájem ', kategorie: 'Bydlení', protiucet: '' }],
    [{ castka: '-250', sign: 'in' }, { castka: 250 }], // the typed sign is dropped
    [{ castka: '1.234,50' }, { castka: -1234.5 }],
    [{ castka: '1 234,5' }, { castka: -1234.5 }],
    [{ castka: '\u2212 99' }, { castka: -99 }],
    [{ castka: '1 200 Kč' }, { castka: -1200 }],
    [{ datum: '1900-01-01' }, { datum: '1900-01-01' }],
    [{ datum: '2200-12-31' }, { datum: '2200-12-31' }],
    [{ castka: '0' }, { castka: 0 }],
    [{ protiucet: 'mBank' }, { protiucet: '' }], // the own account is no counter-account
    [{ protiucet: 'Spoření' }, { protiucet: 'Spoření' }],
    [{ castka: '1e3' }, null],
    [{ castka: 'abc' }, null],
    [{ castka: '' }, null],
    [{ datum: '' }, null],
    // A text that reads as a number only in part, and a year typed short, save nothing.
    [{ castka: '12abc' }, null],
    [{ castka: '1 5OO' }, null],
    [{ castka: '2x00' }, null],
    [{ datum: '0026-03-10' }, null],
    [{ datum: '1899-12-31' }, null],
    [{ datum: '2201-01-01' }, null],
    [{ datum: '+020260-03-10' }, null],
  ];
  for (const [change, want] of cases) {
    const got = readRowEdit({ ...base, ...change });
    if (want === null) assert.equal(got, null, JSON.stringify(change));
    else for (const [k, v] of Object.entries(want)) assert.equal(got[k], v, `${JSON.stringify(change)} ${k}`);
  }
  assert.ok(Object.is(readRowEdit({ ...base, castka: '0' }).castka, 0));
});

test('rowEditProblem names the field that stops a row from saving', () => {
  const base = { datum: '2025-03-10', castka: '250' };
  const cases = [
    [{}, null],
    [{ datum: '' }, { field: 'datum', problem: 'missing' }],
    [{ datum: '0026-03-10' }, { field: 'datum', problem: 'range' }],
    [{ datum: '2201-01-01' }, { field: 'datum', problem: 'range' }],
    [{ castka: '1 5OO' }, { field: 'castka' }],
    [{ castka: '' }, { field: 'castka' }],
    [{ datum: '0026-03-10', castka: 'x' }, { field: 'datum', problem: 'range' }], // the date first
  ];
  for (const [change, want] of cases) assert.deepEqual(rowEditProblem({ ...base, ...change }), want, JSON.stringify(change));
});

test('rowChanged: only a real change counts; absent stored values count as empty', () => {
  const stored = { datum: '2025-03-10', typ: 'pohyb', ucet: 'mBank', castka: -250, interni: 0, plan: 1, link: 'Lx' };
  const same = { datum: '2025-03-10', ucet: 'mBank', kategorie: '', popis: '', castka: -250, protiucet: '' };
  assert.equal(rowChanged(stored, same), false);
  for (const [k, v] of [['datum', '2025-03-11'], ['ucet', 'Revolut'], ['castka', 250], ['kategorie', 'x'], ['popis', ' '], ['protiucet', 'Spoření']]) {
    assert.equal(rowChanged(stored, { ...same, [k]: v }), true, k);
  }
  // Markers and link survive an edit.
  assert.deepEqual(editedRow(stored, { ...same, castka: -300 }), { ...stored, ...same, castka: -300 });
});

test('series edit: one row or the whole series; other rows keep their dates', () => {
  const ledger = [
    mv('2025-01-10', 'Net', -590, { link: 'Ls' }),
    mv('2025-02-10', 'Net', -590, { link: 'Ls', plan: 1 }),
    mv('2025-02-11', 'Jiné', -5),
    mv('2026-03-10', 'Net', -590, { link: 'Ls' }),
  ];
  const v = { datum: '2025-02-14', ucet: 'Revolut', kategorie: 'Služby', popis: 'Internet', castka: -650, protiucet: '' };

  const one = applySeriesEdit(ledger, 1, v, 'one');
  assert.deepEqual(one[1], { ...ledger[1], ...v });
  assert.equal(one[1].link, 'Ls');
  assert.equal(one[1].plan, 1);
  for (const i of [0, 2, 3]) assert.equal(one[i], ledger[i]);

  const all = applySeriesEdit(ledger, 1, v, 'all');
  assert.deepEqual(all.map((r) => r.datum), ['2025-01-10', '2025-02-14', '2025-02-11', '2026-03-10']);
  for (const i of [0, 1, 3]) {
    assert.deepEqual([all[i].ucet, all[i].kategorie, all[i].popis, all[i].castka, all[i].link], ['Revolut', 'Služby', 'Internet', -650, 'Ls']);
  }
  assert.equal(all[2], ledger[2]);
  assert.equal(ledger[0].castka, -590); // the input is untouched
});

test('a whole-series edit carries only the fields this edit changed; earlier single-month edits stay', () => {
  const jan = mv('2025-01-10', 'Net', -1000, { link: 'Ls' });
  const feb = mv('2025-02-10', 'Net', -1000, { link: 'Ls' });
  const mar = mv('2025-03-10', 'Net', -1000, { link: 'Ls' });
  // March alone was set to 1200 earlier.
  const ledger = applySeriesEdit([jan, feb, mar], 2, readRowEdit({ ...mar, sign: 'out', castka: '1200' }), 'one');
  assert.equal(ledger[2].castka, -1200);
  const fields = (r) => ({ datum: r.datum, ucet: r.ucet, kategorie: r.kategorie, popis: r.popis, castka: r.castka, protiucet: r.protiucet || '' });
  const cases = [
    // what the edit of February changes, what every month then holds (datum, popis, castka)
    ['the date only', { datum: '2025-02-12' },
      [['2025-01-10', 'Net', -1000], ['2025-02-12', 'Net', -1000], ['2025-03-10', 'Net', -1200]]],
    ['the description only', { popis: 'Internet' },
      [['2025-01-10', 'Internet', -1000], ['2025-02-10', 'Internet', -1000], ['2025-03-10', 'Internet', -1200]]],
    ['date and description', { datum: '2025-02-03', popis: 'Internet' },
      [['2025-01-10', 'Internet', -1000], ['2025-02-03', 'Internet', -1000], ['2025-03-10', 'Internet', -1200]]],
    ['the amount', { castka: -900 },
      [['2025-01-10', 'Net', -900], ['2025-02-10', 'Net', -900], ['2025-03-10', 'Net', -900]]],
  ];
  for (const [what, change, want] of cases) {
    const all = applySeriesEdit(ledger, 1, { ...fields(ledger[1]), ...change }, 'all');
    assert.deepEqual(all.map((r) => [r.datum, r.popis, r.castka]), want, what);
    assert.ok(all.every((r) => r.link === 'Ls'), what);
  }
  // A category changed for the whole series reaches every month, and the amounts stay.
  const kat = applySeriesEdit(ledger, 0, { ...fields(ledger[0]), kategorie: 'Služby' }, 'all');
  assert.deepEqual(kat.map((r) => [r.kategorie, r.castka]), [['Služby', -1000], ['Služby', -1000], ['Služby', -1200]]);
});

test('delete: one row, or every row of its series across years', () => {
  const ledger = [
    mv('2025-01-10', 'Net', -590, { link: 'Ls' }),
    mv('2025-02-11', 'Jiné', -5),
    mv('2026-03-10', 'Net', -590, { link: 'Ls' }),
    mv('2025-02-10', 'Net', -590, { link: 'Lt' }),
  ];
  assert.deepEqual(removeRows(ledger, 2, 'one').map((r) => r.datum), ['2025-01-10', '2025-02-11', '2025-02-10']);
  assert.deepEqual(removeRows(ledger, 2, 'all').map((r) => r.datum), ['2025-02-11', '2025-02-10']);
  assert.deepEqual(removeRows(ledger, 1, 'all').map((r) => r.datum), ['2025-01-10', '2026-03-10', '2025-02-10']);
  assert.equal(seriesIndices(ledger, 'Ls').length, 2);
  assert.deepEqual(seriesIndices(ledger, ''), []);
});
