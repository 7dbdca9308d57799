// The cash outlook (daily projection of the cash accounts for twelve months, the minimum per
// account, the lowest point), the working-day calendar and the repeat that runs into the next
// year. The projection is checked against a plain day-by-day balance on small tables and on
// generated ledgers.

import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { cashOutlook, outlookEnd, stepValue, minimumWarnings, accountMinimums, minimumOf } from '../src/model/outlook.js';
import { easterSunday, czechHolidays, isWorkingDay, shiftToWorkingDay, addDaysISO, weekdayISO } from '../src/model/holidays.js';
import { applyRepeatTo, nextMonths, applyRepeat, removeRows, seriesIndices, followingIndices } from '../src/model/series.js';
import * as R from './model-reference.mjs';
import { generateLedger } from '../src/model/generate.js';
import { readConfig, writeConfig } from '../src/documents.js';

const mv = (datum, ucet, castka, more = {}) =>
  ({ datum, typ: 'pohyb', ucet, kategorie: '', popis: '', castka, interni: 0, plan: 0, protiucet: '', link: '', ...more });
const an = (datum, ucet, castka) =>
  ({ datum, typ: 'kotva', ucet, kategorie: '', popis: 'stav účtu', castka, interni: 0, plan: 0, protiucet: '', link: '' });
const cfg = (accounts, extra = {}) => ({ accounts: accounts.map(([name, type]) => ({ name, type })), categories: { expense: [], income: [] }, currency: 'CZK', lang: 'cs', ...extra });

const TODAY = '2026-03-15';
const ACCOUNTS = [['A', 'cash'], ['B', 'cash'], ['L', 'loan'], ['S', 'asset']];

// Every day of the horizon, the plain way: the reference balance of each cash account and their sum.
function dailyReference(ctx, from, to) {
  const cash = R.cashAccounts(ctx);
  const out = [];
  for (let d = from; d <= to; d = addDaysISO(d, 1)) {
    const per = cash.map((a) => R.accountBalance(ctx, a, d));
    out.push({ d, per, sum: per.reduce((s, x) => s + x, 0) });
  }
  return out;
}

function assertAgreesDaily(ctx, o) {
  const ref = dailyReference(ctx, o.from, o.to);
  for (const { d, per, sum } of ref) {
    o.accounts.forEach((a, j) => {
      const v = stepValue(a.steps, d);
      assert.ok(Math.abs(v - per[j]) < 1e-6, `${a.name} on ${d}: ${v} ≠ ${per[j]}`);
    });
    const v = stepValue(o.total, d);
    assert.ok(Math.abs(v - sum) < 1e-6, `sum on ${d}: ${v} ≠ ${sum}`);
  }
  return ref;
}

