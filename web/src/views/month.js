// The Month tab: the month strip in the top bar, the calendar with the expense panel beside it,
// and the list of the month's items in which every row is an open editor. Typing in the list's
// search or switching its sign filter touches the list alone (it takes rows out and puts them
// back); a saved row redraws only the sidebar (series.js), so the row keeps its focus.

import { state } from '../state.js';
import { L, MONTHS, DOW, plural } from '../i18n.js';
import { fmt, cls, esc } from '../format.js';
import { todayISO, daysInMonth } from '../dates.js';
import { modelContext, itemsOnDay, isInternalTransfer, flowAccounts, accountsInLedger } from '../model/index.js';
import { monthItems as selectItems, leadingBlanks, monthExpenses, plainAmount, balancesAfter } from '../model/month.js';
import { enhanceSelects } from '../shell.js';
import { afterFrame } from '../frame.js';
import { renderAll } from '../redraw.js';
import { catDatalist } from './categories.js';
import { openDay } from './editor.js';
import { saveRow, delItem, openMakeRegular } from './series.js';
import { setShownRow, forgetShownRows } from './listed.js';

const pad2 = (n) => String(n).padStart(2, '0');
const DAY_ITEMS = 5;

// ───────────── Month strip ─────────────

export function monthStrip() {
  const current = todayISO().slice(0, 7) === `${state.viewYear}-${pad2(state.viewMonth + 1)}`;
  const months = MONTHS.map((name, m) =>
    `<button class="mstrip-b${m === state.viewMonth ? ' on' : ''}" data-m="${m}">${name.slice(0, 3)}</button>`).join('');
  return `<div class="mstrip"><div class="mstrip-months">${months}</div>`
    + `<button id="btnToday" class="mstrip-today${current ? ' muted' : ''}">${L('Dnes', 'Today')}</button></div>`;
}

// ───────────── Calendar ─────────────

function dayItem(ctx, r, future) {
  const transfer = isInternalTransfer(ctx, r);
  const label = (transfer ? '⇄ ' : '') + esc(r.popis || r.kategorie || '—');
  return `<div class="it${future ? ' future' : ''}${transfer ? ' transfer' : ''}">`
    + `<span class="lbl">${label}</span><span class="amt ${cls(r.castka)}">${fmt(r.castka)}</span></div>`;
}

export function renderCalendar(ctx = modelContext(state), today = todayISO()) {
  const y = state.viewYear;
  const m = state.viewMonth;
  const parts = DOW.map((d) => `<div class="dow">${d}</div>`);
  parts.push('<div class="cell empty"></div>'.repeat(leadingBlanks(y, m)));
  const prefix = `${y}-${pad2(m + 1)}-`;
  const n = daysInMonth(y, m);
  for (let d = 1; d <= n; d++) {
    const iso = prefix + pad2(d);
    const when = iso === today ? 'today' : iso < today ? 'past' : 'future';
    const items = itemsOnDay(ctx, iso);
    const shownItems = items.slice(0, DAY_ITEMS).map((r) => dayItem(ctx, r, when === 'future')).join('');
    const more = items.length > DAY_ITEMS
      ? `<div class="more">+${items.length - DAY_ITEMS} ${plural(items.length - DAY_ITEMS, ['další', 'další', 'dalších'], ['more', 'more'])}</div>`
      : '';
    parts.push(`<div class="cell ${when}" data-date="${iso}" tabindex="0" role="button"><div class="dnum">${d}</div>${shownItems}${more}</div>`);
  }
  return `<div class="cal">${parts.join('')}</div>`;
}

// ───────────── Expense panel ─────────────

