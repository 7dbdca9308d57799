// The ledger index: everything the model's queries need, built in one pass per change of the
// ledger or the configuration, so that a balance on any date costs a few binary searches
// instead of two scans of the whole ledger.
//
// Dates are not parsed. The distinct dates of all movements and anchors are sorted once as text;
// a row's date is then its rank in that list, and a query date D becomes "the number of distinct
// dates ≤ D", which turns every "on or before D" / "strictly after the anchor" test into an
// integer comparison. Per account the index keeps its anchors and the movements that touch it
// (own side +castka, counter side −castka), both ordered by date and, within a date, by ledger
// position, with running sums over the movements.
//
// Running sums are kept as double-double pairs (sum + rounding error), so the sum of any slice is
// the exact sum of its amounts rounded once: no drift from the thousands of rows before the slice.
// The literal algorithm adds the same amounts one by one in ledger order; both agree to far below a
// cent, and exactly whenever the amounts are whole numbers.

import { DEFAULT_ACCOUNTS } from '../documents.js';

export const MOVEMENT = 'pohyb';
export const ANCHOR = 'kotva';

const EMPTY_LEDGER = Object.freeze([]);
const cache = new WeakMap();

// The configured entries in force: the configured list, or fresh copies of the defaults.
export function accountObjsOf(config) {
  const list = config && config.accounts;
  if (Array.isArray(list) && list.length > 0) return list;
  return DEFAULT_ACCOUNTS.map((a) => ({ name: a.name, type: a.type }));
}

// The index for a context {ledger, config, rev}. Cached per ledger array (WeakMap, so a dropped
// ledger takes its index with it) and made again when the configuration object, its account list,
// the revision number or the ledger's length differ from the cached build. Callers that change
// the ledger array in place must pass a new `rev` (the page's touch() does exactly that); tests
// that build fresh arrays need no `rev` at all. Rows themselves are never changed in place: a
// changed row is a new object in the array.
//
// Made again, the index is derived from the last one made when the ledger differs from that one's
// rows only in a few rows whose amounts or texts changed, keeping their date, kind and accounts
// (an amount typed in the list, a balance entered again the same day, the undo of either): the
// touched accounts' sums are worked out again from the changed movement on, the month's income
// and expense from its own rows. Anything else is a full build.
export function ledgerIndex(ctx) {
  const ledger = (ctx && ctx.ledger) || EMPTY_LEDGER;
  const config = (ctx && ctx.config) || null;
  const accounts = config ? config.accounts : undefined;
  const accountsLength = Array.isArray(accounts) ? accounts.length : -1;
  const rev = ctx ? ctx.rev : undefined;
  const hit = cache.get(ledger);
  if (hit && hit.config === config && hit.accounts === accounts && hit.accountsLength === accountsLength &&
      hit.rev === rev && hit.length === ledger.length) {
    return hit.index;
  }
  // Account types may change in place too: the derived index needs the same list.
  const kinds = accountObjsOf(config).map((a) => `${a.name}\u0000${a.type}`).join('\u0001');
  let index = last && last.config === config && last.kinds === kinds
    ? patchedIndex(last.index, last.rows, ledger)
    : null;
  if (index) indexStats.patched++;
  else {
    index = buildIndex(ledger, config);
    indexStats.built++;
  }
  cache.set(ledger, { config, accounts, accountsLength, rev, length: ledger.length, index });
  last = { index, rows: ledger.slice(), config, kinds };
  return index;
}

// The index made last, with a copy of the rows it was made from.
let last = null;
// How many indexes were built whole and how many derived from the one before (for tests).
export const indexStats = { built: 0, patched: 0 };

// Rows that may differ from the last index's rows for it to be derived rather than built.
const PATCHED_ROWS = 8;
const amountOf = new Float64Array(1);
// An amount as the index holds it (as a build stores it into its Float64Array).
function amount(r) {
  amountOf[0] = r.castka;
  return amountOf[0];
}