describe('daily projection of the cash accounts', () => {
  const cases = [
    {
      name: 'anchors on two accounts, a future anchor resets one of them',
      ledger: [an('2026-03-01', 'A', 1000), an('2026-03-10', 'B', 500), mv('2026-03-20', 'A', -300),
        mv('2026-04-02', 'B', 200), an('2026-05-01', 'A', 50), mv('2026-05-01', 'A', -999), mv('2026-06-01', 'A', 25)],
      want: [['2026-03-15', 1500], ['2026-03-20', 1200], ['2026-04-02', 1400], ['2026-05-01', 750], ['2026-06-01', 775]],
    },
    {
      name: 'a loan payment lowers the cash, a movement on the loan itself does not',
      ledger: [an('2026-03-01', 'A', 10000), an('2026-03-01', 'L', -200000),
        mv('2026-04-10', 'A', -5000, { protiucet: 'L' }), mv('2026-04-11', 'L', -700)],
      want: [['2026-03-15', 10000], ['2026-04-10', 5000]],
    },
    {
      name: 'an internal transfer between cash accounts leaves the sum as it is; to an asset it lowers it',
      ledger: [an('2026-03-01', 'A', 3000), an('2026-03-01', 'B', 0),
        mv('2026-03-18', 'A', -1000, { protiucet: 'B' }), mv('2026-03-19', 'A', -500, { protiucet: 'S' })],
      want: [['2026-03-15', 3000], ['2026-03-19', 2500]],
      perAccount: { A: [['2026-03-15', 3000], ['2026-03-18', 2000], ['2026-03-19', 1500]], B: [['2026-03-15', 0], ['2026-03-18', 1000]] },
    },
    {
      name: 'a day with items on two accounts is one step of the sum',
      ledger: [an('2026-03-01', 'A', 100), an('2026-03-01', 'B', 100), mv('2026-03-25', 'A', -40), mv('2026-03-25', 'B', -60), mv('2026-03-25', 'A', 10)],
      want: [['2026-03-15', 200], ['2026-03-25', 110]],
    },
    {
      name: 'items today count, items after the horizon do not',
      ledger: [an('2026-03-01', 'A', 100), mv('2026-03-15', 'A', -30), mv('2027-03-15', 'A', -1), mv('2027-03-16', 'A', -1000)],
      want: [['2026-03-15', 70], ['2027-03-15', 69]],
    },
  ];
  for (const c of cases) {
    test(c.name, () => {
      const ctx = { ledger: c.ledger, config: cfg(ACCOUNTS), today: TODAY };
      const o = cashOutlook(ctx);
      assert.equal(o.from, TODAY);
      assert.equal(o.to, '2027-03-15');
      assert.equal(o.anchored, true);
      assert.deepEqual(o.total.map((s) => [s.datum, s.balance]), c.want);
      for (const [name, steps] of Object.entries(c.perAccount || {})) {
        assert.deepEqual(o.accounts.find((a) => a.name === name).steps.map((s) => [s.datum, s.balance]), steps);
      }
      assertAgreesDaily(ctx, o);
    });
  }

  test('no anchor on a cash account: not anchored, no below-zero day, no minimum warning', () => {
    const ledger = [an('2026-03-01', 'L', -1000), mv('2026-04-01', 'A', -500)];
    const o = cashOutlook({ ledger, config: cfg(ACCOUNTS), today: TODAY });
    assert.equal(o.anchored, false);
    assert.equal(o.firstBelowZero, null);
    assert.deepEqual(minimumWarnings(o), []);
    assert.deepEqual(o.total.map((s) => [s.datum, s.balance]), [['2026-03-15', 0], ['2026-04-01', -500]]);
  });

  test('the lowest point and the first day below zero; a sum of exactly zero is not below', () => {
    const ledger = [an('2026-03-01', 'A', 100), mv('2026-04-01', 'A', -100), mv('2026-05-01', 'A', -0.004),
      mv('2026-06-01', 'A', -50), mv('2026-07-01', 'A', -20), mv('2026-08-01', 'A', 500)];
    const o = cashOutlook({ ledger, config: cfg(ACCOUNTS), today: TODAY });
    assert.deepEqual(o.firstBelowZero, { datum: '2026-06-01', balance: -50.004 });
    assert.equal(o.lowest.datum, '2026-07-01');
    assert.ok(Math.abs(o.lowest.balance - -70.004) < 1e-9);
  });

  test('the items of each day touch a cash account, today included', () => {
    const ledger = [an('2026-03-01', 'A', 100), mv('2026-03-15', 'A', -1, { popis: 'dnes' }), mv('2026-03-14', 'A', -1),
      mv('2026-03-20', 'A', -2, { popis: 'a' }), mv('2026-03-20', 'B', -3, { popis: 'b' }), mv('2026-03-21', 'S', 4)];
    const o = cashOutlook({ ledger, config: cfg(ACCOUNTS), today: TODAY });
    assert.deepEqual([...o.items.keys()], ['2026-03-15', '2026-03-20']);
    assert.deepEqual(o.items.get('2026-03-20').map((r) => r.popis), ['a', 'b']);
  });

  test('horizon end: twelve months later, cut to the month', () => {
    for (const [t, want] of [['2026-03-15', '2027-03-15'], ['2027-02-28', '2028-02-28'], ['2028-02-29', '2029-02-28'], ['2026-12-31', '2027-12-31']]) {
      assert.equal(outlookEnd(t), want);
    }
  });

  test('agrees with the day-by-day balance on every day of the horizon of generated ledgers', () => {
    for (const [rows, variant, today] of [[1500, 1, '2026-03-15'], [2500, 2, '2025-12-31'], [800, 3, '2026-06-30']]) {
      const { ledger, config } = generateLedger({ rows, years: 3, today, variant });
      const ctx = { ledger, config, today };
      const o = cashOutlook(ctx);
      assert.ok(o.anchored);
      assert.ok(o.total.length > 10, 'the generated plan moves the balance');
      const ref = assertAgreesDaily(ctx, o);
      const refLow = Math.min(...ref.map((r) => r.sum));
      assert.ok(Math.abs(o.lowest.balance - refLow) < 1e-6);
      const refNeg = ref.find((r) => r.d > today && Math.round(r.sum * 100) < 0);
      assert.equal(o.firstBelowZero ? o.firstBelowZero.datum : null, refNeg ? refNeg.d : null);
    }
  });
});

