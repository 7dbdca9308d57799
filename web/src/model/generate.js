// A realistic ledger for benchmarks, end-to-end tests and demos: eight accounts (five regular, a
// loan, two assets), monthly salaries, rent, bills, a loan payment, savings and cash transfers as
// linked series entered a year at a time, everyday expenses and some income, and the balances of
// the accounts entered every few weeks up to today. Fully determined by its arguments.
//
//   generateLedger({ rows = 20000, years = 10, today = todayISO(), variant = 1 }) → { ledger, config }
//
// The covered `years` calendar years end with the next year (with this year when `years` is 1),
// so most of the ledger is history and the rest is planned.
// The ledger has exactly `rows` rows (for very small counts it is the first `rows` rows of a
// ledger without everyday items). Rows appear in the order a user would have entered them:
// each year's series at its start, then the year's items and balances by date.

import { todayISO } from '../dates.js';
import { dayNumberOf, isoOfDayNumber } from './reanchor.js';

// Small fast deterministic generator (mulberry32).
export function makeRandom(variant) {
  let a = (Number(variant) >>> 0) ^ 0x9e3779b9;
  return function random() {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const pad2 = (n) => String(n).padStart(2, '0');

const dayNumber = dayNumberOf;
const isoOfDay = isoOfDayNumber;

export const GENERATED_ACCOUNTS = [
  { name: 'Partners běžný', type: 'cash' },
  { name: 'Partners spořící', type: 'cash' },
  { name: 'mBank', type: 'cash' },
  { name: 'hotovost', type: 'cash' },
  { name: 'Revolut', type: 'cash' },
  { name: 'ČSOB úvěr', type: 'loan' },
  { name: 'Byt', type: 'asset' },
  { name: 'Akcie', type: 'asset' },
];

// Monthly series: description, category, account, amount, day of month, counter-account.
const SERIES = [
  ['Výplata', 'Mzda', 'Partners běžný', 52000, 10, ''],
  ['Výplata', 'Mzda', 'mBank', 31000, 15, ''],
  ['Nájem', 'Bydlení', 'Partners běžný', -18500, 1, ''],
  ['Elektřina', 'Energie', 'mBank', -1900, 20, ''],
  ['Internet', 'Bydlení', 'Partners běžný', -590, 12, ''],
  ['Telefon', 'Služby', 'mBank', -499, 18, ''],
  ['Pojištění', 'Pojištění', 'Partners běžný', -1200, 5, ''],
  ['Splátka úvěru', 'Úvěr', 'Partners běžný', -6200, 15, 'ČSOB úvěr'],
  ['Spoření', '', 'Partners běžný', -5000, 11, 'Partners spořící'],
  ['Výběr z bankomatu', '', 'Partners běžný', -3000, 3, 'hotovost'],
  ['Investice', '', 'Partners spořící', -3000, 21, 'Akcie'],
  ['Dobití Revolut', '', 'mBank', -2000, 8, 'Revolut'],
];

// Everyday items: description, category, relative size (negative = expense).
const EVERYDAY = [
  ['Albert', 'Jídlo', -1.0], ['Lidl', 'Jídlo', -1.2], ['Billa', 'Jídlo', -0.9], ['Oběd', 'Jídlo', -0.6],
  ['Kavárna', 'Jídlo', -0.3], ['Benzín', 'Doprava', -2.5], ['Jízdenka', 'Doprava', -0.4],
  ['Lékárna', 'Zdraví', -0.7], ['Kino', 'Zábava', -0.8], ['Knihy', 'Zábava', -1.1],
  ['Oblečení', 'Oblečení', -3.0], ['Dárek', 'Dárky', -2.0], ['Drogerie', 'Domácnost', -0.8],
  ['', 'Jídlo', -0.5], ['Restaurace', '', -1.5], ['Opravy', 'Domácnost', -4.0],
  ['Vrácení peněz', 'Ostatní', 1.5], ['Prodej na bazaru', 'Ostatní', 2.5], ['Odměna', 'Mzda', 6.0],
];
const EVERYDAY_ACCOUNTS = [['Partners běžný', 0.35], ['mBank', 0.53], ['hotovost', 0.07], ['Revolut', 0.05]];

const row = (datum, typ, ucet, kategorie, popis, castka, protiucet = '', link = '') =>
  ({ datum, typ, ucet, kategorie, popis, castka, interni: 0, plan: 0, protiucet, link });

const cents = (x) => Math.round(x * 100) / 100;

export function generateLedger({ rows = 20000, years = 10, today = todayISO(), variant = 1 } = {}) {
  const random = makeRandom(variant);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const weighted = (list) => {
    let x = random();
    for (const [v, w] of list) if ((x -= w) < 0) return v;
    return list[list.length - 1][0];
  };
  const thisYear = Number(today.slice(0, 4));
  const lastYear = years >= 2 ? thisYear + 1 : thisYear;
  const firstYear = lastYear - Math.max(1, Math.floor(years)) + 1;
  const firstDay = dayNumber(`${firstYear}-01-01`);
  const lastDay = dayNumber(`${lastYear}-12-31`);
  const todayN = dayNumber(today);
  const linkBase = Date.UTC(firstYear, 0, 1, 9);

  // Series, per year.
  const seriesByYear = new Map();
  let series = 0;
  for (let y = firstYear; y <= lastYear; y++) {
    const list = [];
    const growth = Math.pow(1.03, y - firstYear);
    for (const [popis, kategorie, ucet, amount, day, protiucet] of SERIES) {
      const link = 'L' + (linkBase + series++ * 7919).toString(36);
      const castka = amount > 0 || protiucet === '' ? Math.round(amount * growth) : amount;
      for (let m = 1; m <= 12; m++) list.push(row(`${y}-${pad2(m)}-${pad2(day)}`, 'pohyb', ucet, kategorie, popis, castka, protiucet, link));
    }
    seriesByYear.set(y, list);
  }
  const seriesCount = (lastYear - firstYear + 1) * 12 * SERIES.length;

  // Days on which balances were entered: every two to five weeks, up to today. Mostly all accounts
  // at once; sometimes a few.
  const anchorDays = [];
  for (let n = firstDay + 2 + Math.floor(random() * 10); n <= Math.min(todayN, lastDay); n += 14 + Math.floor(random() * 22)) {
    const all = random() < 0.7;
    const accounts = all ? GENERATED_ACCOUNTS.map((a) => a.name)
      : GENERATED_ACCOUNTS.filter(() => random() < 0.35).map((a) => a.name);
    if (accounts.length) anchorDays.push({ n, accounts });
  }
  if (anchorDays.length) anchorDays[0].accounts = GENERATED_ACCOUNTS.map((a) => a.name); // first entry: everything
  const anchorCount = anchorDays.reduce((s, a) => s + a.accounts.length, 0);

  // Everyday items, spread over all days; the monthly surplus of the series pays for them.
  const everydayCount = Math.max(0, rows - seriesCount - anchorCount);
  const months = (lastYear - firstYear + 1) * 12;
  const perMonth = everydayCount / months || 1;
  const surplus = SERIES.filter((s) => s[5] === '' || s[5] === 'ČSOB úvěr').reduce((s, x) => s + x[3], 0);
  const scale = (0.8 * surplus) / perMonth / 0.59; // the items' sizes average −0.59
  const everyday = [];
  for (let i = 0; i < everydayCount; i++) {
    const n = firstDay + Math.floor(random() * (lastDay - firstDay + 1));
    const [popis, kategorie, size] = pick(EVERYDAY);
    const castka = cents(size * scale * (0.3 + 1.4 * random()));
    everyday.push({ n, r: row(isoOfDay(n), 'pohyb', weighted(EVERYDAY_ACCOUNTS), kategorie, popis, castka) });
  }
  everyday.sort((a, b) => a.n - b.n);

  // Simulate the real balances day by day to write believable anchors.
  const bal = new Map(GENERATED_ACCOUNTS.map((a) => [a.name, 0]));
  bal.set('Partners běžný', 40000);
  bal.set('Partners spořící', 150000);
  bal.set('mBank', 15000);
  bal.set('hotovost', 3000);
  bal.set('Revolut', 2000);
  bal.set('ČSOB úvěr', -900000);
  bal.set('Byt', 4200000);
  bal.set('Akcie', 80000);
  const moves = [...[...seriesByYear.values()].flat().map((r) => ({ n: dayNumber(r.datum), r })), ...everyday]
    .sort((a, b) => a.n - b.n);
  const anchorsByYear = new Map();
  let mi = 0;
  for (const { n, accounts } of anchorDays) {
    for (; mi < moves.length && moves[mi].n <= n; mi++) {
      const r = moves[mi].r;
      bal.set(r.ucet, bal.get(r.ucet) + r.castka);
      if (r.protiucet) bal.set(r.protiucet, bal.get(r.protiucet) - r.castka);
    }
    // What the user finds in the bank differs a little from the plan: unrecorded spending, interest,
    // the market.
    bal.set('hotovost', bal.get('hotovost') - Math.round(random() * 300));
    bal.set('Partners běžný', bal.get('Partners běžný') - Math.round(random() * 800));
    bal.set('ČSOB úvěr', bal.get('ČSOB úvěr') - Math.round(random() * 2500));
    bal.set('Byt', Math.round(bal.get('Byt') * (1 + 0.002 * random())));
    bal.set('Akcie', Math.round(bal.get('Akcie') * (0.97 + 0.065 * random())));
    const iso = isoOfDay(n);
    const y = Number(iso.slice(0, 4));
    if (!anchorsByYear.has(y)) anchorsByYear.set(y, []);
    for (const a of accounts) anchorsByYear.get(y).push({ n, r: row(iso, 'kotva', a, '', 'stav účtu', cents(bal.get(a))) });
  }

  // Entry order: a year's series at its start, then its items and balances by date (a balance after
  // the items of its day, as it is entered when the day's items are known).
  const everydayByYear = new Map();
  for (const e of everyday) {
    const y = Number(e.r.datum.slice(0, 4));
    if (!everydayByYear.has(y)) everydayByYear.set(y, []);
    everydayByYear.get(y).push(e);
  }
  const ledger = [];
  for (let y = firstYear; y <= lastYear; y++) {
    ledger.push(...seriesByYear.get(y));
    const dated = [...(everydayByYear.get(y) || []), ...(anchorsByYear.get(y) || [])];
    dated.sort((a, b) => a.n - b.n || (a.r.typ === 'kotva') - (b.r.typ === 'kotva'));
    for (const e of dated) ledger.push(e.r);
  }
  if (ledger.length > rows) ledger.length = rows;

  const config = {
    accounts: GENERATED_ACCOUNTS.map((a) => ({ ...a })),
    categories: { expense: [], income: [] },
    currency: 'CZK',
    lang: 'cs',
  };
  return { ledger, config };
}