export function monthAside(ctx = modelContext(state)) {
  const { cats, total } = monthExpenses(ctx, state.viewYear, state.viewMonth, state.lang);
  const head = `<div class="side-h">${L('Kam to teče', 'Where it goes')} — ${MONTHS[state.viewMonth]}</div>`;
  if (!cats.length) {
    return `<aside id="monthAside">${head}<div class="empty-note">${L('žádné výdaje tento měsíc', 'no expenses this month')}</div></aside>`;
  }
  const rows = cats.map((c) => `<div class="ma-row"><div class="ma-top"><span title="${esc(c.name)}">${esc(c.name)}</span>`
    + `<b class="neg">${fmt(c.sum)}</b></div><div class="ma-bar"><span style="width:${c.pct}%"></span></div></div>`).join('');
  const tot = `<div class="ma-tot"><span>${L('Výdaje celkem', 'Total expenses')}</span><b class="neg">${fmt(total)}</b></div>`;
  return `<aside id="monthAside">${head}${rows}${tot}</aside>`;
}

// ───────────── Item list ─────────────

export function monthItems(ctx = modelContext(state)) {
  return selectItems(ctx, state);
}

const option = (value, selected) =>
  `<option value="${esc(value)}"${selected ? ' selected' : ''}>${esc(value)}</option>`;

// The account lists every row offers, taken once per list.
function rowChoices(ctx) {
  return { flow: flowAccounts(ctx), all: accountsInLedger(ctx) };
}

// One always-open row editor. `choices` may be passed in when many rows are drawn at once.
export function editRow(r, idx, today, ctx = modelContext(state), choices = rowChoices(ctx), extraClass = '', after = undefined) {
  const out = r.castka < 0;
  const transfer = isInternalTransfer(ctx, r);
  const proti = r.protiucet || '';
  // A counter-account that is no longer a known account is still offered, so the row shows it
  // and a save of another field keeps it.
  const protiNames = proti && !choices.all.includes(proti) ? [proti, ...choices.all] : choices.all;
  const sign = (s, cs, en) =>
    `<button type="button" data-s="${s}" data-sign="${s}"${(s === 'out') === out ? ' class="on"' : ''}>${L(cs, en)}</button>`;
  return `<div class="erow${r.datum > today ? ' future' : ''}${extraClass}" data-idx="${idx}" data-transfer="${transfer ? 1 : 0}"><div class="ie-grid">`
    + `<input type="date" class="ie-datum" value="${esc(r.datum)}">`
    + `<input class="ie-popis" value="${esc(r.popis)}" placeholder="${L('popis', 'description')}">`
    + `<div class="segbtns ie-sign" data-sign="${out ? 'out' : 'in'}">${sign('out', 'Výdaj', 'Expense')}${sign('in', 'Příjem', 'Income')}</div>`
    + `<input class="ie-castka" inputmode="decimal" value="${plainAmount(r.castka)}" placeholder="${L('částka', 'amount')}">`
    + `<select class="ie-ucet">${choices.flow.map((a) => option(a, a === r.ucet)).join('')}</select>`
    + `<input class="ie-kat" list="${out ? 'catlist-out' : 'catlist-in'}" value="${esc(r.kategorie)}" placeholder="${L('kategorie', 'category')}">`
    + `<select class="ie-proti" title="${L('protiúčet (převod / splátka úvěru)', 'counter-account (transfer / loan payment)')}">`
    + `<option value=""${proti ? '' : ' selected'}>${L('— bez protiúčtu —', '— no counter-account —')}</option>`
    + `${protiNames.map((a) => option(a, a === proti)).join('')}</select>`
    + (r.link
      ? `<span class="ie-serie-tag" title="${L('opakovaná série — změna se zeptá, kam se má projevit', 'recurring series — an edit asks where to apply')}">↻ ${L('série', 'series')}</span>`
      : '')
    + (transfer
      ? `<span class="ie-transfer-tag" title="${L('interní převod — nepočítá se do příjmů/výdajů', 'internal transfer — not counted as income/expense')}">⇄ ${L('převod', 'transfer')}</span>`
      : '')
    + balanceAfterMarkup(after)
    + `<div class="ie-acts"><button class="mli-btn mli-reg" data-idx="${idx}" title="${L('zopakovat do měsíců', 'repeat into months')}">↻</button>`
    + `<button class="mli-btn mli-del" data-idx="${idx}" title="${L('smazat', 'delete')}">✕</button></div>`
    + '</div></div>';
}

