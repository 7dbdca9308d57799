// Accounts, balances and summaries as pure functions of a context {ledger, config, today, rev}.
// Every function answers from the ledger index (ledger-index.js); none changes its arguments and
// every list returned is a fresh array (the rows in it are the ledger's own row objects).

import { todayISO } from '../dates.js';
import { ledgerIndex, accountObjsOf, rankOf, lowerBound, balanceAt, periodRowsOf, countedInSums, MOVEMENT } from './ledger-index.js';

const pad2 = (n) => String(n).padStart(2, '0');

const todayOf = (ctx) => (ctx && ctx.today) || todayISO();

const monthPrefix = (year, month) => `${year}-${pad2(month + 1)}`;
const yearPrefix = (year) => `${year}-`;

export const NO_CATEGORY = { cs: '(bez kategorie)', en: '(no category)' };
export const noCategoryKey = (lang) => (lang === 'en' ? NO_CATEGORY.en : NO_CATEGORY.cs);

// ---- account lists and kinds ----

export function accountObjs(ctx) {
  return accountObjsOf(ctx && ctx.config);
}
export const cashAccounts = (ctx) => ledgerIndex(ctx).cash.slice();
export const loanAccounts = (ctx) => ledgerIndex(ctx).loans.slice();
export const assetAccounts = (ctx) => ledgerIndex(ctx).assets.slice();
export function nonFlowAccounts(ctx) {
  const ix = ledgerIndex(ctx);
  return [...ix.loans, ...ix.assets];
}
export const accountsInLedger = (ctx) => ledgerIndex(ctx).inLedger.slice();
export const flowCapableAccounts = (ctx) => ledgerIndex(ctx).flowCapable.slice();
export function flowAccounts(ctx) {
  const ix = ledgerIndex(ctx);
  return (ix.flowCapable.length ? ix.flowCapable : ix.inLedger).slice();
}

// ---- anchors and balances ----

export function kotvy(ctx, account) {
  const a = ledgerIndex(ctx).accts.get(account);
  return a ? a.aRows.slice() : [];
}

export function hasAnchor(ctx, account) {
  const a = ledgerIndex(ctx).accts.get(account);
  return !!a && a.nA > 0;
}

export function accountBalance(ctx, account, dateISO) {
  const ix = ledgerIndex(ctx);
  return balanceAt(ix.accts.get(account), rankOf(ix, dateISO), rankOf(ix, todayOf(ctx)));
}

export function isInternalTransfer(ctx, r) {
  if (!r.protiucet) return false;
  const loans = ledgerIndex(ctx).loanSet;
  return !loans.has(r.ucet) && !loans.has(r.protiucet);
}

function sumBalances(ix, names, p, todayP) {
  let s = 0;
  for (let i = 0; i < names.length; i++) s += balanceAt(ix.accts.get(names[i]), p, todayP);
  return s;
}

export function netWorth(ctx, dateISO) {
  const ix = ledgerIndex(ctx);
  return sumBalances(ix, ix.netWorthNames, rankOf(ix, dateISO), rankOf(ix, todayOf(ctx)));
}

export function assetsWorth(ctx, dateISO) {
  const ix = ledgerIndex(ctx);
  return sumBalances(ix, ix.assets, rankOf(ix, dateISO), rankOf(ix, todayOf(ctx)));
}

// Sum of the balances of `names` (in the order given) on one date: the sidebar's and the year
// table's totals over their own sets of accounts.
export function balancesSum(ctx, names, dateISO) {
  const ix = ledgerIndex(ctx);
  return sumBalances(ix, names, rankOf(ix, dateISO), rankOf(ix, todayOf(ctx)));
}

// ---- summaries ----

// Rows of the flow that the sums count, for a period prefix; in ledger order.
function periodRows(ix, prefix) {
  if (prefix.length === 7) return periodRowsOf(ix).months.get(prefix) || [];
  if (prefix.length === 5) return periodRowsOf(ix).years.get(prefix) || [];
  // A year outside 1000–9999: no fast key; scan.
  return ix.ledger.filter((r) => countedInSums(ix, r) && String(r.datum).startsWith(prefix));
}

export function monthSummary(ctx, year, month) {
  const ix = ledgerIndex(ctx);
  const prefix = monthPrefix(year, month);
  let inc = 0;
  let exp = 0;
  if (prefix.length === 7) {
    const m = ix.months.ids.get(prefix);
    if (m !== undefined && m < ix.months.inc.length) {
      inc = ix.months.inc[m];
      exp = ix.months.exp[m];
    }
  } else {
    for (const r of periodRows(ix, prefix)) {
      if (r.castka > 0) inc += r.castka;
      else exp += r.castka;
    }
  }
  return { inc, exp, net: inc + exp };
}

