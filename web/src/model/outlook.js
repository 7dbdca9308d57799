// The cash outlook: the projected balance of every cash account, and of their sum, for each day
// from today to twelve months ahead, with the days that matter marked (the first day the sum is
// below zero, the first day an account is below its own minimum, the lowest point).
//
// A balance changes only on the days its account has a movement or an anchor, so each line is a
// list of steps {datum, balance}: the balance from that day until the next step. The steps come
// from the ledger index (one binary search per day that touches an account), never from a balance
// computed for every day of the horizon.
//
//   outlookEnd(todayISO, months = 12)          the last day of the horizon (same day, months later,
//                                              cut to the month's end)
//   cashOutlook(ctx, {minimums, months})       {from, to, anchored, accounts, total, firstBelowZero,
//                                              lowest, items}
//   stepValue(steps, iso)                      the value of a step line on a day
//   belowMinimum(balance, min)                 below the minimum after rounding to cents
//   minimumOf(config, account)                 the account's minimum (0 when none is set)
//   accountMinimums(config)                    the stored minimums {name: amount}, numbers only

import { todayISO, daysInMonth } from '../dates.js';
import { ledgerIndex, rankOf, lowerBound, balanceAt } from './ledger-index.js';
import { belowZero } from './core.js';

const pad2 = (n) => String(n).padStart(2, '0');
const pad4 = (n) => String(n).padStart(4, '0');

export const OUTLOOK_MONTHS = 12;

// The configuration member holding the minimums, {account name: amount}. A member of its own, so
// a build that does not know it keeps it as it stands and the account list stays as it was.
export const MINIMUMS_MEMBER = 'accountMinimums';

export function accountMinimums(config) {
  const m = config && config[MINIMUMS_MEMBER];
  const out = {};
  if (!m || typeof m !== 'object' || Array.isArray(m)) return out;
  for (const [k, v] of Object.entries(m)) if (typeof v === 'number' && Number.isFinite(v)) out[k] = v;
  return out;
}

export function minimumOf(config, account) {
  const v = accountMinimums(config)[account];
  return v === undefined ? 0 : v;
}

export const belowMinimum = (balance, min) => Math.round((balance - min) * 100) < 0;

export function outlookEnd(today, months = OUTLOOK_MONTHS) {
  const y = Number(today.slice(0, 4));
  const m = Number(today.slice(5, 7)) - 1 + months;
  const ty = y + Math.floor(m / 12);
  const tm = ((m % 12) + 12) % 12;
  const d = Math.min(Number(today.slice(8, 10)), daysInMonth(ty, tm));
  return `${pad4(ty)}-${pad2(tm + 1)}-${pad2(d)}`;
}

// The value of a step line on `iso` (the line starts at its first step).
export function stepValue(steps, iso) {
  let lo = 0;
  let hi = steps.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (steps[mid].datum <= iso) lo = mid + 1;
    else hi = mid;
  }
  return lo === 0 ? steps[0].balance : steps[lo - 1].balance;
}

// The ranks (positions in the index's date list) of the days in (pToday, pEnd] on which the
// account has a movement or an anchor, ascending.
function touchedRanks(acc, pToday, pEnd) {
  const out = [];
  if (!acc) return out;
  const add = (ranks) => {
    const lo = lowerBound(ranks, pToday);
    const hi = lowerBound(ranks, pEnd, lo);
    for (let i = lo; i < hi; i++) out.push(ranks[i]);
  };
  add(acc.mRank);
  add(acc.aRank);
  out.sort((a, b) => a - b);
  let w = 0;
  for (let i = 0; i < out.length; i++) if (i === 0 || out[i] !== out[i - 1]) out[w++] = out[i];
  out.length = w;
  return out;
}

// The sidebar and the Year tab ask for the same outlook in one render: the last one is kept,
// for as long as the index (which follows every change of ledger and configuration) and the day
// stay the same. Callers only read it.
let lastOutlook = null;

