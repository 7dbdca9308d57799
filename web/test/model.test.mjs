// The budget model: the rules as tables of cases (run against the fast model and the literal
// reference alike), the re-anchoring helpers, and the check that the fast model answers exactly
// like the reference on many generated ledgers.

import { test, describe } from 'node:test';
import assert from 'node:assert/strict';

// Day counts are checked across a daylight-saving change of this zone; set before any date code runs.
process.env.TZ = 'Europe/Prague';
const M = await import('../src/model/index.js');
const R = await import('./model-reference.mjs');
const { makeRandom, generateLedger, GENERATED_ACCOUNTS } = await import('../src/model/generate.js');
const { state, touch } = await import('../src/state.js');
const { indexStats } = await import('../src/model/ledger-index.js');

const IMPLS = [['fast', M], ['reference', R]];

let pos = 0;
const mv = (datum, ucet, castka, more = {}) =>
  ({ datum, typ: 'pohyb', ucet, kategorie: '', popis: '', castka, interni: 0, plan: 0, protiucet: '', link: '', _n: pos++, ...more });
const an = (datum, ucet, castka) =>
  ({ datum, typ: 'kotva', ucet, kategorie: '', popis: 'stav účtu', castka, interni: 0, plan: 0, protiucet: '', link: '', _n: pos++ });
const cfg = (...accounts) => ({ accounts: accounts.map(([name, type]) => ({ name, type })), categories: { expense: [], income: [] }, currency: 'CZK', lang: 'cs' });
const ctxOf = (ledger, config, today = '2025-03-15') => ({ ledger, config, today });

const CASH2 = cfg(['A', 'cash'], ['B', 'cash']);
const MIXED = cfg(['A', 'cash'], ['L', 'loan'], ['S', 'asset'], ['B', 'cash']);

describe('balance projection', () => {
  const twoAnchors = [an('2025-03-01', 'A', 1000), mv('2025-03-05', 'A', -200), an('2025-03-10', 'A', 1500)];
  const sameDayMove = [an('2025-03-01', 'A', 1000), mv('2025-03-01', 'A', -50), mv('2025-03-02', 'A', -10)];
  const sameDayAnchors = [an('2025-03-01', 'A', 100), an('2025-03-05', 'A', 500), an('2025-03-05', 'A', 700), an('2025-03-05', 'A', 600), mv('2025-03-06', 'A', 1)];
  const firstOfDay = [an('2025-03-05', 'A', 500), an('2025-03-05', 'A', 700), mv('2025-03-01', 'A', 5)];
  const unanchored = [mv('2025-03-01', 'A', 100), mv('2025-03-15', 'A', 7), mv('2025-03-16', 'A', 20), mv('2025-04-01', 'A', -5)];
  const transfer = [mv('2025-03-20', 'A', -300, { protiucet: 'B' }), an('2025-03-01', 'A', 1000), an('2025-03-01', 'B', 0)];
  const selfTransfer = [an('2025-03-01', 'A', 0), mv('2025-03-02', 'A', 40, { protiucet: 'A' })];
  const counterOnly = [an('2025-03-01', 'A', 0), mv('2025-03-02', 'A', -75, { protiucet: 'X' }), mv('2025-03-20', 'A', 25, { protiucet: 'X' })];
  const loan = [an('2025-03-01', 'A', 10000), an('2025-03-01', 'L', -250000), mv('2025-03-10', 'A', -5000, { protiucet: 'L' }), mv('2025-03-11', 'L', -1000)];
  const unnamed = [an('2025-03-01', '', 100), an('2025-03-01', 'A', 0), mv('2025-03-05', 'A', -30), mv('2025-03-06', '', 5)];
  const otherTyp = [an('2025-03-01', 'A', 10), { ...mv('2025-03-02', 'A', 99), typ: 'Pohyb' }, { ...an('2025-03-03', 'A', 55), typ: 'KOTVA' }];
  const cases = [
    // name, ledger, config, account, date, expected
    ['before the second anchor', twoAnchors, CASH2, 'A', '2025-03-04', 1000],
    ['movement after the first anchor', twoAnchors, CASH2, 'A', '2025-03-05', 800],
    ['second anchor on its day', twoAnchors, CASH2, 'A', '2025-03-10', 1500],
    ['second anchor later on', twoAnchors, CASH2, 'A', '2026-01-01', 1500],
    ['before the earliest anchor: its amount', twoAnchors, CASH2, 'A', '2025-01-01', 1000],
    ['movement on the anchor day never counts', sameDayMove, CASH2, 'A', '2025-03-01', 1000],
    ['… nor later', sameDayMove, CASH2, 'A', '2025-03-02', 990],
    ['same-day anchors: the last entered wins', sameDayAnchors, CASH2, 'A', '2025-03-05', 600],
    ['… and is the base afterwards', sameDayAnchors, CASH2, 'A', '2025-03-06', 601],
    ['before all anchors: the first entered of the earliest day', firstOfDay, CASH2, 'A', '2025-03-01', 500],
    ['no anchor: 0 in the past', unanchored, CASH2, 'A', '2025-03-02', 0],
    ['no anchor: 0 today (a movement of today not included)', unanchored, CASH2, 'A', '2025-03-15', 0],
    ['no anchor: future movements after today', unanchored, CASH2, 'A', '2025-03-16', 20],
    ['no anchor: up to the date', unanchored, CASH2, 'A', '2025-04-30', 15],
    ['transfer lowers the account', transfer, CASH2, 'A', '2025-03-31', 700],
    ['transfer raises the counter-account', transfer, CASH2, 'B', '2025-03-31', 300],
    ['same account on both sides counts once', selfTransfer, CASH2, 'A', '2025-03-05', 40],
    ['counter-only account without anchors: future part', counterOnly, CASH2, 'X', '2025-03-31', -25],
    ['counter-only account: nothing up to today', counterOnly, CASH2, 'X', '2025-03-15', 0],
    ['loan payment lowers cash', loan, MIXED, 'A', '2025-03-31', 5000],
    ['loan payment lowers the debt; own movement adds', loan, MIXED, 'L', '2025-03-31', -246000],
    ['an empty counter-account is no account: the unnamed account keeps its own', unnamed, CASH2, '', '2025-03-31', 105],
    ['other row kinds count nowhere', otherTyp, CASH2, 'A', '2025-03-31', 10],
    ['unknown account', twoAnchors, CASH2, 'nobody', '2025-03-31', 0],
  ];
  for (const [implName, api] of IMPLS) {
    test(implName, () => {
      for (const [name, ledger, config, account, date, expected] of cases) {
        assert.equal(api.accountBalance(ctxOf(ledger, config), account, date), expected, name);
      }
    });
  }
  test('a long history before the base anchor adds no rounding drift', () => {
    // 20,000 fractional movements before the anchor, then 0.1 and 0.2 after it: the balance is
    // 0.1 + 0.2 exactly as the plain sum gives it, not that sum plus the residue of the history.
    const history = Array.from({ length: 20000 }, (_, i) => mv(`2024-${String(1 + (i % 12)).padStart(2, '0')}-10`, 'A', 0.07));
    const l = [...history, an('2025-01-01', 'A', 0), mv('2025-01-02', 'A', 0.1), mv('2025-01-03', 'A', 0.2)];
    for (const [, api] of IMPLS) assert.equal(api.accountBalance(ctxOf(l, CASH2), 'A', '2025-01-31'), 0.1 + 0.2);
  });
  test('kotvy and hasAnchor', () => {
    for (const [, api] of IMPLS) {
      const ctx = ctxOf(sameDayAnchors, CASH2);
      assert.deepEqual(api.kotvy(ctx, 'A').map((r) => r.castka), [100, 500, 700, 600]);
      assert.deepEqual(api.kotvy(ctx, 'B'), []);
      assert.equal(api.hasAnchor(ctx, 'A'), true);
      assert.equal(api.hasAnchor(ctx, 'B'), false);
    }
  });
});