// The account's projected balance after the item; empty where no balance was ever entered.
function balanceAfterMarkup(v) {
  if (v === undefined) return '';
  const tip = L('zůstatek účtu po této položce (odhad)', 'account balance after this item (estimate)');
  return v === null
    ? `<span class="ie-bal unknown" title="${tip}"></span>`
    : `<span class="ie-bal ${cls(v)}" title="${tip}">${fmt(v)}</span>`;
}

// The rows drawn with the list itself, and the size of each later slice. Laying out a row of
// fields costs the engine about 0.6 ms; a month of the generated ten-year ledger has 170 rows, of
// which a window shows a few under the calendar. The list is drawn with the rows the window can
// show (at least MIN_FIRST_ROWS, at most FIRST_ROWS), the others follow.
const FIRST_ROWS = 30;
const MIN_FIRST_ROWS = 8;
const SLICE_ROWS = 25;
// The calendar above the list is a week taller or shorter from month to month.
const LIST_TOP_SLACK = 160;

// Where the first row of the list stood in the main area's content and how tall it was, as
// measured after the frame that showed the list last.
let rowsGeom = null;
// The main area's scroll position and height as last seen (after a frame, and at each scroll).
// Read while a render builds its markup they would make the engine lay out the page as it was
// before the change, only to lay it out again with the change.
let mainView = null;
const scrollWatched = new WeakSet();

function measureRows(list) {
  const main = document.getElementById('main');
  const row = list.isConnected && list.querySelector('.erows .erow');
  if (!main || !row) return;
  const top = row.getBoundingClientRect().top - main.getBoundingClientRect().top + main.scrollTop;
  rowsGeom = { top, height: Math.max(20, row.offsetHeight) };
  mainView = { scrollTop: main.scrollTop, height: main.clientHeight };
  if (!scrollWatched.has(main)) {
    scrollWatched.add(main);
    main.addEventListener('scroll', () => { if (mainView) mainView.scrollTop = main.scrollTop; }, { passive: true });
  }
}

// How many rows the list is drawn with: enough to fill the window at its scroll position.
// Before any list was measured (the first one after start-up) the fewest: at the top of the Month
// tab the calendar fills most of the window, and every row drawn with the list lengthens the
// first layout of the page; any rows the window does show follow a frame later.
function firstShownRows() {
  if (!rowsGeom || !mainView) return MIN_FIRST_ROWS;
  const bottom = mainView.scrollTop + mainView.height;
  const need = Math.ceil((bottom - Math.max(0, rowsGeom.top - LIST_TOP_SLACK)) / rowsGeom.height) + 2;
  return Math.min(FIRST_ROWS, Math.max(MIN_FIRST_ROWS, need));
}

// The month's items in list order, each with its row markup and, once made, its row element:
// { idx, future, html, el }. The list on the page holds the rows of the selected items (the
// search and the sign filter select), in this order. A row that stops being selected is taken out
// of the list and kept, fields and all, for when it is selected again, so typing in the search
// never draws the fields of a busy month anew.
// `built` is what the last renderMonthList made; `rows` is what the list on the page holds, with
// the divider element. A render that keeps the list on the page (its markup came out the same)
// keeps that list's rows; a new list takes the ones built for it.
let built = { entries: [], divider: '' };
let rows = { list: null, entries: [], divider: null, streaming: false };

const elementOf = (html) => {
  const t = document.createElement('div');
  t.innerHTML = html;
  return t.firstElementChild;
};

// Takes over what the last render built for `list`. A new list takes the rows drawn with it. A list
// the render kept (its first rows came out the same) keeps its rows whose markup is unchanged; a
// row further down that changed (an item edited in a dialog) is made anew.
function takeBuilt(list) {
  const { entries, divider } = built;
  built = { entries: [], divider: '' };
  if (rows.list !== list) {
    const drawn = list.querySelectorAll('.erows > .erow');
    const chosen = entries.filter((e) => e.selected);
    drawn.forEach((el, i) => { if (chosen[i]) chosen[i].el = el; });
    rows = {
      list, entries, streaming: false,
      divider: list.querySelector('.erows > .mli-div') || (divider ? elementOf(divider) : null),
    };
    return;
  }
  if (!entries.length && rows.entries.length) return; // not a render of this list
  const before = new Map(rows.entries.map((e) => [e.idx, e]));
  const renewed = [];
  for (const e of entries) {
    const o = before.get(e.idx);
    if (o && o.el && o.html === e.html) e.el = o.el;
    else if (o?.el?.isConnected && e.selected) renewed.push(e);
  }
  const kept = new Set(entries.map((e) => e.el));
  for (const o of rows.entries) if (o.el && !kept.has(o.el)) o.el.remove();
  rows.entries = entries;
  if (!rows.divider && divider) rows.divider = elementOf(divider);
  // A changed row that was on the page is back in the same frame, not a slice later.
  if (renewed.length) addRows(list, renewed);
}