export function cashOutlook(ctx, { months = OUTLOOK_MONTHS, minimums } = {}) {
  const ix = ledgerIndex(ctx);
  const from = (ctx && ctx.today) || todayISO();
  const config = ctx && ctx.config;
  const reusable = !minimums;
  if (reusable && lastOutlook && lastOutlook.ix === ix && lastOutlook.from === from
      && lastOutlook.months === months && lastOutlook.config === config) return lastOutlook.value;
  const value = computeOutlook(ix, from, months, minimums || accountMinimums(config));
  if (reusable) lastOutlook = { ix, from, months, config, value };
  return value;
}

function computeOutlook(ix, from, months, mins) {
  const to = outlookEnd(from, months);
  const pToday = rankOf(ix, from);
  const pEnd = rankOf(ix, to);

  const accounts = ix.cash.map((name) => {
    const acc = ix.accts.get(name);
    const steps = [{ datum: from, balance: balanceAt(acc, pToday, pToday) }];
    for (const k of touchedRanks(acc, pToday, pEnd)) {
      const balance = balanceAt(acc, k + 1, pToday);
      if (balance !== steps[steps.length - 1].balance) steps.push({ datum: ix.dates[k], balance });
    }
    const min = mins[name] === undefined ? 0 : mins[name];
    const anchored = !!acc && acc.nA > 0;
    // An account whose balance was never entered is only a guess from zero: it is not watched.
    const below = anchored ? steps.find((s) => belowMinimum(s.balance, min)) : undefined;
    return { name, min, anchored, steps, firstBelowMin: below ? { ...below } : null };
  });

  // The sum: at every day on which some account steps, the sum of the accounts' values then.
  const total = [];
  const at = accounts.map(() => 0);
  const days = [...new Set(accounts.flatMap((a) => a.steps.map((s) => s.datum)))].sort();
  for (const d of days) {
    let s = 0;
    for (let j = 0; j < accounts.length; j++) {
      const st = accounts[j].steps;
      while (at[j] + 1 < st.length && st[at[j] + 1].datum <= d) at[j]++;
      s += st[at[j]].balance;
    }
    if (!total.length || total[total.length - 1].balance !== s) total.push({ datum: d, balance: s });
  }
  if (!total.length) total.push({ datum: from, balance: 0 });

  const anchored = accounts.some((a) => a.anchored);
  // As the sidebar's warning: the days after today.
  const neg = anchored ? total.find((s) => s.datum > from && belowZero(s.balance)) : undefined;
  let lowest = total[0];
  for (const s of total) if (s.balance < lowest.balance) lowest = s;

  return {
    from, to, anchored, accounts, total,
    firstBelowZero: neg ? { ...neg } : null,
    lowest: { ...lowest },
    items: dayItems(ix, pToday - (ix.dates[pToday - 1] === from ? 1 : 0), pEnd),
  };
}

// The movements that touch a cash account, by day, for the days of ranks [pFrom, pEnd).
function dayItems(ix, pFrom, pEnd) {
  const cash = new Set(ix.cash);
  const out = new Map();
  const lo = lowerBound(ix.flowRank, pFrom);
  const hi = lowerBound(ix.flowRank, pEnd, lo);
  for (let i = lo; i < hi; i++) {
    const r = ix.ledger[ix.flowIdx[i]];
    if (!cash.has(r.ucet) && !cash.has(r.protiucet)) continue;
    let list = out.get(r.datum);
    if (list === undefined) out.set(r.datum, (list = []));
    list.push(r);
  }
  return out;
}

// The first warning of every account that falls below its minimum within the horizon, in the
// order of the accounts: [{name, datum, balance, min}].
export function minimumWarnings(outlook) {
  return outlook.accounts.filter((a) => a.firstBelowMin)
    .map((a) => ({ name: a.name, datum: a.firstBelowMin.datum, balance: a.firstBelowMin.balance, min: a.min }));
}