// The index of `ledger` from `prev`, the index of `rows`; null when it must be built.
function patchedIndex(prev, rows, ledger) {
  const changed = changedRows(rows, ledger, PATCHED_ROWS);
  if (!changed) return null;
  for (const i of changed) {
    const after = ledger[i];
    const before = rows[i];
    if (!after || after.typ !== before.typ || after.datum !== before.datum ||
        after.ucet !== before.ucet || after.protiucet !== before.protiucet) return null;
  }
  const accts = new Map(prev.accts);
  const copied = new Map(); // account name → { acc, from }: its copy, and the first movement changed
  const own = (name) => {
    let c = copied.get(name);
    if (c === undefined) {
      const o = prev.accts.get(name);
      const acc = { ...o, aAmt: o.aAmt.slice(), aRows: o.aRows.slice(), mAmt: o.mAmt.slice() };
      c = { acc, from: acc.mAmt.length };
      copied.set(name, c);
      accts.set(name, acc);
    }
    return c;
  };
  const months = new Set();
  for (const i of changed) {
    const after = ledger[i];
    if (after.typ !== MOVEMENT && after.typ !== ANCHOR) continue;
    const k = rankOf(prev, after.datum) - 1;
    const c = amount(after);
    if (after.typ === ANCHOR) {
      const { acc } = own(after.ucet);
      const j = findIn(acc.aRank, k, (x) => acc.aRow[x] === i);
      if (j < 0) return null;
      acc.aAmt[j] = c;
      acc.aRows[j] = after;
      continue;
    }
    const sides = [[after.ucet, c]];
    if (after.protiucet && after.protiucet !== after.ucet) sides.push([after.protiucet, -c]);
    for (const [name, value] of sides) {
      const o = own(name);
      const j = findIn(o.acc.mRank, k, (x) => o.acc.mRow[x] === i);
      if (j < 0) return null;
      o.acc.mAmt[j] = value;
      o.from = Math.min(o.from, j);
    }
    if (countedInSums(prev, after)) months.add(String(after.datum).slice(0, 7));
  }
  for (const { acc, from } of copied.values()) if (from < acc.mAmt.length) runningSums(acc, from);
  let sums = prev.months;
  if (months.size) {
    sums = { ids: prev.months.ids, inc: prev.months.inc.slice(), exp: prev.months.exp.slice() };
    for (const mk of months) monthSums(prev, ledger, mk, sums);
  }
  return { ...prev, ledger, accts, months: sums, periods: null, frequent: null };
}

// The positions at which `ledger` holds other row objects than `rows`, an array of the same
// length; null when the lengths differ or more than `most` rows do.
export function changedRows(rows, ledger, most) {
  if (rows.length !== ledger.length) return null;
  const out = [];
  for (let i = 0; i < ledger.length; i++) {
    if (ledger[i] === rows[i]) continue;
    if (out.length === most) return null;
    out.push(i);
  }
  return out;
}

// The position in `ranks` (ascending) of rank k at which `is` holds; −1 when none does.
function findIn(ranks, k, is) {
  for (let j = lowerBound(ranks, k); j < ranks.length && ranks[j] === k; j++) if (is(j)) return j;
  return -1;
}

// Income and expense of month `mk` ("YYYY-MM") added again in ledger order, as a build adds them.
function monthSums(ix, ledger, mk, sums) {
  const id = sums.ids.get(mk);
  if (id === undefined || id >= sums.inc.length) return;
  const lo = lowerBound(ix.flowRank, rankOf(ix, mk));
  const hi = lowerBound(ix.flowRank, rankOf(ix, `${mk}\uffff`), lo);
  const idx = [];
  for (let f = lo; f < hi; f++) {
    const r = ledger[ix.flowIdx[f]];
    if (String(r.datum).slice(0, 7) === mk && countedInSums(ix, r)) idx.push(ix.flowIdx[f]);
  }
  idx.sort((a, b) => a - b);
  let inc = 0;
  let exp = 0;
  for (const i of idx) {
    const c = amount(ledger[i]);
    if (c > 0) inc += c;
    else exp += c;
  }
  sums.inc[id] = inc;
  sums.exp[id] = exp;
}

// Scratch space for one build, reused between builds (a build runs start to end synchronously).
let scratch = { size: 0 };
function scratchFor(n) {
  if (scratch.size < n) {
    const size = Math.max(n, scratch.size * 2, 1024);
    scratch = {
      size,
      rowDate: new Int32Array(size), // date id in the date dictionary
      rowAcct: new Int32Array(size), // account id of ucet
      rowCtr: new Int32Array(size), // account id of protiucet, −1 when none or the same account
      rowKind: new Uint8Array(size), // bits below; 0 for rows of any other typ
      rowAmt: new Float64Array(size),
      rowRank: new Int32Array(size),
      order: new Int32Array(size), // rows by (date, ledger position)
    };
  }
  return scratch;
}