function categoryMap(rows, lang) {
  const noCat = noCategoryKey(lang);
  const map = new Map();
  for (const r of rows) {
    const key = r.kategorie ? r.kategorie : noCat;
    let e = map.get(key);
    if (e === undefined) map.set(key, (e = { inc: 0, exp: 0 }));
    if (r.castka > 0) e.inc += r.castka;
    else e.exp += r.castka;
  }
  return map;
}

export function categorySummary(ctx, year, lang = 'cs') {
  const ix = ledgerIndex(ctx);
  return categoryMap(periodRows(ix, yearPrefix(year)), lang);
}

export function catData(ctx, view, lang = 'cs') {
  const ix = ledgerIndex(ctx);
  const prefix = view.catPeriod === 'month' ? monthPrefix(view.viewYear, view.viewMonth) : yearPrefix(view.viewYear);
  return categoryMap(periodRows(ix, prefix), lang);
}

// The flow movements at positions lo..hi−1 of the date order.
function rowsAt(ix, lo, hi) {
  const out = new Array(Math.max(0, hi - lo));
  for (let i = lo; i < hi; i++) out[i - lo] = ix.ledger[ix.flowIdx[i]];
  return out;
}

export function itemsOnDay(ctx, dateISO) {
  const ix = ledgerIndex(ctx);
  const p = rankOf(ix, dateISO);
  if (p === 0 || ix.dates[p - 1] !== dateISO) return [];
  const lo = lowerBound(ix.flowRank, p - 1);
  return rowsAt(ix, lo, lowerBound(ix.flowRank, p, lo));
}

export function upcomingItems(ctx, fromISO, toISO) {
  const ix = ledgerIndex(ctx);
  const pFrom = rankOf(ix, fromISO);
  const pTo = rankOf(ix, toISO);
  if (pTo <= pFrom) return [];
  const lo = lowerBound(ix.flowRank, pFrom);
  const hi = lowerBound(ix.flowRank, pTo, lo);
  return rowsAt(ix, lo, hi);
}

// Below zero means below zero after rounding to cents: a plan that ends at exactly 0 may come out
// as −1e−15 in binary arithmetic and must not raise the warning.
export const belowZero = (sum) => Math.round(sum * 100) < 0;

export function firstNegativeDate(ctx, viewYear) {
  const ix = ledgerIndex(ctx);
  if (!ix.anchorOutsideLoans) return null;
  const today = todayOf(ctx);
  const horizon = `${viewYear}-12-31`;
  if (!(horizon > today)) return null;
  const pToday = rankOf(ix, today);
  const pEnd = rankOf(ix, horizon);
  const lo = lowerBound(ix.flowRank, pToday);
  const hi = lowerBound(ix.flowRank, pEnd, lo);
  const cash = ix.cash.map((n) => ix.accts.get(n));
  let prev = -1;
  for (let i = lo; i < hi; i++) {
    const k = ix.flowRank[i];
    if (k === prev) continue;
    prev = k;
    let s = 0;
    for (let j = 0; j < cash.length; j++) s += balanceAt(cash[j], k + 1, pToday);
    if (belowZero(s)) return ix.dates[k];
  }
  return null;
}

export function frequentItems(ctx, n) {
  const ix = ledgerIndex(ctx);
  if (ix.frequent === null) ix.frequent = buildFrequent(ix.ledger);
  return ix.frequent.slice(0, Math.max(0, n)).map(({ key, row }) => ({
    popis: key, ucet: row.ucet, kategorie: row.kategorie, castka: row.castka,
  }));
}

function buildFrequent(ledger) {
  const byKey = new Map();
  for (const r of ledger) {
    if (r.typ !== MOVEMENT) continue;
    const key = String(r.popis ?? '').trim();
    if (!key) continue;
    const e = byKey.get(key);
    if (e === undefined) byKey.set(key, { key, count: 1, row: r });
    else {
      e.count++;
      if (r.datum >= e.row.datum) e.row = r;
    }
  }
  return [...byKey.values()].sort((a, b) => b.count - a.count);
}

export function anchorSnapshots(ctx) {
  const ix = ledgerIndex(ctx);
  const todayP = rankOf(ix, todayOf(ctx));
  return ix.anchorRanks.map((k) => ({ datum: ix.dates[k], nw: sumBalances(ix, ix.netWorthNames, k + 1, todayP) }));
}

export function lastAnchorDate(ctx) {
  const ix = ledgerIndex(ctx);
  const n = ix.anchorRanks.length;
  return n ? ix.dates[ix.anchorRanks[n - 1]] : null;
}

export function firstAnchorDate(ctx) {
  const ix = ledgerIndex(ctx);
  return ix.anchorRanks.length ? ix.dates[ix.anchorRanks[0]] : null;
}