// Makes the row elements of the given entries, in one parse.
function makeRows(entries) {
  const fresh = entries.filter((e) => !e.el);
  if (!fresh.length) return;
  const tail = document.createElement('div');
  tail.innerHTML = fresh.map((e) => e.html).join('');
  const els = [...tail.children];
  fresh.forEach((e, i) => { e.el = els[i]; });
  for (const el of els) enhanceSelects(el);
}

// Puts exactly `want` (elements, in list order) into `erows`: the others are taken out, the
// missing ones inserted in place, the ones already there stay untouched.
function placeRows(erows, want) {
  const keep = new Set(want);
  for (const el of [...erows.children]) if (!keep.has(el)) el.remove();
  let ref = erows.firstElementChild;
  for (const el of want) {
    if (el === ref) ref = ref.nextElementSibling;
    else erows.insertBefore(el, ref);
  }
}

// The rows and the divider the list shows for the selected entries: the divider goes directly
// before the first selected item after today.
function wanted(selected) {
  const want = [];
  let divided = false;
  for (const e of selected) {
    if (!divided && e.future && rows.divider) {
      want.push(rows.divider);
      divided = true;
    }
    want.push(e.el);
  }
  return want;
}

// Marks the last selected row (its hairline below is left out), also while later rows are to come.
function markLast(list, selected) {
  for (const el of list.querySelectorAll('.erows > .erow.last')) el.classList.remove('last');
  const last = selected.at(-1);
  if (last?.el) last.el.classList.add('last');
}

// Puts the rows of the selected entries `added` into the list with those already on the page, in
// list order; the rows of entries no longer selected are taken out. False without a row block.
function addRows(list, added) {
  const erows = list.querySelector('.erows');
  if (!erows) return false;
  makeRows(added);
  const adding = new Set(added);
  const selected = rows.entries.filter((e) => e.selected);
  placeRows(erows, wanted(selected.filter((e) => adding.has(e) || e.el?.isConnected)));
  markLast(list, selected);
  return true;
}

// Appends the selected rows still to come to the list on the page, a slice after each frame, so
// the frames that show the month are not held up by rows below the window.
function streamRows(list) {
  if (rows.list !== list || rows.streaming) return;
  const missing = () => rows.entries.filter((e) => e.selected && !(e.el && e.el.isConnected));
  const step = () => {
    // A step of a list that was replaced meanwhile ends its run without touching the new one's.
    if (rows.list !== list || !list.isConnected) return;
    rows.streaming = false;
    const todo = missing();
    if (!todo.length || !addRows(list, todo.slice(0, SLICE_ROWS))) return;
    if (todo.length > SLICE_ROWS) {
      rows.streaming = true;
      afterFrame(step);
    }
  };
  if (!missing().length) return;
  rows.streaming = true;
  // The first slice waits for the frame after the one that shows the month, which is then not
  // held up either. The wait starts inside that first frame: a month that takes longer than
  // afterFrame's limit to draw must not get its slice before the second one.
  requestAnimationFrame(() => afterFrame(step));
}

// Brings the list on the page up to the selection: every selected row is there, in order, and
// no other.
function showRows(list) {
  const selected = rows.entries.filter((e) => e.selected);
  if (addRows(list, selected)) list.querySelector('.erows').classList.toggle('hidden', !selected.length);
  list.querySelector('.empty-note')?.classList.toggle('hidden', selected.length > 0);
}

