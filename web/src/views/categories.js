// The Categories tab: income and expense summed by category for the viewed month or year, and the
// management of the category lists (add a name by hand, rename or merge, delete). The lists also
// feed the category suggestions of the movement editors (catDatalist).
//
// The computations live in model/categories.js; the functions here read the page state.

import { state } from '../state.js';
import { L, MONTHS } from '../i18n.js';
import { fmt, esc } from '../format.js';
import { modelContext, catData } from '../model/index.js';
import * as cats from '../model/categories.js';
import { pushUndo, persist, saveConfig } from '../storage.js';
import { renderAll, wireViewButtons } from '../redraw.js';

const ctx = () => modelContext(state);

export const usedCategories = (kind) => cats.usedCategories(ctx(), kind);
export const manualCats = (kind) => cats.manualCats(ctx(), kind);
export const allCategories = (kind) => cats.allCategories(ctx(), kind);

// A suggestion list with the given id holding every name of the kind.
export function catDatalist(id, kind) {
  const opts = allCategories(kind).map((n) => `<option value="${esc(n)}"></option>`).join('');
  return `<datalist id="${esc(id)}">${opts}</datalist>`;
}

// ───────────── Sums ─────────────

// A category map (key → {inc, exp}) as the two tables: income rows with a sum above 0, largest
// first; expense rows with a sum below 0, largest expense first. Equal sums keep the map's order
// (first occurrence in the ledger), which the stable sort preserves.
export function catTables(map) {
  const income = [];
  const expense = [];
  for (const [name, { inc, exp }] of map) {
    if (inc > 0) income.push([name, inc]);
    if (exp < 0) expense.push([name, exp]);
  }
  income.sort((a, b) => b[1] - a[1]);
  expense.sort((a, b) => a[1] - b[1]);
  const total = (rows) => rows.reduce((s, r) => s + r[1], 0);
  return { income, expense, incomeTotal: total(income), expenseTotal: total(expense) };
}

function sumTable(rows, totalValue, cellClass) {
  const body = rows.length
    ? rows.map(([name, sum]) => `<tr><td>${esc(name)}</td><td class="${cellClass}">${fmt(sum)}</td></tr>`).join('')
    : `<tr><td colspan="2" class="empty-note">${L('žádná data', 'no data')}</td></tr>`;
  return `<table class="year"><thead><tr><th>${L('Kategorie', 'Category')}</th><th>${L('Částka', 'Amount')}</th></tr></thead>`
    + `<tbody>${body}<tr class="sum"><td>${L('Celkem', 'Total')}</td><td class="${cellClass}">${fmt(totalValue)}</td></tr></tbody></table>`;
}

// ───────────── Markup ─────────────

// The management rows of one kind: an editable name per category, a badge on names no movement
// of that kind uses yet, and a delete button.
export function catManageRows(kind) {
  const c = ctx();
  const all = cats.allCategories(c, kind);
  if (!all.length) return `<div class="empty-note">${L('žádné kategorie', 'no categories')}</div>`;
  const used = new Set(cats.usedCategories(c, kind));
  return all.map((n) => {
    const name = esc(n);
    const badge = used.has(n)
      ? ''
      : `<span class="badge" title="${L('zatím u žádné položky', 'not used by any item yet')}">${L('nepoužitá', 'unused')}</span>`;
    return `<div class="cm-row"><input class="cm-name" data-kind="${kind}" data-orig="${name}" value="${name}">${badge}`
      + `<button class="toolbtn tiny danger cm-del" data-kind="${kind}" data-name="${name}">✕</button></div>`;
  }).join('');
}

function manageColumn(kind) {
  const income = kind === 'income';
  const heading = income
    ? L('Správa příjmových kategorií', 'Manage income categories')
    : L('Správa výdajových kategorií', 'Manage expense categories');
  const placeholder = income
    ? L('nová příjmová kategorie…', 'new income category…')
    : L('nová výdajová kategorie…', 'new expense category…');
  return `<div class="cat-col"><div class="side-h">${heading}</div>${catManageRows(kind)}`
    + `<div class="cm-add"><input id="${income ? 'cmAddI' : 'cmAddE'}" placeholder="${placeholder}">`
    + `<button class="toolbtn tiny" data-add="${kind}">+ ${L('přidat', 'add')}</button></div></div>`;
}