describe('accounts', () => {
  const ledger = [mv('2025-03-01', 'B', 1), mv('2025-03-02', 'Orphan', 1), an('2025-03-02', 'A', 1),
    mv('2025-03-03', 'B', 1, { protiucet: 'CounterOnly' }), { ...mv('2025-03-04', 'Other', 1), typ: 'jiný' }];
  const cases = [
    ['lists and kinds', ledger, cfg(['A', 'cash'], ['L', 'loan'], ['B', 'weird'], ['S', 'asset'], ['N']), {
      cashAccounts: ['A', 'B', 'N'], loanAccounts: ['L'], assetAccounts: ['S'], nonFlowAccounts: ['L', 'S'],
      accountsInLedger: ['B', 'Orphan', 'A', 'Other', 'L', 'S', 'N'],
      flowCapableAccounts: ['B', 'Orphan', 'A', 'Other', 'N'], flowAccounts: ['B', 'Orphan', 'A', 'Other', 'N'],
    }],
    ['empty configuration: the defaults', [], cfg(), {
      cashAccounts: ['Běžný účet', 'Spořicí účet', 'Hotovost'], loanAccounts: ['Úvěr'],
      assetAccounts: [], accountsInLedger: ['Běžný účet', 'Spořicí účet', 'Hotovost', 'Úvěr'],
    }],
    ['no configuration at all: the defaults', [], null, { loanAccounts: ['Úvěr'] }],
    ['only loans and assets: flow falls back to all', [mv('2025-03-01', 'S', 5)], cfg(['L', 'loan'], ['S', 'asset']), {
      flowCapableAccounts: [], flowAccounts: ['S', 'L'],
    }],
  ];
  for (const [implName, api] of IMPLS) {
    test(implName, () => {
      for (const [name, l, config, expected] of cases) {
        for (const [fn, value] of Object.entries(expected)) assert.deepEqual(api[fn](ctxOf(l, config)), value, `${name}: ${fn}`);
      }
      assert.deepEqual(api.accountObjs(ctxOf([], cfg())).map((a) => a.type), ['cash', 'cash', 'cash', 'loan']);
    });
  }
  test('isInternalTransfer', () => {
    const cases = [
      [mv('2025-03-01', 'A', -300), false],
      [mv('2025-03-01', 'A', -300, { protiucet: 'B' }), true],
      [mv('2025-03-01', 'A', -300, { protiucet: 'S' }), true],
      [mv('2025-03-01', 'A', -300, { protiucet: 'Orphan' }), true],
      [mv('2025-03-01', 'A', -5000, { protiucet: 'L' }), false],
      [mv('2025-03-01', 'L', 5000, { protiucet: 'A' }), false],
    ];
    for (const [, api] of IMPLS) {
      for (const [row, expected] of cases) assert.equal(api.isInternalTransfer(ctxOf([], MIXED), row), expected, `${row.ucet}→${row.protiucet}`);
    }
  });
});

