// The Month tab: the month strip in the top bar, the calendar with the expense panel beside it,
// and the list of the month's items in which every row is an open editor. The list draws the rows
// in and near the view, at rest in light cells that become fields when used (rowcells.js). Typing
// in the list's search or switching its sign filter touches the list alone; a saved row redraws
// only the sidebar (series.js), so the row keeps its focus.

import { state } from '../state.js';
import { L, MONTHS, DOW, plural } from '../i18n.js';
import { fmt, cls, esc } from '../format.js';
import { todayISO, daysInMonth } from '../dates.js';
import { modelContext, itemsOnDay, isInternalTransfer, flowAccounts, accountsInLedger } from '../model/index.js';
import { monthItems as selectItems, leadingBlanks, monthExpenses, plainAmount, balancesAfter } from '../model/month.js';
import { enhanceSelects, openSelPop } from '../shell.js';
import { parseAmount } from '../csv.js';
import { readTypedDate } from '../model/datetext.js';
import { renderAll, changedInPlace } from '../redraw.js';
import { placeParts, adoptParts } from '../place.js';
import { catDatalist } from './categories.js';
import { openDay } from './editor.js';
import { saveRow, delItem, openMakeRegular } from './series.js';
import { setShownRow, forgetShownRows, shownRow } from './listed.js';
import { markBad } from './typed.js';
import {
  FIELDS, setRowChoices, cellTexts, fieldCell, rowTexts, realizeRow, lightenRow, isLightRow, restingAmount,
} from './rowcells.js';
import { openDatePick, onDateIcon, datePickKey, datePickField } from './datepick.js';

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
  calendar = { parts: calendarParts(ctx, today), placed: null };
  return `<div class="cal">${calendar.parts.join('')}</div>`;
}

// The calendar drawn last: its parts, and what placeParts placed of them since; and the markup of
// the expense panel drawn last.
let calendar = { parts: [], placed: null };
let asideShown = null;