const IS_MOVEMENT = 1;
const IS_ANCHOR = 2;
const IS_FLOW = 4; // a movement on an account that is neither loan nor asset
const IS_SUMMED = 8; // … and not an internal transfer: counted in income and expense

// Every date text met so far, with its month, and all of them in text order. Kept between builds:
// an edit adds a date or two, so the sorting and month keys are redone only when a new date turns
// up. An index may rank its rows against more dates than its ledger holds; "the number of dates
// ≤ D" works over any such superset. A build that adds dates makes new arrays, never changing those
// that older indexes hold.
const dict = {
  ids: new Map(), // date text → id
  texts: [],
  monthOf: [], // date id → month id
  monthIds: new Map(), // "YYYY-MM" → month id
  sorted: [], // texts in text order (snapshot)
  rankOfId: new Int32Array(0), // date id → position in sorted (snapshot)
};

function addDate(d) {
  const id = dict.texts.length;
  dict.ids.set(d, id);
  dict.texts.push(d);
  const mk = String(d).slice(0, 7);
  let mid = dict.monthIds.get(mk);
  if (mid === undefined) dict.monthIds.set(mk, (mid = dict.monthIds.size));
  dict.monthOf.push(mid);
  return id;
}

function sortDates() {
  if (dict.sorted.length === dict.texts.length) return;
  const sorted = dict.texts.slice().sort(); // default order: UTF-16 code units, as < compares text
  const rankOfId = new Int32Array(sorted.length);
  for (let k = 0; k < sorted.length; k++) rankOfId[dict.ids.get(sorted[k])] = k;
  dict.sorted = sorted;
  dict.rankOfId = rankOfId;
}