export function renderCat() {
  const { viewYear, viewMonth, catPeriod } = state;
  const monthLabel = `${MONTHS[viewMonth]} ${viewYear}`;
  const yearLabel = `${L('Rok', 'Year')} ${viewYear}`;
  const period = catPeriod === 'month' ? monthLabel : yearLabel;
  const on = (p) => (catPeriod === p ? ' class="on"' : '');
  const t = catTables(catData(ctx(), { catPeriod, viewYear, viewMonth }, state.lang));

  return `<div class="catwrap">`
    + `<div class="segbtns wrap" id="catPeriodSel">`
    + `<button data-p="month"${on('month')}>${L('Měsíc', 'Month')} — ${monthLabel}</button>`
    + `<button data-p="year"${on('year')}>${yearLabel}</button></div>`
    + `<div class="cat-cols">`
    + `<div class="cat-col"><div class="side-h">${L('Příjmy', 'Income')} — ${period}</div>${sumTable(t.income, t.incomeTotal, 'pos')}</div>`
    + `<div class="cat-col"><div class="side-h">${L('Výdaje', 'Expenses')} — ${period}</div>${sumTable(t.expense, t.expenseTotal, 'neg')}</div>`
    + `</div>`
    + `<div class="cat-cols cat-manage">${manageColumn('income')}${manageColumn('expense')}</div>`
    + `</div>`;
}

// ───────────── Management ─────────────

export function catAdd(kind, name) {
  if (!String(name ?? '').trim()) return;
  const next = cats.withCategoryAdded(ctx(), kind, name);
  if (next) {
    state.config.categories = next;
    saveConfig();
  }
  renderAll();
}

export function catRename(kind, from, to) {
  const next = cats.withCategoryRenamed(ctx(), kind, from, to);
  if (!next || !pushUndo()) return;
  state.ledger = next.ledger;
  state.config.categories = next.categories;
  saveConfig();
  persist();
}

export function catDelete(kind, name) {
  const question = L(
    `Smazat kategorii „${name}"? Odebere se z položek (ty zůstanou bez kategorie).`,
    `Delete category "${name}"? It will be removed from items (they stay uncategorized).`,
  );
  if (!window.confirm(question)) return;
  if (!pushUndo()) return;
  const next = cats.withCategoryDeleted(ctx(), kind, name);
  state.ledger = next.ledger;
  state.config.categories = next.categories;
  saveConfig();
  persist();
}

export function wireCat(main) {
  wireViewButtons(main, '#catPeriodSel button', 'catPeriod', 'p');
  for (const f of main.querySelectorAll('.cm-name')) {
    f.onchange = () => {
      // A blank name renames nothing: show the name the category still has.
      if (!f.value.trim()) f.value = f.dataset.orig;
      else catRename(f.dataset.kind, f.dataset.orig, f.value);
    };
  }
  for (const b of main.querySelectorAll('.cm-del')) {
    b.onclick = () => catDelete(b.dataset.kind, b.dataset.name);
  }
  const addId = (kind) => (kind === 'income' ? 'cmAddI' : 'cmAddE');
  // The re-render replaces the add field; the fresh one gets the focus back, so that the next
  // name can be typed straight away.
  const addFrom = (kind, value) => {
    catAdd(kind, value);
    document.getElementById(addId(kind))?.focus();
  };
  for (const b of main.querySelectorAll('[data-add]')) {
    b.onclick = () => addFrom(b.dataset.add, document.getElementById(addId(b.dataset.add))?.value);
  }
  for (const f of main.querySelectorAll('.cm-add input')) {
    f.onkeydown = (e) => {
      if (e.key !== 'Enter' || e.isComposing) return;
      e.preventDefault();
      addFrom(f.id === 'cmAddI' ? 'income' : 'expense', f.value);
    };
  }
}