describe('totals', () => {
  const ledger = [an('2025-03-01', 'A', 1000), an('2025-03-01', 'L', -500), an('2025-03-01', 'S', 7000),
    mv('2025-03-02', 'Orphan', 40), an('2025-03-01', 'Orphan', 10), mv('2025-03-03', 'A', -100, { protiucet: 'CounterOnly' })];
  for (const [implName, api] of IMPLS) {
    test(implName, () => {
      const ctx = ctxOf(ledger, MIXED);
      // cash + orphan + loan; assets and the counter-only account left out
      assert.equal(api.netWorth(ctx, '2025-03-31'), 900 - 500 + 50);
      assert.equal(api.assetsWorth(ctx, '2025-03-31'), 7000);
      assert.equal(api.accountBalance(ctx, 'CounterOnly', '2025-03-31'), 0);
      assert.equal(api.balancesSum(ctx, ['A', 'Orphan'], '2025-03-31'), 950);
    });
  }
});

describe('summaries', () => {
  const ledger = [
    mv('2025-03-02', 'A', 1000, { kategorie: 'Mzda' }),
    mv('2025-03-03', 'A', -400, { kategorie: 'Jídlo' }),
    mv('2025-03-04', 'A', -300, { protiucet: 'B' }), // internal
    mv('2025-03-05', 'A', -5000, { protiucet: 'L', kategorie: 'Úvěr' }), // loan payment: an expense
    mv('2025-03-06', 'L', -5000), // on the loan: nowhere
    mv('2025-03-07', 'S', -70), // on an asset: nowhere
    mv('2025-03-08', 'A', -60, { protiucet: 'S' }), // to an asset: internal
    mv('2025-03-09', 'A', 0, { kategorie: 'Nula' }), // zero: expense side
    mv('2025-03-10', 'A', -20), // no category
    mv('2025-03-11', 'A', -5, { kategorie: '(bez kategorie)' }),
    mv('2025-03-12', 'A', -3, { kategorie: '(no category)' }),
    mv('2025-03-13', 'A', 50, { kategorie: 'Jídlo' }),
    mv('2026-12-24', 'A', -999, { kategorie: 'Dárky' }), // planned, far ahead
    an('2025-03-02', 'A', 1),
  ];
  for (const [implName, api] of IMPLS) {
    test(implName, () => {
      const ctx = ctxOf(ledger, MIXED);
      assert.deepEqual(api.monthSummary(ctx, 2025, 2), { inc: 1050, exp: -5428, net: -4378 });
      assert.deepEqual(api.monthSummary(ctx, 2026, 11), { inc: 0, exp: -999, net: -999 });
      assert.deepEqual(api.monthSummary(ctx, 2025, 3), { inc: 0, exp: 0, net: 0 });
      const cs = [...api.categorySummary(ctx, 2025, 'cs')];
      assert.deepEqual(cs, [
        ['Mzda', { inc: 1000, exp: 0 }], ['Jídlo', { inc: 50, exp: -400 }], ['Úvěr', { inc: 0, exp: -5000 }],
        ['Nula', { inc: 0, exp: 0 }], ['(bez kategorie)', { inc: 0, exp: -25 }], ['(no category)', { inc: 0, exp: -3 }],
      ]);
      const en = new Map(api.categorySummary(ctx, 2025, 'en'));
      assert.deepEqual(en.get('(no category)'), { inc: 0, exp: -23 });
      assert.deepEqual(en.get('(bez kategorie)'), { inc: 0, exp: -5 });
      assert.deepEqual([...api.catData(ctx, { catPeriod: 'month', viewYear: 2026, viewMonth: 11 }, 'cs')], [['Dárky', { inc: 0, exp: -999 }]]);
      assert.equal(api.catData(ctx, { catPeriod: 'year', viewYear: 2025, viewMonth: 0 }, 'cs').size, 6);
      assert.deepEqual(api.itemsOnDay(ctx, '2025-03-04'), [ledger[2]]);
      assert.deepEqual(api.itemsOnDay(ctx, '2025-03-06'), []);
      assert.deepEqual(api.itemsOnDay(ctx, '2025-03-07'), []);
      assert.deepEqual(api.itemsOnDay(ctx, '2025-03-02'), [ledger[0]]);
    });
  }
  test('upcoming items: after from, up to to, by date then ledger order', () => {
    const l = [mv('2025-03-20', 'A', 1), mv('2025-03-15', 'A', 2), mv('2025-03-16', 'A', 3, { protiucet: 'B' }),
      mv('2025-03-16', 'L', 4), mv('2025-03-31', 'A', 5), mv('2025-04-01', 'A', 6), mv('2025-03-16', 'Orphan', 7)];
    for (const [, api] of IMPLS) {
      const ctx = ctxOf(l, MIXED);
      assert.deepEqual(api.upcomingItems(ctx, '2025-03-15', '2025-03-31').map((r) => r.castka), [3, 7, 1, 5]);
      assert.deepEqual(api.upcomingItems(ctx, '2025-03-31', '2025-03-15'), []);
    }
  });
});

