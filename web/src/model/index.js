// The budget model: balances, totals, summaries and the outlook, as pure functions.
//
// Every function takes a context as its first argument:
//
//   ctx = { ledger, config, today, rev }
//     ledger  the ledger rows (array, insertion order); read, never changed
//     config  the configuration ({accounts, ...}); null or no accounts → the default accounts
//     today   today's local date as "YYYY-MM-DD" (the current date when absent)
//     rev     a number that changes whenever the ledger or the configuration was changed in place
//             (the page passes state.rev, which touch() increments)
//
// The page builds it once per render with modelContext(state) and hands it to every call. View
// state (viewed year and month, category period, the dismissed banner) and the language are
// explicit arguments, never read from anywhere.
//
// Speed: the first call after a change builds an index of the ledger (one pass, ledger-index.js),
// cached per ledger array and keyed by config object + rev + length; every later query of the same
// render is a few binary searches. Today is never part of the index.
//
// API (ctx first everywhere):
//   accountObjs(ctx)                      configured entries {name, type} (or the defaults)
//   cashAccounts(ctx) loanAccounts(ctx) assetAccounts(ctx) nonFlowAccounts(ctx)   names, configured order
//   accountsInLedger(ctx)                 names by first appearance in the ledger, then the rest configured
//   flowCapableAccounts(ctx) flowAccounts(ctx)
//   kotvy(ctx, account)                   anchor rows ascending by date (ledger order within a date)
//   hasAnchor(ctx, account)               boolean
//   accountBalance(ctx, account, dateISO) balance at the end of that day
//   isInternalTransfer(ctx, row)          boolean
//   netWorth(ctx, dateISO) assetsWorth(ctx, dateISO)
//   balancesSum(ctx, names, dateISO)      sum of the balances of `names` on that day, in that order
//   monthSummary(ctx, year, month0)       {inc, exp, net}
//   itemsOnDay(ctx, dateISO)              flow movements of the day (ledger order), transfers included
//   categorySummary(ctx, year, lang)      Map category key → {inc, exp}, keys by first appearance
//   catData(ctx, {catPeriod, viewYear, viewMonth}, lang)    the same for the viewed month or year
//   upcomingItems(ctx, fromISO, toISO)    flow movements with from < datum ≤ to, by date
//   firstNegativeDate(ctx, viewYear)      ISO date or null (a sum below zero after rounding to cents)
//   frequentItems(ctx, n)                 [{popis, ucet, kategorie, castka}], most frequent first
//   anchorSnapshots(ctx)                  [{datum, nw}] per distinct anchor date, ascending
//   lastAnchorDate(ctx) firstAnchorDate(ctx)   ISO date or null
//   REANCHOR_DAYS, daysSinceISO(iso, todayISO?), daysWord(n, lang)
//   reanchorBannerState(ctx, dismissed)   null, or {last, days} for the reminder banner
//   noCashBannerShown(ctx)                boolean
//   sidebarFigures(ctx, {viewYear, viewMonth})   every figure of the sidebar (see figures.js)
//   yearTotals(ctx, viewYear, yearLiab)   month-end totals, assets and flow of the year table
//   NO_CATEGORY, noCategoryKey(lang)      the key of uncategorised rows
//   cashOutlook(ctx, {months, minimums})  daily steps of the cash accounts for twelve months ahead,
//                                         the first day below zero and below each minimum (outlook.js)
//
// Beside this API: month.js (the Month tab's items, calendar blanks and expense panel, same
// context) and series.js (linked series and list-row edits, pure functions over the ledger rows).
//
// Results are those of the literal whole-ledger algorithms (web/test/model-reference.mjs), to the
// last bit whenever amounts are whole numbers; with fractional amounts a long sum may differ in the
// last binary digits, because the index adds a slice of amounts exactly instead of one by one.

import * as core from './core.js';
import { makeFigures } from './figures.js';
import { todayISO } from '../dates.js';

export {
  accountObjs, cashAccounts, loanAccounts, assetAccounts, nonFlowAccounts, accountsInLedger,
  flowCapableAccounts, flowAccounts, kotvy, hasAnchor, accountBalance, isInternalTransfer, netWorth,
  assetsWorth, balancesSum, monthSummary, itemsOnDay, categorySummary, catData, upcomingItems,
  firstNegativeDate, frequentItems, anchorSnapshots, lastAnchorDate, firstAnchorDate, belowZero,
  NO_CATEGORY, noCategoryKey,
} from './core.js';
export { cashOutlook, minimumWarnings, accountMinimums, minimumOf, stepValue, outlookEnd, MINIMUMS_MEMBER } from './outlook.js';
export { REANCHOR_DAYS, daysSinceISO, daysWord, reanchorBannerState, noCashBannerShown } from './reanchor.js';

export const { sidebarFigures, yearTotals } = makeFigures(core);

// The context of one render from the page state.
export function modelContext(state, today = todayISO()) {
  return { ledger: state.ledger, config: state.config, today, rev: state.rev };
}
