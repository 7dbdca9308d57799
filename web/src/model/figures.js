// The figures of the sidebar and of the year table, composed from the model's primitives. Written
// against an object holding those primitives so that the same composition can run over any
// implementation of them (the tests run it over the literal one as well).

import { todayISO, lastOf } from '../dates.js';

export function makeFigures(api) {
  // Everything the sidebar shows, for the viewed month {viewYear, viewMonth}:
  //   regular, loans, assets: tiles [{name, anchored, balance}] in accountsInLedger order
  //   netWorth, assetsWorth, withoutLiab: totals as of today; unanchored: tiles without an anchor
  //   flow: monthSummary of the viewed month
  //   monthEnd, yearEnd (ISO), endMonth, endYear: regular accounts' sum on those days
  //   hasLoan, endYearWithLiab (netWorth at year end, null without a configured loan)
  //   firstNegative (ISO or null), upcoming (rows from tomorrow to monthEnd, all of them)
  function sidebarFigures(ctx, view) {
    const today = ctx.today || todayISO();
    const { viewYear, viewMonth } = view;
    const all = api.accountsInLedger(ctx);
    const loanNames = api.loanAccounts(ctx);
    const loans = new Set(loanNames);
    const assets = new Set(api.assetAccounts(ctx));
    const tile = (name) => ({ name, anchored: api.hasAnchor(ctx, name), balance: api.accountBalance(ctx, name, today) });
    const regularNames = all.filter((n) => !loans.has(n) && !assets.has(n));
    const regular = regularNames.map(tile);
    const loanTiles = all.filter((n) => loans.has(n)).map(tile);
    const assetTiles = all.filter((n) => assets.has(n)).map(tile);
    const unanchored = [...regular, ...loanTiles, ...assetTiles].filter((t) => !t.anchored).length;
    const monthEnd = lastOf(viewYear, viewMonth);
    const yearEnd = `${viewYear}-12-31`;
    const hasLoan = loanNames.length > 0;
    return {
      regular, loans: loanTiles, assets: assetTiles, unanchored,
      netWorth: api.netWorth(ctx, today),
      assetsWorth: api.assetsWorth(ctx, today),
      withoutLiab: api.balancesSum(ctx, regularNames, today),
      flow: api.monthSummary(ctx, viewYear, viewMonth),
      monthEnd, yearEnd,
      endMonth: api.balancesSum(ctx, regularNames, monthEnd),
      endYear: api.balancesSum(ctx, regularNames, yearEnd),
      hasLoan,
      endYearWithLiab: hasLoan ? api.netWorth(ctx, yearEnd) : null,
      firstNegative: api.firstNegativeDate(ctx, viewYear),
      upcoming: api.upcomingItems(ctx, today, monthEnd),
    };
  }

  // The year table of `viewYear`: dates[0] is 31 December of the year before, dates[1..12] the
  // month ends; totals[i] the counted accounts' sum on dates[i], null before the first anchor;
  // assets[i] the asset accounts' sum there (0 before the first anchor); months[m] the flow.
  function yearTotals(ctx, viewYear, yearLiab) {
    const all = api.accountsInLedger(ctx);
    const loans = new Set(api.loanAccounts(ctx));
    const assetNames = api.assetAccounts(ctx);
    const assets = new Set(assetNames);
    const counted = all.filter((n) => !assets.has(n) && (yearLiab === 'with' || !loans.has(n)));
    const first = api.firstAnchorDate(ctx);
    const dates = [`${viewYear - 1}-12-31`];
    for (let m = 0; m < 12; m++) dates.push(lastOf(viewYear, m));
    const covered = (d) => first !== null && first <= d;
    return {
      dates,
      totals: dates.map((d) => (covered(d) ? api.balancesSum(ctx, counted, d) : null)),
      assets: dates.map((d) => (covered(d) ? api.balancesSum(ctx, assetNames, d) : 0)),
      months: Array.from({ length: 12 }, (_, m) => api.monthSummary(ctx, viewYear, m)),
    };
  }

  return { sidebarFigures, yearTotals };
}
