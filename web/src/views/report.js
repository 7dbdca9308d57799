// The printed overviews of a month, a year or all data: markup for the print area, composed from
// the model with an explicit context (ctx = modelContext, view = {viewYear, viewMonth}). Amounts
// through fmt, dates through everything from the user's data through esc.

import { L, MONTHS, fmtDate } from '../i18n.js';
import { fmt, esc } from '../format.js';
import { lastOf, todayISO } from '../dates.js';
import { scopeRows, scopeLabel } from '../scope.js';
import { outlookMarkup } from './outlook.js';
import { cashOutlook } from '../model/outlook.js';
import {
  accountsInLedger, loanAccounts, assetAccounts, nonFlowAccounts, accountBalance, netWorth, assetsWorth,
  categorySummary, yearTotals, isInternalTransfer,
} from '../model/index.js';

const DASH = '—';

// A report table: a header row, then one row per entry of `rows` (cells as markup, already
// escaped or formatted). The first `left` columns hold text and are aligned left, the rest hold
// numbers and are aligned right. The last row is printed as a total row unless `noTotal` says the
// table has none. The header stands in a thead, so that a table cut across pages can carry it on
// every page.
export function repTable(headers, rows, { noTotal = false, left = 1 } = {}) {
  const align = (i) => (i < left ? '' : ' class="r"');
  const head = `<thead><tr>${headers.map((h, i) => `<th${align(i)}>${h}</th>`).join('')}</tr></thead>`;
  const body = rows.map((cells, k) =>
    `<tr${!noTotal && k === rows.length - 1 ? ' class="total"' : ''}>`
    + `${cells.map((c, i) => `<td${align(i)}>${c}</td>`).join('')}</tr>`).join('');
  return `<table class="rep${noTotal ? ' no-total' : ''}">${head}<tbody>${body}</tbody></table>`;
}

const h2 = (text) => `<div class="rep-h2">${text}</div>`;

// Month or all data: the totals of the listed movements, the movements, and the balances at the
// month's end (all data: today).
export function monthOrAllReportHTML(ctx, scope, view) {
  const today = ctx.today || todayISO();
  // Every movement of the scope is listed, loan and asset accounts and transfers included;
  // sorted by date, rows of one date in ledger order (the sort is stable).
  const items = scopeRows(ctx.ledger, scope, view)
    .filter((r) => r.typ === 'pohyb')
    .sort((a, b) => (a.datum < b.datum ? -1 : a.datum > b.datum ? 1 : 0));
  // The sums are the flow the screen shows for the same period: movements on loan and asset
  // accounts and internal transfers move money between the user's own accounts, not in or out.
  const nonFlow = new Set(nonFlowAccounts(ctx));
  let inc = 0;
  let exp = 0;
  for (const r of items) {
    if (nonFlow.has(r.ucet) || isInternalTransfer(ctx, r)) continue;
    if (r.castka > 0) inc += r.castka;
    else exp += r.castka;
  }
  const sum = `<div class="rep-sum">`
    + `<span>${L('Příjmy', 'Income')}<b>${fmt(inc)}</b></span>`
    + `<span>${L('Výdaje', 'Expenses')}<b>${fmt(exp)}</b></span>`
    + `<span>${L('Saldo', 'Balance')}<b>${fmt(inc + exp)}</b></span>`
    + `</div>`;

  const itemRows = items.map((r) => [
    fmtDate(r.datum),
    esc(r.popis || r.kategorie || DASH),
    esc(r.ucet),
    esc(r.kategorie || ''),
    fmt(r.castka),
  ]);
  const itemTable = repTable(
    [L('Datum', 'Date'), L('Popis', 'Description'), L('Účet', 'Account'), L('Kategorie', 'Category'), L('Částka', 'Amount')],
    itemRows, { noTotal: true, left: 4 },
  );

  const at = scope === 'month' ? lastOf(view.viewYear, view.viewMonth) : today;
  const loans = new Set(loanAccounts(ctx));
  const assets = new Set(assetAccounts(ctx));
  const kind = (a) => (loans.has(a) ? L(' (úvěr)', ' (loan)') : assets.has(a) ? L(' (aktivum)', ' (asset)') : '');
  const balRows = accountsInLedger(ctx).map((a) => [esc(a) + kind(a), fmt(accountBalance(ctx, a, at))]);
  const nw = netWorth(ctx, at);
  const aw = assetsWorth(ctx, at);
  balRows.push([L('Celkem (bez aktiv)', 'Total (excl. assets)'), fmt(nw)]);
  if (aw !== 0) balRows.push([L('Celkem s aktivy', 'Total incl. assets'), fmt(nw + aw)]);
  const balTable = repTable([L('Účet', 'Account'), L('Zůstatek', 'Balance')], balRows);

  return sum + itemTable + h2(`${L('Zůstatky k', 'Balances as of')} ${fmtDate(at)}`) + balTable;
}

// The viewed year: per month the flow and the total at the month's end, the same figures as the
// Year tab's table with liabilities; then the year's categories.
export function yearReportHTML(ctx, viewYear) {
  const y = yearTotals(ctx, viewYear, 'with');
  const total = (v) => (v === null ? DASH : fmt(v));
  let inc = 0;
  let exp = 0;
  const rows = y.months.map((m, i) => {
    inc += m.inc;
    exp += m.exp;
    return [MONTHS[i], fmt(m.inc), fmt(m.exp), fmt(m.inc + m.exp), total(y.totals[i + 1])];
  });
  rows.push([`Σ ${viewYear}`, fmt(inc), fmt(exp), fmt(inc + exp), total(y.totals[12])]);
  const monthTable = repTable(
    // The total at each month's end counts the loans in, as the Year tab does with liabilities.
    [L('Měsíc', 'Month'), L('Příjmy', 'Income'), L('Výdaje', 'Expenses'), L('Saldo', 'Balance'),
      L('Celkem ke konci (se závazky)', 'Total at end (incl. liabilities)')],
    rows,
  );

  // The cash outlook from today, drawn for paper; nothing without a balance to start from.
  const o = cashOutlook(ctx);
  const chart = outlookMarkup(o, { mode: 'sum', print: true });
  const outlook = chart ? h2(`${L('Výhled hotovosti', 'Cash outlook')} ${fmtDate(o.from)} – ${fmtDate(o.to)}`) + chart : '';
  const cats = categorySummary(ctx, viewYear, L('cs', 'en'));
  if (!cats.size) return monthTable + outlook;
  const catRows = [...cats].map(([name, c]) => [esc(name), fmt(c.inc), fmt(c.exp), fmt(c.inc + c.exp)]);
  return monthTable + outlook + h2(L('Podle kategorií', 'By category'))
    + repTable([L('Kategorie', 'Category'), L('Příjmy', 'Income'), L('Výdaje', 'Expenses'), L('Netto', 'Net')], catRows,
      { noTotal: true });
}

// The whole report of a scope: the head, then the year report or the month-or-all report.
export function buildReport(ctx, scope, view) {
  const today = ctx.today || todayISO();
  const head = `<div class="rep-head">`
    + `<div class="rep-brand">CASHLARK</div>`
    + `<div class="rep-title">${scopeLabel(scope, view)}</div>`
    + `<div class="rep-date">${L('vytištěno', 'printed')} ${fmtDate(today)}</div>`
    + `</div>`;
  const body = scope === 'year' ? yearReportHTML(ctx, view.viewYear) : monthOrAllReportHTML(ctx, scope, view);
  return head + body;
}
