// What the Month tab shows, as pure functions of a context {ledger, config, today, rev}: the
// month's items with their ledger positions, the list's selection and order, the calendar's
// leading blank cells and the expense panel's categories.
//
//   monthEntries(ctx, year, month0)        [{row, idx}] flow movements of the month, by date
//                                          (ledger order within a date)
//   monthItems(ctx, view)                  the same after the sign filter and the search, sorted
//                                          for the list; view = {viewYear, viewMonth, listFilter, listSign}
//   leadingBlanks(year, month0)            blank cells before the 1st (Monday = 0 … Sunday = 6)
//   monthExpenses(ctx, year, month0, lang) {cats: [{name, sum, pct}], total} for the panel
//   plainAmount(castka)                    the magnitude as a row's amount field shows it
//   foldText(s)                            lower case without accents, as the search compares
//   balancesAfter(ctx, entries)            Map idx → the projected balance of the row's account
//                                          after that row, in the order of `entries` within a day
//                                          (null where no balance was ever entered)

import { ledgerIndex, rankOf, lowerBound, balanceAt } from './ledger-index.js';
import { todayISO } from '../dates.js';
import { isInternalTransfer, noCategoryKey } from './core.js';

const pad2 = (n) => String(n).padStart(2, '0');

// The month's rows come straight from the index's date order: every date of the month ranks
// between the month's prefix ("YYYY-MM" sorts before "YYYY-MM-01") and the prefix followed by the
// highest code unit.
export function monthEntries(ctx, year, month0) {
  const ix = ledgerIndex(ctx);
  const prefix = `${year}-${pad2(month0 + 1)}`;
  const lo = lowerBound(ix.flowRank, rankOf(ix, prefix));
  const hi = lowerBound(ix.flowRank, rankOf(ix, `${prefix}\uffff`), lo);
  const out = new Array(Math.max(0, hi - lo));
  for (let i = lo; i < hi; i++) {
    const idx = ix.flowIdx[i];
    out[i - lo] = { row: ix.ledger[idx], idx };
  }
  return out;
}

// Czech users often type without diacritics: both the text and the query are lower-cased and
// stripped of combining marks, so "najem" finds "Nájem" and "NÁJEM" finds "nájem".
export function foldText(s) {
  return String(s ?? '').normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
}

const searchText = (r) => foldText(`${r.popis ?? ''} ${r.ucet ?? ''} ${r.kategorie ?? ''}`);

// Date ascending; on one date incomes before expenses, each by amount descending. The entries
// arrive in date and ledger order and the sort is stable, so equal items keep their ledger order.
const byDateThenAmount = (a, b) =>
  (a.row.datum < b.row.datum ? -1 : a.row.datum > b.row.datum ? 1 : b.row.castka - a.row.castka);

export function monthItems(ctx, { viewYear, viewMonth, listFilter = '', listSign = 'all' }) {
  let items = monthEntries(ctx, viewYear, viewMonth);
  // A zero amount is neither income nor expense: it is listed only under "all".
  if (listSign === 'in') items = items.filter((e) => e.row.castka > 0);
  else if (listSign === 'out') items = items.filter((e) => e.row.castka < 0);
  const q = foldText(String(listFilter ?? '').trim());
  if (q) items = items.filter((e) => searchText(e.row).includes(q));
  return items.sort(byDateThenAmount);
}

// Local calendar: the weekday of the 1st, counted from Monday.
export function leadingBlanks(year, month0) {
  return (new Date(year, month0, 1).getDay() + 6) % 7;
}

// Expenses of the month by category (internal transfers and incomes left out), the largest first;
// equal sums keep the order in which their categories first occurred. Each bar is the share of the
// largest expense in whole per cent.
export function monthExpenses(ctx, year, month0, lang = 'cs') {
  const noCat = noCategoryKey(lang);
  const sums = new Map();
  for (const { row } of monthEntries(ctx, year, month0)) {
    if (!(row.castka < 0) || isInternalTransfer(ctx, row)) continue;
    const name = row.kategorie ? row.kategorie : noCat;
    sums.set(name, (sums.get(name) ?? 0) + row.castka);
  }
  const cats = [...sums].map(([name, sum]) => ({ name, sum })).sort((a, b) => a.sum - b.sum);
  const largest = cats.length ? Math.abs(cats[0].sum) : 0;
  let total = 0;
  for (const c of cats) {
    c.pct = largest > 0 ? Math.round((Math.abs(c.sum) / largest) * 100) : 0;
    total += c.sum;
  }
  return { cats, total };
}

// The magnitude as a plain number: no grouping, a dot before decimals, no trailing zeros.
export function plainAmount(castka) {
  const n = Math.abs(Number(castka));
  return Number.isFinite(n) ? String(n) : '';
}

// The balance of each row's account after the row, so a user can compare line by line with the
// bank. A day's movements count at the end of the day; within the day the rows go in the order
// given (the list's), after the day's movements the list does not show (a loan's or an asset's
// own rows that name the account as counter-account). On a day with an anchor the run ends at the
// anchor, which is the balance at the end of that day. Before an account's first anchor, and for
// an account without any, nothing is known: null.
export function balancesAfter(ctx, entries) {
  const ix = ledgerIndex(ctx);
  const todayP = rankOf(ix, (ctx && ctx.today) || todayISO());
  const out = new Map();
  const byDay = new Map();
  for (const e of entries) {
    let list = byDay.get(e.row.datum);
    if (list === undefined) byDay.set(e.row.datum, (list = []));
    list.push(e);
  }
  const effect = (r, a) => (r.ucet === a ? r.castka : r.protiucet === a ? -r.castka : 0);
  for (const [datum, list] of byDay) {
    const p = rankOf(ix, datum);
    for (const a of new Set(list.map((e) => e.row.ucet))) {
      const acc = ix.accts.get(a);
      const mine = list.filter((e) => e.row.ucet === a);
      if (!acc || acc.nA === 0 || acc.aRank[0] > p - 1) {
        for (const e of mine) out.set(e.idx, null);
        continue;
      }
      const end = balanceAt(acc, p, todayP);
      let listed = 0;
      for (const e of list) listed += effect(e.row, a);
      let run = end - listed;
      for (const e of list) {
        run += effect(e.row, a);
        if (e.row.ucet === a) out.set(e.idx, run);
      }
    }
  }
  return out;
}