describe('minimum per account', () => {
  // A is covered by B in the sum, yet on its own goes to −1220 on the 20th.
  const ledger = [an('2026-03-01', 'A', 500), an('2026-03-01', 'B', 50000), mv('2026-03-20', 'A', -1720),
    mv('2026-03-25', 'A', 3000), mv('2026-04-05', 'B', -45000), mv('2026-05-01', 'B', 1000)];
  const cases = [
    { mins: undefined, want: [['A', '2026-03-20', -1220]] },
    { mins: { A: -2000 }, want: [] },
    { mins: { A: -1220 }, want: [] },
    { mins: { A: -1219.99 }, want: [['A', '2026-03-20', -1220]] },
    { mins: { A: 1000, B: 6000 }, want: [['A', '2026-03-15', 500], ['B', '2026-04-05', 5000]] },
    { mins: { B: 4000, C: 10 }, want: [['A', '2026-03-20', -1220]] },
  ];
  for (const { mins, want } of cases) {
    test(`minimums ${JSON.stringify(mins)}`, () => {
      const config = cfg(ACCOUNTS, mins ? { accountMinimums: mins } : {});
      const o = cashOutlook({ ledger, config, today: TODAY });
      assert.equal(o.firstBelowZero, null, 'the sum never goes below zero');
      assert.deepEqual(minimumWarnings(o).map((w) => [w.name, w.datum, w.balance]), want);
    });
  }

  test('an account without an anchor is not watched', () => {
    const o = cashOutlook({ ledger: [an('2026-03-01', 'A', 10), mv('2026-04-01', 'B', -5)], config: cfg(ACCOUNTS), today: TODAY });
    assert.deepEqual(minimumWarnings(o), []);
  });

  test('stored in its own member, which a read and write keeps; anything but a number is no minimum', () => {
    const text = JSON.stringify({ accounts: [{ name: 'A', type: 'cash' }], accountMinimums: { A: 2500, B: 'x', C: null } });
    const config = readConfig(text);
    assert.deepEqual(accountMinimums(config), { A: 2500 });
    assert.equal(minimumOf(config, 'A'), 2500);
    assert.equal(minimumOf(config, 'B'), 0);
    const again = JSON.parse(writeConfig(config));
    assert.deepEqual(again.accountMinimums, { A: 2500, B: 'x', C: null });
    assert.deepEqual(again.accounts, [{ name: 'A', type: 'cash' }]);
  });
});

describe('working days', () => {
  test('Easter Sunday of known years', () => {
    const known = { 2011: '2011-04-24', 2019: '2019-04-21', 2024: '2024-03-31', 2025: '2025-04-20', 2026: '2026-04-05', 2027: '2027-03-28', 2038: '2038-04-25' };
    for (const [y, d] of Object.entries(known)) assert.equal(easterSunday(Number(y)), d);
  });

  test('public holidays of a year: thirteen, Good Friday and Easter Monday among them', () => {
    const h = czechHolidays(2025);
    assert.equal(h.size, 13);
    for (const d of ['2025-01-01', '2025-04-18', '2025-04-21', '2025-05-01', '2025-05-08', '2025-07-05', '2025-07-06',
      '2025-09-28', '2025-10-28', '2025-11-17', '2025-12-24', '2025-12-25', '2025-12-26']) assert.ok(h.has(d), d);
    assert.ok(czechHolidays(2026).has('2026-04-03') && czechHolidays(2026).has('2026-04-06'));
    assert.ok(!czechHolidays(2015).has('2015-04-03'), 'Good Friday is a holiday from 2016');
  });

  test('weekdays and moving to a working day', () => {
    assert.equal(weekdayISO('2026-12-14'), 0);
    assert.equal(weekdayISO('2026-03-15'), 6);
    const cases = [
      // date, before, after
      ['2026-03-16', '2026-03-16', '2026-03-16'], // a Monday stays
      ['2026-03-14', '2026-03-13', '2026-03-16'], // Saturday
      ['2026-04-03', '2026-04-02', '2026-04-07'], // Good Friday, then the weekend and Easter Monday
      ['2026-12-26', '2026-12-23', '2026-12-28'], // Christmas on a Saturday
      ['2027-01-01', '2026-12-31', '2027-01-04'], // New Year, across the year
      ['2026-05-08', '2026-05-07', '2026-05-11'],
    ];
    for (const [d, before, after] of cases) {
      assert.equal(shiftToWorkingDay(d, 'before'), before, `${d} before`);
      assert.equal(shiftToWorkingDay(d, 'after'), after, `${d} after`);
      assert.equal(shiftToWorkingDay(d, 'none'), d);
      assert.ok(isWorkingDay(before) && isWorkingDay(after));
    }
  });
});

