// The budget model written the plain way: every query scans the whole ledger, exactly as the rules
// read. Slow on purpose; the fast model in web/src/model must give the same answers. Same
// signatures as web/src/model/index.js.

import { DEFAULT_ACCOUNTS } from '../src/documents.js';
import { todayISO } from '../src/dates.js';
import { makeFigures } from '../src/model/figures.js';

const ledgerOf = (ctx) => ctx.ledger || [];
const todayOf = (ctx) => ctx.today || todayISO();
const pad2 = (n) => String(n).padStart(2, '0');

export function accountObjs(ctx) {
  const list = ctx.config && ctx.config.accounts;
  return Array.isArray(list) && list.length > 0 ? list : DEFAULT_ACCOUNTS.map((a) => ({ ...a }));
}
export const cashAccounts = (ctx) => accountObjs(ctx).filter((a) => a.type !== 'loan' && a.type !== 'asset').map((a) => a.name);
export const loanAccounts = (ctx) => accountObjs(ctx).filter((a) => a.type === 'loan').map((a) => a.name);
export const assetAccounts = (ctx) => accountObjs(ctx).filter((a) => a.type === 'asset').map((a) => a.name);
export const nonFlowAccounts = (ctx) => [...loanAccounts(ctx), ...assetAccounts(ctx)];

export function accountsInLedger(ctx) {
  const out = [];
  for (const r of ledgerOf(ctx)) if (!out.includes(r.ucet)) out.push(r.ucet);
  for (const a of accountObjs(ctx)) if (!out.includes(a.name)) out.push(a.name);
  return out;
}
export function flowCapableAccounts(ctx) {
  const nf = nonFlowAccounts(ctx);
  return accountsInLedger(ctx).filter((a) => !nf.includes(a));
}
export function flowAccounts(ctx) {
  const f = flowCapableAccounts(ctx);
  return f.length ? f : accountsInLedger(ctx);
}

export function kotvy(ctx, account) {
  return ledgerOf(ctx)
    .filter((r) => r.typ === 'kotva' && r.ucet === account)
    .sort((a, b) => (a.datum < b.datum ? -1 : a.datum > b.datum ? 1 : 0));
}
export const hasAnchor = (ctx, account) => kotvy(ctx, account).length > 0;

export function accountBalance(ctx, account, date) {
  const ks = kotvy(ctx, account);
  let baseDate;
  let base;
  const upTo = ks.filter((k) => k.datum <= date);
  if (upTo.length) {
    const k = upTo[upTo.length - 1];
    baseDate = k.datum;
    base = k.castka;
  } else if (ks.length) {
    baseDate = ks[0].datum;
    base = ks[0].castka;
  } else {
    baseDate = todayOf(ctx);
    base = 0;
  }
  let s = base;
  for (const r of ledgerOf(ctx)) {
    if (r.typ !== 'pohyb') continue;
    if (!(r.datum > baseDate && r.datum <= date)) continue;
    if (r.ucet === account) s += r.castka;
    else if (r.protiucet && r.protiucet === account) s -= r.castka; // an empty counter-account names no account
  }
  return s;
}

export function isInternalTransfer(ctx, r) {
  if (!r.protiucet) return false;
  const loans = loanAccounts(ctx);
  return !loans.includes(r.ucet) && !loans.includes(r.protiucet);
}

export function balancesSum(ctx, names, date) {
  let s = 0;
  for (const a of names) s += accountBalance(ctx, a, date);
  return s;
}
export function netWorth(ctx, date) {
  const assets = assetAccounts(ctx);
  return balancesSum(ctx, accountsInLedger(ctx).filter((a) => !assets.includes(a)), date);
}
export const assetsWorth = (ctx, date) => balancesSum(ctx, assetAccounts(ctx), date);

function flowSumRows(ctx, prefix) {
  const nf = nonFlowAccounts(ctx);
  return ledgerOf(ctx).filter((r) => r.typ === 'pohyb' && !nf.includes(r.ucet) && !isInternalTransfer(ctx, r) &&
    r.datum.startsWith(prefix));
}