export function buildIndex(ledger, config) {
  const objs = accountObjsOf(config);
  const cash = [];
  const loans = [];
  const assets = [];
  for (const a of objs) {
    if (a.type === 'loan') loans.push(a.name);
    else if (a.type === 'asset') assets.push(a.name);
    else cash.push(a.name);
  }
  const loanSet = new Set(loans);
  const assetSet = new Set(assets);
  const nonFlowSet = new Set([...loans, ...assets]);

  const n = ledger.length;
  const { rowDate, rowAcct, rowCtr, rowKind, rowAmt, rowRank, order } = scratchFor(n);

  // Accounts get ids in order of first appearance as `ucet` (which is also the order of
  // accountsInLedger), counter-only accounts after them as they turn up.
  const ids = new Map();
  const names = [];
  const isLoan = [];
  const isNonFlow = [];
  const listed = []; // account id → already in inLedger
  const idOf = (name) => {
    let id = ids.get(name);
    if (id === undefined) {
      id = names.length;
      ids.set(name, id);
      names.push(name);
      isLoan.push(loanSet.has(name));
      isNonFlow.push(nonFlowSet.has(name));
      listed.push(false);
    }
    return id;
  };
  const inLedger = [];

  // Pass 1, in ledger order: compact copies of the fields the queries read, so that the passes
  // below do not chase row objects around memory.
  let relevant = 0;
  // Neighbouring rows mostly share their date and account: look those up only when they change.
  let lastU = null;
  let lastA = -1;
  let lastD = null;
  let lastDi = -1;
  const dateIds = dict.ids;
  for (let i = 0; i < n; i++) {
    const r = ledger[i];
    const u = r.ucet;
    let a = lastA;
    if (u !== lastU || lastA < 0) {
      a = ids.get(u);
      if (a === undefined) a = idOf(u);
      lastU = u;
      lastA = a;
    }
    if (!listed[a]) {
      listed[a] = true;
      inLedger.push(u);
    }
    const typ = r.typ;
    let kind = typ === MOVEMENT ? IS_MOVEMENT : typ === ANCHOR ? IS_ANCHOR : 0;
    if (kind === 0) {
      rowKind[i] = 0;
      continue;
    }
    relevant++;
    rowAcct[i] = a;
    rowAmt[i] = r.castka;
    const d = r.datum;
    let di = lastDi;
    if (d !== lastD || lastDi < 0) {
      di = dateIds.get(d);
      if (di === undefined) di = addDate(d);
      lastD = d;
      lastDi = di;
    }
    rowDate[i] = di;
    if (kind === IS_MOVEMENT) {
      const pu = r.protiucet;
      rowCtr[i] = pu && pu !== u ? idOf(pu) : -1;
      if (!isNonFlow[a]) {
        kind |= IS_FLOW;
        if (!(pu && !isLoan[a] && !loanSet.has(pu))) kind |= IS_SUMMED;
      }
    }
    rowKind[i] = kind;
  }
  for (const { name } of objs) {
    const a = idOf(name);
    if (!listed[a]) {
      listed[a] = true;
      inLedger.push(name);
    }
  }

  // Income and expense per month, added in ledger order.
  const monthInc = new Float64Array(dict.monthIds.size);
  const monthExp = new Float64Array(dict.monthIds.size);
  const monthOf = dict.monthOf;
  for (let i = 0; i < n; i++) {
    if ((rowKind[i] & IS_SUMMED) === 0) continue;
    const m = monthOf[rowDate[i]];
    const c = rowAmt[i];
    if (c > 0) monthInc[m] += c;
    else monthExp[m] += c;
  }

  // A row's rank is its date's position in text order. Counting sort of the rows by rank keeps
  // ledger order within a date.
  sortDates();
  const dates = dict.sorted;
  const rankOfId = dict.rankOfId;
  const nd = dates.length;
  const start = new Int32Array(nd + 1);
  const na = names.length;
  const anchorCount = new Int32Array(na);
  const moveCount = new Int32Array(na);
  let flowCount = 0;
  for (let i = 0; i < n; i++) {
    const kind = rowKind[i];
    if (kind === 0) continue;
    const k = rankOfId[rowDate[i]];
    rowRank[i] = k;
    start[k + 1]++;
    const a = rowAcct[i];
    if (kind === IS_ANCHOR) {
      anchorCount[a]++;
    } else {
      moveCount[a]++;
      if (rowCtr[i] >= 0) moveCount[rowCtr[i]]++;
      if (kind & IS_FLOW) flowCount++;
    }
  }
  for (let k = 0; k < nd; k++) start[k + 1] += start[k];
  for (let i = 0; i < n; i++) {
    if (rowKind[i] !== 0) order[start[rowRank[i]]++] = i;
  }

  // Pass 2, in date order: per account its anchors and the movements that touch it.
  const accts = new Map();
  const list = new Array(na);
  for (let a = 0; a < na; a++) {
    const acc = {
      aRank: new Int32Array(anchorCount[a]), aAmt: new Float64Array(anchorCount[a]), aRows: new Array(anchorCount[a]),
      aRow: new Int32Array(anchorCount[a]), // the ledger position of each anchor
      nA: anchorCount[a], mRank: new Int32Array(moveCount[a]), mAmt: new Float64Array(moveCount[a]),
      mRow: new Int32Array(moveCount[a]), // the ledger position of each movement
      ps: null, pe: null, fillA: 0, fillM: 0,
    };
    list[a] = acc;
    accts.set(names[a], acc);
  }
  const flowRank = new Int32Array(flowCount);
  const flowIdx = new Int32Array(flowCount);
  let f = 0;
  const anchorRanks = [];
  let anchorOutsideLoans = false;
  for (let j = 0; j < relevant; j++) {
    const i = order[j];
    const k = rowRank[i];
    const acc = list[rowAcct[i]];
    if (rowKind[i] === IS_ANCHOR) {
      acc.aRank[acc.fillA] = k;
      acc.aAmt[acc.fillA] = rowAmt[i];
      acc.aRow[acc.fillA] = i;
      acc.aRows[acc.fillA++] = ledger[i];
      if (anchorRanks.length === 0 || anchorRanks[anchorRanks.length - 1] !== k) anchorRanks.push(k);
      if (!isLoan[rowAcct[i]]) anchorOutsideLoans = true;
      continue;
    }
    const c = rowAmt[i];
    acc.mRank[acc.fillM] = k;
    acc.mRow[acc.fillM] = i;
    acc.mAmt[acc.fillM++] = c;
    const ci = rowCtr[i];
    if (ci >= 0) {
      const ctr = list[ci];
      ctr.mRank[ctr.fillM] = k;
      ctr.mRow[ctr.fillM] = i;
      ctr.mAmt[ctr.fillM++] = -c;
    }
    if (rowKind[i] & IS_FLOW) {
      flowRank[f] = k;
      flowIdx[f++] = i;
    }
  }
  for (const acc of list) runningSums(acc);

  return {
    cash, loans, assets, loanSet, nonFlowSet,
    inLedger,
    flowCapable: inLedger.filter((x) => !nonFlowSet.has(x)),
    netWorthNames: inLedger.filter((x) => !assetSet.has(x)),
    ledger, dates, accts,
    months: { ids: dict.monthIds, inc: monthInc, exp: monthExp },
    periods: null, // rows of the sums by month and year, built on first use
    flowRank, flowIdx,
    anchorRanks, anchorOutsideLoans,
    frequent: null, // built on first use
  };
}