describe('first negative date', () => {
  const Y = 2025;
  const cases = [
    // name, ledger, config, viewYear, expected
    ['anchored at 100, planned −150', [an('2025-03-15', 'A', 60), an('2025-03-15', 'B', 40), mv('2025-06-01', 'B', -150)], CASH2, Y, '2025-06-01'],
    ['last year viewed: nothing', [an('2025-03-15', 'A', 100), mv('2025-06-01', 'A', -150)], CASH2, Y - 1, null],
    ['next year viewed: reaches into it', [an('2025-03-15', 'A', 100), mv('2026-06-01', 'A', -150)], CASH2, Y + 1, '2026-06-01'],
    ['beyond the horizon', [an('2025-03-15', 'A', 100), mv('2026-06-01', 'A', -150)], CASH2, Y, null],
    ['no anchor at all', [mv('2025-06-01', 'A', -150)], CASH2, Y, null],
    ['anchors on loans only', [an('2025-03-01', 'L', -5), mv('2025-06-01', 'A', -150)], MIXED, Y, null],
    ['an anchor on an asset is enough', [an('2025-03-01', 'S', 5), mv('2025-06-01', 'A', -150)], MIXED, Y, '2025-06-01'],
    ['exactly zero is not below', [an('2025-03-15', 'A', 100), mv('2025-06-01', 'A', -100)], CASH2, Y, null],
    ['zero after binary noise is not below', [an('2025-03-15', 'A', 8.04), mv('2025-06-01', 'A', -1.04), mv('2025-06-01', 'A', -7)], CASH2, Y, null],
    ['a cent below is', [an('2025-03-15', 'A', 8.04), mv('2025-06-01', 'A', -1.04), mv('2025-06-01', 'A', -7.01)], CASH2, Y, '2025-06-01'],
    ['a movement of today is no candidate', [an('2025-03-14', 'A', 100), mv('2025-03-15', 'A', -150)], CASH2, Y, null],
    ['orphan accounts are not summed', [an('2025-03-15', 'A', 100), an('2025-03-15', 'O', -1000), mv('2025-06-01', 'O', -1)], CASH2, Y, null],
    ['a loan movement makes no candidate day, but counts later',
      [an('2025-03-15', 'A', 100), mv('2025-05-01', 'L', 150, { protiucet: 'A' }), mv('2025-06-01', 'A', 1)], MIXED, Y, '2025-06-01'],
    ['recovers later: the first day counts', [an('2025-03-15', 'A', 0), mv('2025-04-01', 'A', -1), mv('2025-04-02', 'A', 5)], CASH2, Y, '2025-04-01'],
  ];
  for (const [implName, api] of IMPLS) {
    test(implName, () => {
      for (const [name, l, config, viewYear, expected] of cases) {
        assert.equal(api.firstNegativeDate(ctxOf(l, config), viewYear), expected, name);
      }
    });
  }
});

describe('frequent items and snapshots', () => {
  const ledger = [
    mv('2025-01-05', 'A', -10, { popis: 'Lidl', kategorie: 'Jídlo' }),
    mv('2025-01-06', 'A', -20, { popis: 'Albert' }),
    mv('2025-02-05', 'B', -11, { popis: ' Lidl ', kategorie: 'Nákup' }),
    mv('2025-02-06', 'A', -21, { popis: 'Albert', kategorie: 'X' }),
    mv('2025-02-06', 'B', -22, { popis: 'Albert', kategorie: 'Y' }), // same latest date, later in the ledger: wins
    mv('2025-01-01', 'A', -12, { popis: 'Lidl' }), // older: does not replace
    mv('2025-03-01', 'A', -1, { popis: '   ' }),
    mv('2025-03-01', 'A', -1, { popis: 'lidl' }),
    { ...an('2025-03-01', 'A', 5), popis: 'Lidl' },
  ];
  for (const [implName, api] of IMPLS) {
    test(implName, () => {
      const ctx = ctxOf(ledger, CASH2);
      assert.deepEqual(api.frequentItems(ctx, 6), [
        { popis: 'Lidl', ucet: 'B', kategorie: 'Nákup', castka: -11 },
        { popis: 'Albert', ucet: 'B', kategorie: 'Y', castka: -22 },
        { popis: 'lidl', ucet: 'A', kategorie: '', castka: -1 },
      ]);
      assert.deepEqual(api.frequentItems(ctx, 1).map((f) => f.popis), ['Lidl']);

      const snaps = [an('2025-03-10', 'A', 100), an('2025-03-10', 'B', 50), an('2025-03-01', 'S', 9), an('2025-03-12', 'L', -30),
        mv('2025-03-11', 'A', -10)];
      assert.deepEqual(api.anchorSnapshots(ctxOf(snaps, MIXED)), [
        // the asset alone still gives a snapshot, without assets; earlier anchors hold backwards
        { datum: '2025-03-01', nw: 100 + 50 - 30 },
        { datum: '2025-03-10', nw: 150 - 30 },
        { datum: '2025-03-12', nw: 140 - 30 },
      ]);
      assert.equal(api.lastAnchorDate(ctxOf(snaps, MIXED)), '2025-03-12');
      assert.equal(api.firstAnchorDate(ctxOf(snaps, MIXED)), '2025-03-01');
      assert.equal(api.lastAnchorDate(ctxOf([mv('2025-03-01', 'A', 1)], MIXED)), null);
    });
  }
});

