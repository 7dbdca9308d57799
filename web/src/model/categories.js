// The category lists of the two kinds ("income", "expense") and the edits of category management,
// as pure functions of a context {ledger, config, rev}. A category exists as soon as a movement
// carries it; the configuration adds names typed in by hand before any movement uses them.
//
//   usedCategories(ctx, kind)    distinct non-empty categories of movements of that sign, sorted
//   manualCats(ctx, kind)        the configuration's hand-added names of that kind
//   allCategories(ctx, kind)     both together, each once, sorted
//   sortCategories(names)        the same list sorted by the Czech collation (in place)
//   withCategoryAdded(ctx, kind, name)          → categories object, or null when nothing to add
//   withCategoryRenamed(ctx, kind, from, to)    → {ledger, categories}, or null when nothing to do
//   withCategoryDeleted(ctx, kind, name)        → {ledger, categories}
//
// The edits change nothing they are given: a returned ledger is a new array in which only the
// changed rows are new objects, and returned categories are a new {expense, income} object.

import { MOVEMENT, changedRows } from './ledger-index.js';

// č, ř, š, ž after c, r, s, z and "ch" after h, in both interface languages.
const collator = new Intl.Collator('cs');

export function sortCategories(names) {
  return names.sort(collator.compare);
}

// A movement of amount 0 makes its category used in neither kind.
const ofKind = (kind, castka) => (kind === 'income' ? castka > 0 : castka < 0);

// Both kinds at once, cached per ledger array and revision: the editors ask for both lists every
// time they open. Each category counts the movements that use it, so after an edit of a few rows
// (rows are never changed in place: a changed row is a new object) the counts follow from those
// rows alone, and the lists are sorted again only when a category came or went.
let usedCache = { ledger: null, rev: NaN, length: -1, rows: null, counts: null, lists: null };

// Rows that may differ from the cached rows for the counts to follow from them.
const RECOUNTED_ROWS = 8;

function countRow(counts, r, by) {
  if (!r || r.typ !== MOVEMENT || !r.kategorie) return false;
  const map = r.castka > 0 ? counts.income : r.castka < 0 ? counts.expense : null;
  if (!map) return false;
  const n = (map.get(r.kategorie) || 0) + by;
  if (n === 0) map.delete(r.kategorie);
  else map.set(r.kategorie, n);
  return n === 0 || n === by;
}

function usedLists(ctx) {
  const ledger = ctx.ledger;
  const c = usedCache;
  if (c.ledger === ledger && c.rev === ctx.rev && c.length === ledger.length) return c.lists;
  let { counts, lists } = c;
  const changed = counts ? changedRows(c.rows, ledger, RECOUNTED_ROWS) : null;
  if (changed) {
    let came = false;
    for (const i of changed) {
      if (countRow(counts, c.rows[i], -1)) came = true;
      if (countRow(counts, ledger[i], 1)) came = true;
    }
    if (came) lists = listsOf(counts);
  } else {
    counts = { income: new Map(), expense: new Map() };
    for (const r of ledger) countRow(counts, r, 1);
    lists = listsOf(counts);
  }
  usedCache = { ledger, rev: ctx.rev, length: ledger.length, rows: ledger.slice(), counts, lists };
  return lists;
}

const listsOf = (counts) => ({ income: sortCategories([...counts.income.keys()]), expense: sortCategories([...counts.expense.keys()]) });

export function usedCategories(ctx, kind) {
  return usedLists(ctx)[kind === 'income' ? 'income' : 'expense'].slice();
}

function manualOf(config, kind) {
  const cats = config && config.categories;
  const list = cats && cats[kind === 'income' ? 'income' : 'expense'];
  return Array.isArray(list) ? list : [];
}

export function manualCats(ctx, kind) {
  return manualOf(ctx.config, kind).slice();
}

export function allCategories(ctx, kind) {
  const names = new Set(usedLists(ctx)[kind === 'income' ? 'income' : 'expense']);
  for (const n of manualOf(ctx.config, kind)) if (typeof n === 'string' && n !== '') names.add(n);
  return sortCategories([...names]);
}

function categoriesWith(config, kind, list) {
  const k = kind === 'income' ? 'income' : 'expense';
  return {
    expense: manualOf(config, 'expense').slice(),
    income: manualOf(config, 'income').slice(),
    [k]: list,
  };
}

// Adds a hand-typed name (trimmed) to the kind's manual list unless it is there already or a
// movement of that kind already uses it.
export function withCategoryAdded(ctx, kind, name) {
  const n = String(name ?? '').trim();
  if (!n) return null;
  const list = manualOf(ctx.config, kind);
  if (list.includes(n) || usedLists(ctx)[kind === 'income' ? 'income' : 'expense'].includes(n)) return null;
  return categoriesWith(ctx.config, kind, [...list, n]);
}

// Every row carrying exactly `from` gets the new name, whatever its sign, type or account; the
// kind's manual list has the name replaced and repeats dropped (first position kept). Renaming to
// a name that exists merges the two categories.
export function withCategoryRenamed(ctx, kind, from, to) {
  const n = String(to ?? '').trim();
  if (!n || n === from) return null;
  const ledger = ctx.ledger.map((r) => (r.kategorie === from ? { ...r, kategorie: n } : r));
  const renamed = manualOf(ctx.config, kind).map((x) => (x === from ? n : x));
  return { ledger, categories: categoriesWith(ctx.config, kind, [...new Set(renamed)]) };
}

// Clears the category of every row carrying exactly `name` and drops it from the kind's manual list.
export function withCategoryDeleted(ctx, kind, name) {
  const ledger = ctx.ledger.map((r) => (r.kategorie === name ? { ...r, kategorie: '' } : r));
  const kept = manualOf(ctx.config, kind).filter((x) => x !== name);
  return { ledger, categories: categoriesWith(ctx.config, kind, kept) };
}