const SIGNS = [['all', 'Vše', 'All'], ['in', 'Příjmy', 'Income'], ['out', 'Výdaje', 'Expenses']];

// The list shows the rows of the selected items, in the list's order, under the search bar; the
// rows of the month's other items are made when they are first selected (see `rows`).
export function renderMonthList(ctx = modelContext(state), today = todayISO()) {
  const all = selectItems(ctx, { viewYear: state.viewYear, viewMonth: state.viewMonth });
  const selected = new Set(monthItems(ctx).map((e) => e.idx));
  const segs = SIGNS.map(([s, cs, en]) =>
    `<button data-sign="${s}"${s === state.listSign ? ' class="on"' : ''}>${L(cs, en)}</button>`).join('');
  const bar = `<div class="listbar"><div class="side-h">${L('Položky', 'Items')} — ${MONTHS[state.viewMonth]} ${state.viewYear}</div>`
    + `<input id="listSearch" class="search" placeholder="${L('hledat popis / účet / kategorii…', 'search description / account / category…')}" title="${L('Hledat (Ctrl+F)', 'Search (Ctrl+F)')}" value="${esc(state.listFilter)}">`
    + `<div class="segbtns">${segs}</div></div>`;

  forgetShownRows();
  const choices = rowChoices(ctx);
  const after = balancesAfter(ctx, all);
  const entries = [];
  for (const { row, idx } of all) {
    entries.push({ idx, future: row.datum > today, selected: selected.has(idx), html: editRow(row, idx, today, ctx, choices, '', after.get(idx)), el: null });
    setShownRow(idx, row);
  }
  const chosen = entries.filter((e) => e.selected);
  const last = chosen.at(-1);
  if (last) last.html = last.html.replace('<div class="erow', '<div class="erow last');
  // A busy month has more rows than a window shows: the first ones go in with the list, the
  // others follow in slices after the frames that show them (see streamRows).
  const first = chosen.slice(0, chosen.length > MIN_FIRST_ROWS ? firstShownRows() : chosen.length);
  const divider = `<div class="mli-div"><span>${L('naplánováno (odhad)', 'planned (estimate)')}</span></div>`;
  const futureAt = first.findIndex((e) => e.future);
  const drawn = first.map((e, i) => (i === futureAt ? divider : '') + e.html).join('');
  // The divider exists once per list; where no selected item of the first rows is after today it
  // waits outside the list for a later row (or a later selection) that needs it.
  built = { entries, divider: futureAt < 0 && entries.some((e) => e.future) ? divider : '' };
  const none = !chosen.length;
  const body = (all.length ? `<div class="erows${none ? ' hidden' : ''}">${drawn}</div>` : '')
    + `<div class="empty-note${none ? '' : ' hidden'}">${L('žádné položky', 'no items')}</div>`;
  return `<div class="mlist">${bar}${body}${catDatalist('catlist-out', 'expense')}${catDatalist('catlist-in', 'income')}</div>`;
}

// Applies the search and the sign filter to the list on the page (see showRows): the divider stays
// before the first shown item after today, and the empty note shows when nothing is left. Rows
// keep their fields, as after a light row save.
function showSelected(list, ctx = modelContext(state)) {
  const selected = new Set(monthItems(ctx).map((e) => e.idx));
  for (const e of rows.entries) e.selected = selected.has(e.idx);
  showRows(list);
  for (const b of list.querySelectorAll('.listbar .segbtns button')) b.classList.toggle('on', b.dataset.sign === state.listSign);
}

// ───────────── The tab as a whole ─────────────

// The tab's content in its two parts: the calendar with the panel, and the list.
export function monthParts() {
  const ctx = modelContext(state);
  const today = todayISO();
  return [`<div class="month-top">${renderCalendar(ctx, today)}${monthAside(ctx)}</div>`, renderMonthList(ctx, today)];
}