// The running sums of an account's movements; from movement `from` on, when the sums before it
// stand (in copies of the arrays, as an index once made is never changed).
function runningSums(a, from = 0) {
  const m = a.mAmt.length;
  const ps = from > 0 ? a.ps.slice() : new Float64Array(m + 1);
  const pe = from > 0 ? a.pe.slice() : new Float64Array(m + 1);
  let s = ps[from];
  let e = pe[from];
  for (let i = from; i < m; i++) {
    const x = a.mAmt[i];
    const t = s + x;
    const bb = t - s;
    e += (s - (t - bb)) + (x - bb); // exact rounding error of s + x
    s = t;
    ps[i + 1] = s;
    pe[i + 1] = e;
  }
  a.ps = ps;
  a.pe = pe;
}

// Whether the flow sums count a row: a movement on an account that is neither loan nor asset, and
// not an internal transfer.
export function countedInSums(index, r) {
  const { nonFlowSet, loanSet } = index;
  return r.typ === MOVEMENT && !nonFlowSet.has(r.ucet) &&
    !(r.protiucet && !loanSet.has(r.ucet) && !loanSet.has(r.protiucet));
}

// The rows that the flow sums count (movements on flow accounts, internal transfers left out),
// in ledger order, by month prefix "YYYY-MM" and by year prefix "YYYY-".
export function periodRowsOf(index) {
  if (index.periods === null) {
    const months = new Map();
    const years = new Map();
    for (const r of index.ledger) {
      if (!countedInSums(index, r)) continue;
      const d = String(r.datum);
      const mk = d.slice(0, 7);
      const yk = d.slice(0, 5);
      let m = months.get(mk);
      if (m === undefined) months.set(mk, (m = []));
      m.push(r);
      let y = years.get(yk);
      if (y === undefined) years.set(yk, (y = []));
      y.push(r);
    }
    index.periods = { months, years };
  }
  return index.periods;
}

// Number of distinct ledger dates that are ≤ iso (text order).
export function rankOf(index, iso) {
  const dates = index.dates;
  let lo = 0;
  let hi = dates.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (dates[mid] <= iso) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// First position in the ascending array whose value is ≥ x.
export function lowerBound(arr, x, lo = 0, hi = arr.length) {
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (arr[mid] < x) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

// The balance of an indexed account at the end of the last date of rank < p. `todayP` is the
// rank count of today, the base date of an account without anchors.
//   base anchor: the last anchor dated ≤ the date (stable order, so the last entered of its day),
//   else the first anchor; without anchors, 0 as of today.
//   then every movement strictly after the base date and on or before the date.
export function balanceAt(a, p, todayP) {
  if (a === undefined) return 0;
  let base = 0;
  let from;
  if (a.nA === 0) {
    from = todayP;
  } else {
    let j = lowerBound(a.aRank, p) - 1;
    if (j < 0) j = 0;
    base = a.aAmt[j];
    from = a.aRank[j] + 1;
  }
  if (from >= p) return base;
  const lo = lowerBound(a.mRank, from);
  const hi = lowerBound(a.mRank, p, lo);
  if (hi <= lo) return base;
  if (hi - lo === 1) return base + a.mAmt[lo];
  // base + (ps[hi] − ps[lo]) + (pe[hi] − pe[lo]), keeping the rounding errors of each step.
  const x = a.ps[hi];
  const y = -a.ps[lo];
  const d = x + y;
  const db = d - x;
  const derr = (x - (d - db)) + (y - db);
  const t = base + d;
  const tb = t - base;
  const terr = (base - (t - tb)) + (d - tb);
  return t + (terr + derr + (a.pe[hi] - a.pe[lo]));
}