describe('series that run on', () => {
  const rent = (datum, more = {}) => mv(datum, 'A', -18500, { popis: 'Nájem', kategorie: 'Bydlení', ...more });

  test('the next twelve months cross into the next year', () => {
    assert.deepEqual(nextMonths('2026-10-31', 12).map((t) => `${t.year}-${t.month0}`),
      ['2026-10', '2026-11', '2027-0', '2027-1', '2027-2', '2027-3', '2027-4', '2027-5', '2027-6', '2027-7', '2027-8', '2027-9']);
  });

  test('repeat for the next twelve months: one series id, target day cut to the month', () => {
    const ledger = [mv('2026-01-02', 'B', 1), rent('2026-10-31')];
    const r = applyRepeatTo(ledger, 1, nextMonths('2026-10-31', 12), 'Lnew');
    assert.equal(r.added, 12);
    assert.equal(r.adopted, 0);
    const days = seriesIndices(r.ledger, 'Lnew').map((i) => r.ledger[i].datum);
    assert.deepEqual(days, ['2026-10-31', '2026-11-30', '2026-12-31', '2027-01-31', '2027-02-28', '2027-03-31',
      '2027-04-30', '2027-05-31', '2027-06-30', '2027-07-31', '2027-08-31', '2027-09-30', '2027-10-31']);
    assert.equal(ledger.length, 2, 'the ledger passed in is not changed');
    // Again from the source: nothing new, nothing to link.
    const again = applyRepeatTo(r.ledger, 1, nextMonths('2026-10-31', 12), 'Lother');
    assert.deepEqual([again.added, again.adopted], [0, 0]);
  });

  test('no duplicate across the year: a matching row of next year joins, another amount does not', () => {
    const ledger = [rent('2026-11-15', { link: 'L1' }), rent('2027-01-15'), rent('2027-02-15', { castka: -19000 }), rent('2027-03-15', { link: 'L9' })];
    const r = applyRepeatTo(ledger, 0, nextMonths('2026-11-15', 12), 'Lunused');
    assert.equal(r.adopted, 2);
    assert.equal(r.added, 10);
    assert.equal(r.ledger[1].link, 'L1');
    assert.equal(r.ledger[2].link, '', 'a row with another amount stays out');
    assert.equal(r.ledger[3].link, 'L1', 'a row of another series moves into this one');
    assert.equal(seriesIndices(r.ledger, 'L1').filter((i) => r.ledger[i].datum === '2027-02-15').length, 1);
  });

  test('moved off weekends and holidays, before or after; the source keeps its own date', () => {
    // 2026: 3 Jan is a Saturday, 3 May a Sunday, 3 Oct a Saturday; 3 Apr is Good Friday.
    const ledger = [rent('2026-01-03')];
    const months = [0, 3, 4, 9].map((month0) => ({ year: 2026, month0 }));
    const dates = (shift) => seriesIndices(applyRepeatTo(ledger, 0, months, 'L', shift).ledger, 'L')
      .map((i) => applyRepeatTo(ledger, 0, months, 'L', shift).ledger[i].datum);
    assert.deepEqual(dates('none'), ['2026-01-03', '2026-04-03', '2026-05-03', '2026-10-03']);
    assert.deepEqual(dates('before'), ['2026-01-03', '2026-04-02', '2026-04-30', '2026-10-02']);
    assert.deepEqual(dates('after'), ['2026-01-03', '2026-04-07', '2026-05-04', '2026-10-05']);
    // The duplicate rule looks at the moved date.
    const moved = [rent('2026-01-03'), rent('2026-05-04')];
    const r = applyRepeatTo(moved, 0, [{ year: 2026, month0: 4 }], 'L', 'after');
    assert.deepEqual([r.added, r.adopted], [0, 1]);
    // The months of one year, as before, take the same options.
    assert.equal(applyRepeat(ledger, 0, [4], 2026, 'L', 'before').ledger[1].datum, '2026-04-30');
  });

  test('delete this and following: the row and the later rows of its series, in every year', () => {
    const ledger = [rent('2026-11-15', { link: 'L' }), rent('2026-12-15', { link: 'L' }), mv('2026-12-20', 'A', -1),
      rent('2027-01-15', { link: 'L' }), rent('2026-10-15', { link: 'L' }), rent('2027-02-15', { link: 'M' })];
    assert.deepEqual(followingIndices(ledger, 1), [1, 3]);
    const out = removeRows(ledger, 1, 'following');
    assert.deepEqual(out.map((r) => `${r.datum}${r.link}`), ['2026-11-15L', '2026-12-20', '2026-10-15L', '2027-02-15M']);
    assert.equal(removeRows(ledger, 2, 'following').length, 5, 'a one-off row goes alone');
  });
});