// The calendar's markup as parts, each one element: the weekday heads, the blanks, the days.
function calendarParts(ctx, today) {
  const y = state.viewYear;
  const m = state.viewMonth;
  const parts = DOW.map((d) => `<div class="dow">${d}</div>`);
  for (let i = leadingBlanks(y, m); i > 0; i--) parts.push('<div class="cell empty"></div>');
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
  return parts;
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

// The account lists every row offers, taken once per list.
function rowChoices(ctx) {
  return { flow: flowAccounts(ctx), all: accountsInLedger(ctx) };
}

// The account's projected balance after the item; empty where no balance was ever entered.
function balanceAfterMarkup(v) {
  if (v === undefined) return '';
  const tip = L('zůstatek účtu po této položce (odhad)', 'account balance after this item (estimate)');
  return v === null
    ? `<span class="ie-bal unknown" title="${tip}"></span>`
    : `<span class="ie-bal ${cls(v)}" title="${tip}">${fmt(v)}</span>`;
}

// One row of the list: light cells at rest (rowcells.js), or real fields with `texts` and `sign`
// where the row holds typing that was not saved.
export function editRow(r, idx, today, ctx = modelContext(state), { after, texts, sign, last = false } = {}) {
  const s = sign ?? (r.castka < 0 ? 'out' : 'in');
  const t = texts ?? cellTexts(r, plainAmount(r.castka));
  const real = !!texts;
  const transfer = isInternalTransfer(ctx, r);
  const cell = (c) => fieldCell(c, t, s, real);
  const signBtn = (v, cs, en) =>
    `<button type="button" data-s="${v}" data-sign="${v}"${v === s ? ' class="on"' : ''}>${L(cs, en)}</button>`;
  return `<div class="erow${r.datum > today ? ' future' : ''}${last ? ' last' : ''}" data-idx="${idx}" data-transfer="${transfer ? 1 : 0}"><div class="ie-grid">`
    + cell('ie-datum') + cell('ie-popis')
    + `<div class="segbtns ie-sign" data-sign="${s}">${signBtn('out', 'Výdaj', 'Expense')}${signBtn('in', 'Příjem', 'Income')}</div>`
    + cell('ie-castka') + cell('ie-ucet') + cell('ie-kat') + cell('ie-proti')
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

// ── The windowed list ──
// A busy month has hundreds of items, of which a window shows a dozen. The list holds the rows
// in and near the visible part of the main area; gaps stand in for the others, as tall as those
// rows are (measured once drawn, else as tall as the rows measured at this width), so the scroll
// height, the scrollbar and the scroll position are those of the whole list. Rows drawn above the
// view move the scroll position by the difference to their estimate, so nothing jumps.

const OVERSCAN_PX = 600;
// Row and divider heights before any was measured: a row on one line at the widest layout.
const DEFAULT_EST = { row: 49, div: 34 };
const DIVIDER = { key: 'div' };
// The markup each drawn line was made from.
const drawnFrom = new WeakMap();

// The last list's items, set by renderMonthList and taken by the wiring that follows it.
let pending = null;
// The list on the page: its block, its row container, every item of the month in list order
// ({ key, idx, row, future, after, selected }), the sequence shown (selected items with the
// divider), the drawn elements by key, the measured heights by key and the extra keys kept drawn
// for a Tab that leaves the drawn rows.
let win = null;
// Row and divider heights by width of the row container, as first measured there.
const estimates = new Map();
// Typing that was not saved, by ledger position: a row that scrolls out and back shows it again.
// Kept until the next full render.
const drafts = new Map();

const SIGNS = [['all', 'Vše', 'All'], ['in', 'Příjmy', 'Income'], ['out', 'Výdaje', 'Expenses']];

// The list block: the search bar, an empty row container (the rows are drawn by the wiring, which
// knows where the list is in the window) and the suggestion lists.
export function renderMonthList(ctx = modelContext(state), today = todayISO()) {
  const all = selectItems(ctx, { viewYear: state.viewYear, viewMonth: state.viewMonth });
  const selected = new Set(monthItems(ctx).map((e) => e.idx));
  const segs = SIGNS.map(([s, cs, en]) =>
    `<button data-sign="${s}"${s === state.listSign ? ' class="on"' : ''}>${L(cs, en)}</button>`).join('');
  const bar = `<div class="listbar"><div class="side-h">${L('Položky', 'Items')} — ${MONTHS[state.viewMonth]} ${state.viewYear}</div>`
    + `<input id="listSearch" class="search" placeholder="${L('hledat popis / účet / kategorii…', 'search description / account / category…')}" title="${L('Hledat (Ctrl+F)', 'Search (Ctrl+F)')}" value="${esc(state.listFilter)}">`
    + `<div class="segbtns">${segs}</div></div>`;

  forgetShownRows();
  drafts.clear();
  setRowChoices(rowChoices(ctx));
  const after = balancesAfter(ctx, all);
  const entries = all.map(({ row, idx }) => {
    setShownRow(idx, row);
    return { key: idx, idx, row, future: row.datum > today, after: after.get(idx), selected: selected.has(idx) };
  });
  // A render of the list on the page keeps its scroll position (see startWindow).
  const keepTop = win?.list.isConnected && win.month === `${state.viewYear}-${state.viewMonth}` ? win.top ?? null : null;
  pending = { entries, ctx, today, keepTop };
  const none = !selected.size;
  // The wiring makes the gap as tall as the list will be before anything is laid out, so a render
  // keeps the scroll position of a list scrolled far down. Its height is not in the markup: a
  // render of the same items then gives the same markup, and the block and its rows are kept.
  const body = (all.length ? `<div class="erows${none ? ' hidden' : ''}"><div class="erows-gap"></div></div>` : '')
    + `<div class="empty-note${none ? '' : ' hidden'}">${L('žádné položky', 'no items')}</div>`;
  return `<div class="mlist">${bar}${body}${catDatalist('catlist-out', 'expense')}${catDatalist('catlist-in', 'income')}</div>`;
}

// The lines the list shows: the selected items in order, the divider directly before the first
// one after today.
function sequence(entries) {
  const out = [];
  let divided = false;
  for (const e of entries) {
    if (!e.selected) continue;
    if (!divided && e.future) {
      out.push(DIVIDER);
      divided = true;
    }
    out.push(e);
  }
  return out;
}

function lineHtml(e, last) {
  if (e === DIVIDER) return `<div class="mli-div"><span>${L('naplánováno (odhad)', 'planned (estimate)')}</span></div>`;
  // A row saved since the list was drawn shows what was saved.
  const r = shownRow(e.idx) ?? e.row;
  const d = drafts.get(e.idx);
  return editRow(r, e.idx, win.today, win.ctx, { after: e.after, texts: d?.texts, sign: d?.sign, last });
}

// Puts the unsaved typing of a row that is taken off the page into `drafts`.
function keepDraft(el) {
  if (!el.classList.contains('erow') || isLightRow(el)) return;
  const idx = Number(el.dataset.idx);
  const r = shownRow(idx);
  if (!r) return;
  const texts = rowTexts(el);
  const sign = el.querySelector('.ie-sign').dataset.sign;
  const bad = [...el.querySelectorAll('.bad')].map((f) => ({ c: FIELDS.find((k) => f.classList.contains(k)), title: f.title }));
  if (unsaved(r, texts, sign)) drafts.set(idx, { texts, sign, bad });
  else drafts.delete(idx);
}

function unsaved(r, texts, sign) {
  const stored = cellTexts(r, plainAmount(r.castka));
  if (sign !== (r.castka < 0 ? 'out' : 'in')) return true;
  return Object.keys(stored).some((k) => k === 'datum'
    ? readTypedDate(texts.datum) !== r.datum
    : k === 'castka' ? parseAmount(texts.castka) !== Math.abs(Number(r.castka)) || !Number.isFinite(parseAmount(texts.castka))
      : String(texts[k] ?? '') !== String(stored[k] ?? ''));
}

const rowOf = (node) => (node && node.closest ? node.closest('.erows > .erow') : null);

// Brings the drawn lines up to the view: draws the lines in and near it (and the focused row, and
// any line kept for a Tab), takes the others off with the gaps standing in for them.
function updateWindow() {
  const w = win;
  if (!w || !w.erows.isConnected) return;
  const main = document.getElementById('main');
  const { seq, erows } = w;
  if (!seq.length || !main) {
    for (const el of w.drawn.values()) keepDraft(el);
    w.drawn.clear();
    erows.textContent = '';
    w.shown = '';
    return;
  }
  const width = erows.clientWidth;
  if (width !== w.width) {
    w.width = width;
    w.heights.clear();
    w.est = estimates.get(width) ?? w.est;
  }
  const hOf = (e) => w.heights.get(e.key) ?? (e === DIVIDER ? w.est.div : w.est.row);
  const viewTop = main.getBoundingClientRect().top - erows.getBoundingClientRect().top;
  w.top = main.scrollTop;
  const viewBottom = viewTop + main.clientHeight;
  const tops = new Array(seq.length);
  let off = 0;
  let first = -1;
  let last = -1;
  for (let i = 0; i < seq.length; i++) {
    tops[i] = off;
    off += hOf(seq[i]);
    if (first < 0 && off > viewTop - OVERSCAN_PX) first = i;
    if (tops[i] < viewBottom + OVERSCAN_PX) last = i;
  }
  const want = new Set();
  if (first >= 0) for (let i = first; i <= last; i++) want.add(i);
  const focused = rowOf(document.activeElement);
  for (let i = 0; i < seq.length; i++) {
    const e = seq[i];
    if (w.extra.has(e.key) || (focused && e !== DIVIDER && w.drawn.get(e.key) === focused)) want.add(i);
  }
  const order = [...want].sort((a, b) => a - b);
  const shownKey = order.join(',') + '|' + seq.length;
  if (shownKey === w.shown) return;
  w.shown = shownKey;

  // The elements of the wanted lines, the missing ones made in one parse.
  const keys = new Set(order.map((i) => seq[i].key));
  for (const [k, el] of w.drawn) {
    if (keys.has(k)) continue;
    keepDraft(el);
    el.remove();
    w.drawn.delete(k);
  }
  let fresh = order.filter((i) => !w.drawn.has(seq[i].key));
  const htmls = new Map(fresh.map((i) => [i, lineHtml(seq[i], i === seq.length - 1)]));
  if (w.reuse) {
    // A line the render before drew exactly so and nobody used since stays as it is.
    fresh = fresh.filter((i) => {
      const key = seq[i].key;
      const el = w.reuse.get(key);
      if (!el || drawnFrom.get(el) !== htmls.get(i) || el.parentNode !== erows) return true;
      w.drawn.set(key, el);
      return false;
    });
    w.reuse = null;
  }
  if (fresh.length) {
    const t = document.createElement('template');
    t.innerHTML = fresh.map((i) => htmls.get(i)).join('');
    const els = [...t.content.children];
    fresh.forEach((i, n) => {
      const e = seq[i];
      w.drawn.set(e.key, els[n]);
      drawnFrom.set(els[n], htmls.get(i));
      const d = e !== DIVIDER && drafts.get(e.idx);
      if (d) for (const b of d.bad) if (b.c) markBad(els[n].querySelector(`.${b.c}`), b.title);
    });
    for (const el of els) enhanceSelects(el);
  }

  // The lines in order with a gap wherever lines are left out.
  const nodes = [];
  let at = 0;
  for (const i of order) {
    if (tops[i] > at) nodes.push(gap(tops[i] - at));
    const el = w.drawn.get(seq[i].key);
    if (el.classList.contains('erow')) el.classList.toggle('last', i === seq.length - 1);
    nodes.push(el);
    at = tops[i] + hOf(seq[i]);
  }
  if (off > at) nodes.push(gap(off - at));
  placeNodes(erows, nodes);

  // Measure what was drawn now; the lines above the view move the scroll position by the
  // difference to the height they were counted with.
  const measured = fresh.map((i) => [seq[i], w.drawn.get(seq[i].key).offsetHeight, tops[i]]);
  let shift = 0;
  for (const [e, px, top] of measured) if (top < viewTop) shift += px - hOf(e);
  for (const [e, px] of measured) w.heights.set(e.key, px);
  // The first row measured at a width is the estimate for all rows not drawn yet there: the
  // lines are counted again with it (before the frame shows anything).
  let relearn = false;
  if (!estimates.has(width)) {
    const row = measured.find(([e]) => e !== DIVIDER);
    const div = measured.find(([e]) => e === DIVIDER);
    if (row) {
      w.est = { row: row[1], div: div ? div[1] : w.est.div };
      estimates.set(width, w.est);
      relearn = true;
    }
  }
  if (shift) main.scrollTop += shift;
  if (relearn) {
    w.shown = '';
    updateWindow();
  }
}

function gap(px) {
  const g = document.createElement('div');
  g.className = 'erows-gap';
  g.style.height = `${px}px`;
  return g;
}

// Makes `nodes` the children of `box`, in order, moving none of the ones already there (a moved
// element would lose the focus).
function placeNodes(box, nodes) {
  const keep = new Set(nodes);
  for (const el of [...box.children]) if (!keep.has(el)) el.remove();
  let ref = box.firstElementChild;
  for (const el of nodes) {
    if (el === ref) ref = ref.nextElementSibling;
    else box.insertBefore(el, ref);
  }
}

// Starts the window of a freshly drawn (or kept) list block.
function startWindow(list) {
  const erows = list.querySelector('.erows');
  const p = pending;
  pending = null;
  if (win && win.list === list && !p) {
    updateWindow();
    return;
  }
  if (!p) return;
  const kept = win && win.list === list;
  const month = `${state.viewYear}-${state.viewMonth}`;
  // The same block kept by a render of the same month: the lines it drew at rest are taken again
  // where they come out the same (a balance entered changes the balances after a few rows, not the
  // rows); the others are drawn anew. Lines with fields in use are drawn anew, as a render must.
  const reuse = kept && win.month === month && erows
    ? new Map([...win.drawn].filter(([, el]) => el.classList.contains('mli-div') || isLightRow(el)))
    : null;
  win = {
    list, erows, entries: p.entries, ctx: p.ctx, today: p.today,
    seq: sequence(p.entries), drawn: new Map(), heights: reuse ? new Map(win.heights) : new Map(), extra: new Set(),
    width: reuse ? win.width : -1, est: estimates.get(win?.width) ?? DEFAULT_EST, shown: '',
    month, top: null, reuse,
  };
  if (!erows) return;
  // Otherwise its rows are drawn anew, in the place of a gap as tall as the new list.
  if (!reuse) erows.replaceChildren(gap(win.seq.reduce((sum, e) => sum + (e === DIVIDER ? win.est.div : win.est.row), 0)));
  watchScroll();
  // The list of a render stands where the old one stood, as tall; but while a dialog holds the
  // focus, taking the old parts out of the main area lays it out shorter for a moment, and the
  // engine pulls a list scrolled to its end up by that much. The position is put back.
  const main = document.getElementById('main');
  if (p.keepTop !== null && main && main.scrollTop !== p.keepTop) main.scrollTop = p.keepTop;
  updateWindow();
}

const scrollWatched = new WeakSet();
function watchScroll() {
  const main = document.getElementById('main');
  if (!main || scrollWatched.has(main)) return;
  scrollWatched.add(main);
  main.addEventListener('scroll', () => updateWindow(), { passive: true });
  window.addEventListener('resize', () => {
    if (win) win.shown = '';
    updateWindow();
  });
}

// Applies the search and the sign filter to the list on the page: the divider stays before the
// first shown item after today, and the empty note shows when nothing is left.
function showSelected(list, ctx = modelContext(state)) {
  if (!win || win.list !== list) return;
  const selected = new Set(monthItems(ctx).map((e) => e.idx));
  for (const e of win.entries) e.selected = selected.has(e.idx);
  win.seq = sequence(win.entries);
  win.shown = '';
  win.erows?.classList.toggle('hidden', !win.seq.length);
  list.querySelector('.empty-note')?.classList.toggle('hidden', win.seq.length > 0);
  updateWindow();
  for (const b of list.querySelectorAll('.listbar .segbtns button')) b.classList.toggle('on', b.dataset.sign === state.listSign);
}

// A Tab from a row's last stop (Shift+Tab from its first) goes to the next (previous) row, which
// may not be drawn: it is drawn now, before the key moves the focus on.
const STOPS = 'button, input, select, [tabindex]:not([tabindex="-1"])';
function drawNextForTab(e) {
  const row = rowOf(e.target);
  if (!row || !win) return;
  const stops = [...row.querySelectorAll(STOPS)];
  const back = e.shiftKey;
  if (e.target !== (back ? stops[0] : stops.at(-1))) return;
  const at = win.seq.findIndex((x) => x !== DIVIDER && win.drawn.get(x.key) === row);
  if (at < 0) return;
  for (let i = at + (back ? -1 : 1); i >= 0 && i < win.seq.length; i += back ? -1 : 1) {
    const x = win.seq[i];
    win.extra.add(x.key);
    if (x !== DIVIDER) break;
  }
  updateWindow();
}

// A Tab from the list bar's last stop goes to the list's first row, as it would in a list drawn
// whole; with the list scrolled deep that row is not drawn, so it is drawn before the key moves
// the focus on.
function drawFirstForTab(e) {
  if (e.shiftKey || !win) return false;
  const bar = e.target.closest?.('.listbar');
  if (!bar) return false;
  if (e.target !== [...bar.querySelectorAll(STOPS)].at(-1)) return true;
  const first = win.seq.find((x) => x !== DIVIDER);
  if (first) {
    win.extra.add(first.key);
    updateWindow();
  }
  return true;
}

// ───────────── The tab as a whole ─────────────

// The tab's content in its two parts: the calendar with the panel, and the list.
export function monthParts() {
  const ctx = modelContext(state);
  const today = todayISO();
  asideShown = monthAside(ctx);
  return [`<div class="month-top">${renderCalendar(ctx, today)}${asideShown}</div>`, renderMonthList(ctx, today)];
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

// A saved row of the list changes the sums of the calendar and of the expense panel: the days and
// the panel whose markup changed are drawn again with the sidebar, while the list itself, its
// order and its focus stay as they are.
export function refreshMonthTop() {
  const top = document.querySelector('#main .month-top');
  if (!top) return;
  const ctx = modelContext(state);
  const cal = top.querySelector('.cal');
  const parts = calendarParts(ctx, todayISO());
  if (cal) {
    const placed = calendar.placed?.box === cal ? calendar.placed : adoptParts(cal, calendar.parts);
    calendar = { parts, placed: placeParts(cal, parts, placed) };
  }
  const aside = monthAside(ctx);
  const old = top.querySelector('#monthAside');
  if (old && aside !== asideShown) old.outerHTML = aside;
  asideShown = aside;
  wireCalendar(top);
  changedInPlace(top);
}

export function wireMonthList() {
  rewireList();
}

const listBlock = () => document.querySelector('#main .mlist');

// Where in a light cell's text a press at (x, y) falls, as an offset into that text.
function offsetAt(cell, x, y) {
  const text = cell.firstChild;
  if (!text || text.nodeType !== 3) return 0;
  if (typeof document.caretPositionFromPoint === 'function') {
    const p = document.caretPositionFromPoint(x, y);
    if (p && p.offsetNode === text) return p.offset;
  } else if (typeof document.caretRangeFromPoint === 'function') {
    const r = document.caretRangeFromPoint(x, y);
    if (r && r.startContainer === text) return r.startOffset;
  }
  return text.length;
}

// The caret in the real field for an offset into the light cell's text. The amount at rest is
// grouped and signed ("−16 500"), the field plain ("16500"): the caret goes after as many digits.
function fieldOffset(c, lightText, off, value) {
  if (c !== 'ie-castka') return Math.min(off, value.length);
  const digits = lightText.slice(0, off).replace(/[^0-9.,]/g, '').length;
  let seen = 0;
  for (let i = 0; i < value.length; i++) {
    if (seen === digits) return i;
    if (/[0-9.,]/.test(value[i])) seen++;
  }
  return value.length;
}

const fieldClass = (el) => FIELDS.find((c) => el.classList.contains(c));

// Turns the row of a light cell into real fields and puts the focus into the cell's field.
function enterCell(cell, press) {
  const row = cell.closest('.erow');
  const c = fieldClass(cell);
  const lightText = cell.textContent;
  const off = press ? offsetAt(cell, press.clientX, press.clientY) : null;
  // Used, the row no longer shows only what it was drawn from: a render draws it anew.
  drawnFrom.delete(row);
  realizeRow(row);
  const field = row.querySelector(`.${c}`);
  field.focus({ preventScroll: !!press });
  if (field.tagName === 'SELECT') {
    if (press) openSelPop(field);
    return;
  }
  if (off === null) field.select();
  else {
    const at = fieldOffset(c, lightText, off, field.value);
    field.setSelectionRange(at, at);
  }
  if (press && c === 'ie-datum' && onDateIcon(field, press.clientX)) openDatePick(field);
}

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
    drawnFrom.delete(row);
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
      const amount = row.querySelector('.ie-castka.lt');
      if (amount) amount.textContent = restingAmount(amount.dataset.v, b.dataset.s);
      if (saveRow(idx)) refreshMonthTop();
    }
  };

  list.onchange = (e) => {
    const row = e.target.closest('.erow');
    if (row) drawnFrom.delete(row);
    if (row && saveRow(Number(row.dataset.idx))) refreshMonthTop();
  };

  // A press on a light cell makes its row real and puts the caret where the press was (or opens
  // the drawn list of an account); a press on a date field's icon opens its month grid.
  list.onmousedown = (e) => {
    if (e.button !== 0) return;
    const cell = e.target.closest('.erow .lt');
    if (cell) {
      e.preventDefault();
      enterCell(cell, e);
      return;
    }
    const date = e.target.closest('.erow input.ie-datum');
    if (date && onDateIcon(date, e.clientX)) {
      e.preventDefault();
      if (document.activeElement !== date) date.focus({ preventScroll: true });
      openDatePick(date);
    }
  };

  // A light cell reached by the keyboard becomes its real field, its text selected as a field's
  // is on Tab; the Tab that brought it there is done with the lines kept drawn for it.
  list.addEventListener('focusin', (e) => {
    const cell = e.target.closest?.('.erow .lt');
    if (win) win.extra.clear();
    if (cell) enterCell(cell, null);
  });

  // A row the focus leaves goes back to light cells, unless it holds typing that was not saved.
  list.addEventListener('focusout', (e) => {
    const row = rowOf(e.target);
    if (!row || isLightRow(row) || (e.relatedTarget && row.contains(e.relatedTarget))) return;
    if (datePickField() && row.contains(datePickField())) return;
    const r = shownRow(Number(row.dataset.idx));
    if (!r || unsaved(r, rowTexts(row), row.querySelector('.ie-sign').dataset.sign)) return;
    // The field may still be the target of this very event's other listeners: change it after.
    queueMicrotask(() => {
      if (row.isConnected && !row.contains(document.activeElement)) lightenRow(row);
    });
  });

  // Enter commits a field by leaving it, so its change event saves it. Buttons keep their own
  // Enter, and a drop-down field opens its option list (its own handler stops the key first). A
  // date field's month grid takes its keys first.
  list.onkeydown = (e) => {
    const t = e.target;
    if (t.matches?.('input.ie-datum') && datePickKey(e, t)) {
      e.preventDefault();
      e.stopPropagation();
      return;
    }
    if (e.key === 'Tab' && !e.altKey && !e.ctrlKey && !e.metaKey) {
      if (!drawFirstForTab(e)) drawNextForTab(e);
      return;
    }
    if (e.key !== 'Enter' || e.isComposing) return;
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

  enhanceSelects(list.querySelector('.listbar') || list);
  startWindow(list);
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
  // The rows of the new position are drawn now, not at the scroll event a frame later.
  updateWindow();
}