export function wireMonth(main) {
  for (const b of main.querySelectorAll('.mstrip-b')) {
    b.onclick = () => {
      state.viewMonth = Number(b.dataset.m);
      renderAll();
    };
  }
  const today = main.querySelector('#btnToday');
  if (today) {
    today.onclick = () => {
      const t = todayISO();
      state.viewYear = Number(t.slice(0, 4));
      state.viewMonth = Number(t.slice(5, 7)) - 1;
      renderAll();
    };
  }
  wireCalendar(main);
  wireMonthList();
}

function wireCalendar(root) {
  for (const c of root.querySelectorAll('.cal .cell[data-date]')) c.onclick = () => openDay(c.dataset.date);
}

// A saved row of the list changes the sums of the calendar and of the expense panel: both are
// drawn again with the sidebar, while the list itself, its order and its focus stay as they are.
export function refreshMonthTop() {
  const top = document.querySelector('#main .month-top');
  if (!top) return;
  const ctx = modelContext(state);
  top.innerHTML = renderCalendar(ctx, todayISO()) + monthAside(ctx);
  wireCalendar(top);
}

export function wireMonthList() {
  rewireList();
}

const listBlock = () => document.querySelector('#main .mlist');

// The list's handlers sit on the list block and find their row from the event, so a list of
// hundreds of rows is wired by a handful of assignments.
export function rewireList() {
  const list = listBlock();
  if (!list) return;

  list.onclick = (e) => {
    const b = e.target.closest('button');
    if (!b || !list.contains(b)) return;
    if (b.closest('.listbar')) {
      if (b.dataset.sign) {
        state.listSign = b.dataset.sign;
        rerenderList(false);
      }
      return;
    }
    const row = b.closest('.erow');
    if (!row) return;
    const idx = Number(row.dataset.idx);
    if (b.classList.contains('mli-del')) {
      e.stopPropagation();
      delItem(idx);
    } else if (b.classList.contains('mli-reg')) {
      e.stopPropagation();
      openMakeRegular(idx);
    } else if (b.dataset.s) {
      const group = b.parentElement;
      group.dataset.sign = b.dataset.s;
      for (const o of group.querySelectorAll('button')) o.classList.toggle('on', o === b);
      row.querySelector('.ie-kat').setAttribute('list', b.dataset.s === 'out' ? 'catlist-out' : 'catlist-in');
      if (saveRow(idx)) refreshMonthTop();
    }
  };

  list.onchange = (e) => {
    const row = e.target.closest('.erow');
    if (row && saveRow(Number(row.dataset.idx))) refreshMonthTop();
  };

  // Enter commits a field by leaving it, so its change event saves it. Buttons keep their own
  // Enter, and a drop-down field opens its option list (its own handler stops the key first).
  list.onkeydown = (e) => {
    if (e.key !== 'Enter' || e.isComposing) return;
    const t = e.target;
    if (!t.closest('.erow') || t.tagName === 'BUTTON') return;
    e.preventDefault();
    t.blur();
  };

  const search = list.querySelector('#listSearch');
  search.oninput = () => {
    state.listFilter = search.value;
    rerenderList(true);
  };
  search.onfocus = () => snapToList();

  enhanceSelects(list);
  takeBuilt(list);
  streamRows(list);
  afterFrame(() => measureRows(list));
}

// Brings the list up to the search text and the sign filter; the calendar, the panel and the
// sidebar stay. The search field is never replaced, so it keeps its focus and caret; with
// focusSearch the list is also scrolled up under the top bar.
export function rerenderList(focusSearch) {
  const list = listBlock();
  if (!list) return;
  showSelected(list);
  if (focusSearch) {
    const s = list.querySelector('#listSearch');
    if (document.activeElement !== s) {
      s.focus();
      const end = s.value.length;
      s.setSelectionRange(end, end);
    }
    snapToList();
  }
}

// Scrolls the main area so that the list's search bar sits right under the pinned top bar.
export function snapToList() {
  const main = document.getElementById('main');
  const list = main && main.querySelector('.mlist');
  if (!list) return;
  const topbar = main.querySelector('.topbar');
  const offset = list.getBoundingClientRect().top - main.getBoundingClientRect().top + main.scrollTop;
  main.scrollTop = offset - (topbar ? topbar.offsetHeight : 0);
}