export function monthSummary(ctx, year, month) {
  let inc = 0;
  let exp = 0;
  for (const r of flowSumRows(ctx, `${year}-${pad2(month + 1)}`)) {
    if (r.castka > 0) inc += r.castka;
    else exp += r.castka;
  }
  return { inc, exp, net: inc + exp };
}

function catMap(rows, lang) {
  const map = new Map();
  for (const r of rows) {
    const key = r.kategorie ? r.kategorie : lang === 'en' ? '(no category)' : '(bez kategorie)';
    if (!map.has(key)) map.set(key, { inc: 0, exp: 0 });
    if (r.castka > 0) map.get(key).inc += r.castka;
    else map.get(key).exp += r.castka;
  }
  return map;
}
export const categorySummary = (ctx, year, lang = 'cs') => catMap(flowSumRows(ctx, `${year}-`), lang);
export function catData(ctx, view, lang = 'cs') {
  const prefix = view.catPeriod === 'month' ? `${view.viewYear}-${pad2(view.viewMonth + 1)}` : `${view.viewYear}-`;
  return catMap(flowSumRows(ctx, prefix), lang);
}

export function itemsOnDay(ctx, date) {
  const nf = nonFlowAccounts(ctx);
  return ledgerOf(ctx).filter((r) => r.typ === 'pohyb' && !nf.includes(r.ucet) && r.datum === date);
}

export function upcomingItems(ctx, from, to) {
  const nf = nonFlowAccounts(ctx);
  return ledgerOf(ctx)
    .filter((r) => r.typ === 'pohyb' && !nf.includes(r.ucet) && r.datum > from && r.datum <= to)
    .sort((a, b) => (a.datum < b.datum ? -1 : a.datum > b.datum ? 1 : 0));
}

export function firstNegativeDate(ctx, viewYear) {
  const today = todayOf(ctx);
  const loans = loanAccounts(ctx);
  if (!ledgerOf(ctx).some((r) => r.typ === 'kotva' && !loans.includes(r.ucet))) return null;
  const nf = nonFlowAccounts(ctx);
  const horizon = `${viewYear}-12-31`;
  const days = [...new Set(ledgerOf(ctx)
    .filter((r) => r.typ === 'pohyb' && !nf.includes(r.ucet) && r.datum > today && r.datum <= horizon)
    .map((r) => r.datum))].sort();
  const cash = cashAccounts(ctx);
  for (const d of days) {
    const s = balancesSum(ctx, cash, d);
    if (Math.round(s * 100) / 100 < 0) return d;
  }
  return null;
}

export function frequentItems(ctx, n) {
  const counts = new Map();
  for (const r of ledgerOf(ctx)) {
    if (r.typ !== 'pohyb') continue;
    const key = String(r.popis ?? '').trim();
    if (!key) continue;
    if (!counts.has(key)) counts.set(key, { count: 0, row: r });
    const e = counts.get(key);
    e.count++;
    if (r.datum >= e.row.datum) e.row = r;
  }
  return [...counts.entries()]
    .sort((a, b) => b[1].count - a[1].count)
    .slice(0, n)
    .map(([popis, { row }]) => ({ popis, ucet: row.ucet, kategorie: row.kategorie, castka: row.castka }));
}

function anchorDates(ctx) {
  return [...new Set(ledgerOf(ctx).filter((r) => r.typ === 'kotva').map((r) => r.datum))].sort();
}
export const anchorSnapshots = (ctx) => anchorDates(ctx).map((datum) => ({ datum, nw: netWorth(ctx, datum) }));
export function lastAnchorDate(ctx) {
  const d = anchorDates(ctx);
  return d.length ? d[d.length - 1] : null;
}
export function firstAnchorDate(ctx) {
  const d = anchorDates(ctx);
  return d.length ? d[0] : null;
}

export const { sidebarFigures, yearTotals } = makeFigures({
  accountsInLedger, loanAccounts, assetAccounts, hasAnchor, accountBalance, netWorth, assetsWorth,
  balancesSum, monthSummary, firstNegativeDate, upcomingItems, firstAnchorDate,
});