describe('re-anchoring helpers', () => {
  test('daysSinceISO counts calendar days, also across daylight-saving changes', () => {
    // The zone is in force: these local midnights are not a whole number of 24-hour days apart.
    assert.notEqual((new Date(2025, 2, 31) - new Date(2025, 2, 29)) % 86400000, 0);
    const cases = [
      ['2025-03-29', '2025-03-31', 2], ['2025-03-30', '2025-03-31', 1], ['2025-10-25', '2025-10-27', 2],
      ['2025-03-31', '2025-03-31', 0], ['2025-04-01', '2025-03-31', -1], ['2024-02-28', '2024-03-01', 2],
      ['2023-12-31', '2025-01-01', 367], [null, '2025-03-31', Infinity], ['', '2025-03-31', Infinity],
    ];
    for (const [iso, today, expected] of cases) assert.equal(M.daysSinceISO(iso, today), expected, `${iso} → ${today}`);
    // Without a given today the local date is today.
    const now = new Date();
    for (const back of [1, 7, 400]) {
      const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() - back);
      const iso = `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
      assert.equal(M.daysSinceISO(iso), back);
    }
  });
  test('daysWord', () => {
    // The word follows "před" ("before"), which asks for the instrumental: před 1 dnem, před 8 dny.
    const cases = [[0, 'dny', 'days'], [1, 'dnem', 'day'], [2, 'dny', 'days'], [4, 'dny', 'days'], [5, 'dny', 'days'],
      [7, 'dny', 'days'], [-3, 'dny', 'days'], [22, 'dny', 'days'], [-1, 'dnem', 'day']];
    for (const [n, cs, en] of cases) {
      assert.equal(M.daysWord(n, 'cs'), cs, `cs ${n}`);
      assert.equal(M.daysWord(n, 'en'), en, `en ${n}`);
    }
  });
  test('reminder banner decision', () => {
    const today = '2025-03-31';
    const cases = [
      ['empty ledger', [], false, null],
      ['dismissed', [an('2025-01-01', 'A', 1)], true, null],
      ['six days old', [an('2025-03-25', 'A', 1)], false, null],
      ['seven days old', [an('2025-03-24', 'A', 1)], false, { last: '2025-03-24', days: 7 }],
      ['latest of all accounts, loans included', [an('2025-01-01', 'A', 1), an('2025-03-30', 'L', -1)], false, null],
      ['no anchor at all', [mv('2025-03-01', 'A', 1)], false, { last: null, days: Infinity }],
      ['an anchor in the future', [an('2026-01-01', 'A', 1)], false, null],
    ];
    for (const [name, l, dismissed, expected] of cases) {
      assert.deepEqual(M.reanchorBannerState(ctxOf(l, MIXED, today), dismissed), expected, name);
    }
    assert.equal(M.REANCHOR_DAYS, 7);
  });
  test('no-regular-account warning decision', () => {
    const onlyNonFlow = cfg(['L', 'loan'], ['S', 'asset']);
    const cases = [
      ['only loans and assets', [an('2025-03-01', 'L', -1)], onlyNonFlow, true],
      ['empty ledger', [], onlyNonFlow, false],
      ['an orphan account is regular', [mv('2025-03-01', 'O', 1)], onlyNonFlow, false],
      ['a cash account', [an('2025-03-01', 'L', -1)], MIXED, false],
    ];
    for (const [name, l, config, expected] of cases) assert.equal(M.noCashBannerShown(ctxOf(l, config)), expected, name);
  });
});

describe('figures', () => {
  test('sidebar of an empty ledger with the default accounts', () => {
    const f = M.sidebarFigures(ctxOf([], null), { viewYear: 2025, viewMonth: 2 });
    assert.equal(f.regular.length, 3);
    assert.equal(f.loans.length, 1);
    assert.equal(f.assets.length, 0);
    assert.equal(f.unanchored, 4);
    assert.deepEqual([f.netWorth, f.withoutLiab, f.endMonth, f.endYear, f.endYearWithLiab], [0, 0, 0, 0, 0]);
    assert.deepEqual(f.flow, { inc: 0, exp: 0, net: 0 });
    assert.equal(f.hasLoan, true);
    assert.equal(f.firstNegative, null);
    assert.deepEqual(f.upcoming, []);
  });
  test('year totals: nothing before the first anchor', () => {
    const l = [an('2025-03-15', 'A', 100), an('2025-03-15', 'L', -40), an('2025-03-15', 'S', 1000), mv('2025-04-02', 'A', 5)];
    const without = M.yearTotals(ctxOf(l, MIXED), 2025, 'without');
    assert.deepEqual(without.totals, [null, null, null, 100, 105, 105, 105, 105, 105, 105, 105, 105, 105]);
    assert.deepEqual(without.assets.slice(0, 4), [0, 0, 0, 1000]);
    assert.deepEqual(M.yearTotals(ctxOf(l, MIXED), 2025, 'with').totals[12], 65);
    assert.deepEqual(without.dates.slice(0, 3), ['2024-12-31', '2025-01-31', '2025-02-28']);
    assert.ok(M.yearTotals(ctxOf(l, MIXED), 2024, 'with').totals.every((t) => t === null));
  });
});

describe('cache', () => {
  test('a change in place is seen after touch(); today is never cached', () => {
    state.ledger = [an('2025-03-01', 'A', 100)];
    state.config = CASH2;
    touch();
    const ctx = () => M.modelContext(state, '2025-03-15');
    assert.equal(M.accountBalance(ctx(), 'A', '2025-03-31'), 100);
    state.ledger[0] = an('2025-03-01', 'A', 250); // same length, same array
    touch();
    assert.equal(M.accountBalance(ctx(), 'A', '2025-03-31'), 250);
    state.config.accounts[1] = { name: 'B', type: 'loan' };
    touch();
    assert.deepEqual(M.loanAccounts(ctx()), ['B']);
    state.ledger.push(mv('2025-03-20', 'B', 5));
    assert.equal(M.accountBalance(ctx(), 'B', '2025-03-31'), 5, 'a longer ledger is noticed even without touch()');
    assert.equal(M.accountBalance(M.modelContext(state, '2025-03-25'), 'B', '2025-03-31'), 0, 'another today');
  });
});

describe('indexes of different ledgers', () => {
  test('an index stays right after later ledgers bring new dates', () => {
    const first = [an('2031-05-10', 'A', 100), mv('2031-05-20', 'A', -30)];
    const ctx1 = ctxOf(first, CASH2, '2031-05-15');
    assert.equal(M.accountBalance(ctx1, 'A', '2031-05-31'), 70);
    // dates before, between and after those of the first ledger
    const second = [an('2031-05-01', 'A', 1), an('2031-05-15', 'A', 2), mv('2031-05-25', 'A', 3), an('2031-06-01', 'B', 4)];
    assert.equal(M.accountBalance(ctxOf(second, CASH2, '2031-05-15'), 'A', '2031-05-31'), 5);
    for (const [date, expected] of [['2031-05-01', 100], ['2031-05-15', 100], ['2031-05-19', 100], ['2031-05-25', 70], ['2031-06-01', 70]]) {
      assert.equal(M.accountBalance(ctx1, 'A', date), expected, date);
    }
    assert.deepEqual(M.itemsOnDay(ctx1, '2031-05-25'), []);
    assert.deepEqual(M.itemsOnDay(ctx1, '2031-05-20'), [first[1]]);
    assert.deepEqual(M.monthSummary(ctx1, 2031, 5), { inc: 0, exp: 0, net: 0 });
    assert.deepEqual(M.monthSummary(ctx1, 2031, 4), { inc: 0, exp: -30, net: -30 });
    assert.deepEqual(M.anchorSnapshots(ctx1), [{ datum: '2031-05-10', nw: 100 }]);
  });
});

// ---- generated ledgers: the fast model answers like the reference ----

function randomLedger(variant) {
  const random = makeRandom(variant);
  const int = (n) => Math.floor(random() * n);
  const pick = (list) => list[int(list.length)];
  const todays = ['2025-03-30', '2024-12-31', '2025-01-01', '2024-02-29', '2025-10-26'];
  const today = pick(todays);
  const todayN = Date.UTC(+today.slice(0, 4), +today.slice(5, 7) - 1, +today.slice(8, 10));
  const date = () => {
    if (random() < 0.08) return pick(['2019-06-30', '2030-01-01', `${today.slice(0, 4)}-12-31`, `${+today.slice(0, 4) + 1}-01-01`]);
    return new Date(todayN + (int(81) - 40) * 86400000).toISOString().slice(0, 10);
  };
  const names = ['A', 'B', 'C', 'D', 'E', 'Ž'];
  let config;
  const shape = random();
  if (shape < 0.08) config = null;
  else if (shape < 0.14) config = cfg();
  else {
    const accounts = names.filter(() => random() < 0.7).map((n) => [n, pick(['cash', 'cash', 'loan', 'asset', undefined, 'jiný'])]);
    if (random() < 0.1 && accounts.length) accounts.push([accounts[0][0], pick(['loan', 'asset', 'cash'])]); // a name configured twice
    config = cfg(...accounts);
  }
  const whole = random() < 0.5;
  const amount = () => {
    const x = random() < 0.1 ? 0 : (random() - 0.6) * (random() < 0.5 ? 100 : 10000);
    return whole ? Math.round(x) : Math.round(x * 100) / 100;
  };
  const ledgerNames = [...names, 'Běžný účet', 'Úvěr', 'Orphan', ''];
  const ledger = [];
  const n = int(70);
  for (let i = 0; i < n; i++) {
    const kind = random();
    const d = random() < 0.3 && ledger.length ? pick(ledger).datum : date(); // many rows share a date
    if (kind < 0.25) ledger.push(an(d, pick(ledgerNames), amount()));
    else if (kind < 0.28) ledger.push({ ...mv(d, pick(ledgerNames), amount()), typ: pick(['jiný', 'Kotva', '']) });
    else {
      const more = {
        kategorie: pick(['', '', 'Jídlo', 'Mzda', '(bez kategorie)', '(no category)']),
        popis: pick(['', 'Albert', ' Albert', 'Albert ', 'Nájem', '  ', 'albert']),
      };
      const t = random();
      if (t < 0.3) more.protiucet = pick([...ledgerNames, 'CounterOnly']);
      ledger.push(mv(d, pick(ledgerNames), amount(), more));
    }
  }
  return { ledger, config, today, whole };
}

function sameValue(a, b, whole, path) {
  if (typeof a === 'number' && typeof b === 'number') {
    if (whole || Number.isNaN(a)) assert.ok(Object.is(a, b) || a === b, `${path}: ${a} ≠ ${b}`);
    else assert.ok(a === b || Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(a), Math.abs(b)), `${path}: ${a} ≠ ${b}`);
    return;
  }
  if (a instanceof Map || b instanceof Map) {
    assert.ok(a instanceof Map && b instanceof Map, `${path}: map`);
    assert.deepEqual([...a.keys()], [...b.keys()], `${path}: keys`);
    for (const k of a.keys()) sameValue(a.get(k), b.get(k), whole, `${path}[${k}]`);
    return;
  }
  if (a && b && typeof a === 'object') {
    if ('typ' in a || 'typ' in b) return assert.equal(a, b, `${path}: same row`);
    assert.equal(Array.isArray(a), Array.isArray(b), `${path}: shape`);
    const keys = [...new Set([...Object.keys(a), ...Object.keys(b)])];
    for (const k of keys) sameValue(a[k], b[k], whole, `${path}.${k}`);
    return;
  }
  assert.equal(a, b, path);
}

function everyQuery(api, ctx, queryDates, names) {
  const out = {};
  const year = +ctx.today.slice(0, 4);
  for (const fn of ['accountObjs', 'cashAccounts', 'loanAccounts', 'assetAccounts', 'nonFlowAccounts', 'accountsInLedger',
    'flowCapableAccounts', 'flowAccounts', 'anchorSnapshots', 'lastAnchorDate', 'firstAnchorDate']) out[fn] = api[fn](ctx);
  for (const a of names) {
    out[`kotvy ${a}`] = api.kotvy(ctx, a);
    out[`hasAnchor ${a}`] = api.hasAnchor(ctx, a);
    out[`balance ${a}`] = queryDates.map((d) => api.accountBalance(ctx, a, d));
  }
  out.internal = ctx.ledger.map((r) => api.isInternalTransfer(ctx, r));
  out.netWorth = queryDates.map((d) => api.netWorth(ctx, d));
  out.assetsWorth = queryDates.map((d) => api.assetsWorth(ctx, d));
  out.itemsOnDay = queryDates.map((d) => api.itemsOnDay(ctx, d));
  out.upcoming = queryDates.map((d, i) => [api.upcomingItems(ctx, ctx.today, d), api.upcomingItems(ctx, queryDates[(i * 7) % queryDates.length], d)]);
  for (const y of [year - 1, year, year + 1]) {
    out[`firstNegative ${y}`] = api.firstNegativeDate(ctx, y);
    for (let m = 0; m < 12; m++) out[`month ${y}-${m}`] = api.monthSummary(ctx, y, m);
    for (const lang of ['cs', 'en']) {
      out[`cat ${y} ${lang}`] = api.categorySummary(ctx, y, lang);
      out[`catData ${y} ${lang}`] = api.catData(ctx, { catPeriod: 'month', viewYear: y, viewMonth: 2 }, lang);
    }
    out[`side ${y}`] = api.sidebarFigures(ctx, { viewYear: y, viewMonth: +ctx.today.slice(5, 7) - 1 });
    out[`year ${y}`] = [api.yearTotals(ctx, y, 'with'), api.yearTotals(ctx, y, 'without')];
  }
  for (const k of [0, 2, 50]) out[`frequent ${k}`] = api.frequentItems(ctx, k);
  return out;
}

test('fast model equals the reference on generated ledgers', () => {
  let withAnchors = 0;
  let withNegative = 0;
  for (let variant = 1; variant <= 400; variant++) {
    const { ledger, config, today, whole } = randomLedger(variant);
    const ctx = { ledger, config, today };
    const dates = [...new Set([...ledger.map((r) => r.datum), '1999-01-01', '2099-12-31', today,
      `${today.slice(0, 4)}-12-31`, `${today.slice(0, 7)}-01`])].sort();
    const names = [...new Set([...ledger.map((r) => r.ucet), ...ledger.map((r) => r.protiucet).filter(Boolean), 'nobody',
      ...(config ? config.accounts.map((a) => a.name) : [])])];
    const fast = everyQuery(M, ctx, dates, names);
    const ref = everyQuery(R, ctx, dates, names);
    sameValue(fast, ref, whole, `variant ${variant}`);
    if (ref.anchorSnapshots.length) withAnchors++;
    if (Object.keys(ref).some((k) => k.startsWith('firstNegative') && ref[k])) withNegative++;
  }
  // the generated ledgers do exercise the interesting paths
  assert.ok(withAnchors > 300 && withNegative > 50, `${withAnchors} with anchors, ${withNegative} with a negative day`);
});

test('an index derived from the one before after edits answers like the reference', () => {
  // Edits as the page makes them: a row of the array replaced by a new object (an amount, a text,
  // a balance entered again), sometimes one that moves a row or adds one; undo puts an earlier
  // array back. After each, every query answers as the reference does on that ledger.
  const patchedBefore = indexStats.patched;
  for (let variant = 1; variant <= 150; variant++) {
    const { ledger: first, config, today, whole } = randomLedger(variant);
    if (!first.length) continue;
    const random = makeRandom(variant + 1000);
    const int = (n) => Math.floor(random() * n);
    const money = () => (whole ? int(20001) - 10000 : Math.round((random() - 0.5) * 2e6) / 100);
    const ledger = first.slice();
    const saved = [];
    let rev = 0;
    for (let step = 0; step < 12; step++) {
      const i = int(ledger.length);
      const r = ledger[i];
      const what = random();
      if (what < 0.15 && saved.length) {
        // undo: an earlier array in place of this one
        const back = saved.pop();
        ledger.length = 0;
        ledger.push(...back);
      } else {
        saved.push(ledger.slice());
        if (what < 0.6) ledger[i] = { ...r, castka: money() };
        else if (what < 0.7) ledger[i] = { ...r, popis: `${r.popis}x`, kategorie: 'Jídlo' };
        else if (what < 0.8) {
          // several rows at once
          for (let k = 0; k < 3; k++) { const j = int(ledger.length); ledger[j] = { ...ledger[j], castka: money() }; }
        } else if (what < 0.9) ledger[i] = { ...r, datum: today };
        else ledger.push({ ...r, castka: money() });
      }
      rev++;
      const ctx = { ledger, config, today, rev };
      const dates = [...new Set([...ledger.map((x) => x.datum), today])].sort();
      const names = [...new Set([...ledger.map((x) => x.ucet), ...ledger.map((x) => x.protiucet).filter(Boolean)])];
      sameValue(everyQuery(M, ctx, dates, names), everyQuery(R, { ...ctx, ledger: ledger.slice() }, dates, names), whole,
        `variant ${variant} step ${step}`);
    }
  }
  assert.ok(indexStats.patched - patchedBefore > 500, `${indexStats.patched - patchedBefore} indexes derived`);
});

test('fast model equals the reference on a realistic generated ledger', () => {
  const today = '2025-03-30';
  const { ledger, config } = generateLedger({ rows: 1500, years: 3, today, variant: 7 });
  const ctx = { ledger, config, today };
  const dates = ['2023-01-01', '2024-06-30', '2025-03-29', today, '2025-03-31', '2025-12-31', '2026-06-15'];
  sameValue(everyQuery(M, ctx, dates, [...config.accounts.map((a) => a.name), 'nobody']),
    everyQuery(R, ctx, dates, [...config.accounts.map((a) => a.name), 'nobody']), false, 'realistic');
});

describe('ledger generator', () => {
  test('deterministic, the asked size, eight accounts of every kind, anchors up to today', () => {
    const today = '2025-06-15';
    const a = generateLedger({ rows: 3000, years: 10, today, variant: 3 });
    const b = generateLedger({ rows: 3000, years: 10, today, variant: 3 });
    const c = generateLedger({ rows: 3000, years: 10, today, variant: 4 });
    assert.deepEqual(a, b);
    assert.notDeepEqual(a.ledger, c.ledger);
    assert.equal(a.ledger.length, 3000);
    assert.deepEqual(a.config.accounts, GENERATED_ACCOUNTS);
    assert.deepEqual(new Set(a.config.accounts.map((x) => x.type)), new Set(['cash', 'loan', 'asset']));
    const anchors = a.ledger.filter((r) => r.typ === 'kotva');
    assert.ok(anchors.length > 100 && anchors.every((r) => r.datum <= today));
    const years = a.ledger.map((r) => +r.datum.slice(0, 4));
    assert.deepEqual([Math.min(...years), Math.max(...years)], [2017, 2026]);
    assert.ok(a.ledger.every((r) => /^\d{4}-\d{2}-\d{2}$/.test(r.datum) && Number.isFinite(r.castka)));
    assert.ok(a.ledger.some((r) => r.protiucet === 'ČSOB úvěr') && a.ledger.some((r) => r.link));
    // a balance of every account entered today or recently is believable: no account's total is wildly off
    const ctx = { ledger: a.ledger, config: a.config, today };
    assert.ok(M.netWorth(ctx, today) > 0 && M.accountBalance(ctx, 'ČSOB úvěr', today) < 0);
    assert.equal(generateLedger({ rows: 50, years: 2, today, variant: 1 }).ledger.length, 50);
  });
});
