// A small drawn month grid under a date text field: opened by a click on the field's calendar
// icon or by Alt+Down, worked with the arrows (a day, a week), Page Up / Page Down (a month), Enter
// to take the highlighted day and Escape to close. The field keeps the focus throughout, as with
// the drawn option list of a select; a picked day is written into the field in the page's language
// and the field fires its change event, so the row saves as if the date had been typed.

import { MONTHS, DOW, fmtDate } from '../i18n.js';
import { todayISO, daysInMonth } from '../dates.js';
import { readTypedDate } from '../model/datetext.js';

const pad2 = (n) => String(n).padStart(2, '0');
const iso = (y, m, d) => `${String(y).padStart(4, '0')}-${pad2(m + 1)}-${pad2(d)}`;

// The width of the calendar icon at the right end of a date field.
const ICON_PX = 26;

let pop = null; // { el, field, y, m, hl, cleanup }

export const datePickField = () => pop?.field ?? null;

// Whether a press at clientX falls on the field's calendar icon.
export function onDateIcon(field, clientX) {
  const r = field.getBoundingClientRect();
  return clientX >= r.right - ICON_PX && clientX <= r.right;
}

function shiftDay(day, by) {
  const [y, m, d] = day.split('-').map(Number);
  const t = new Date(y, m - 1, d + by);
  return iso(t.getFullYear(), t.getMonth(), t.getDate());
}

function shiftMonth(day, by) {
  const [y, m, d] = day.split('-').map(Number);
  const first = new Date(y, m - 1 + by, 1);
  const n = daysInMonth(first.getFullYear(), first.getMonth());
  return iso(first.getFullYear(), first.getMonth(), Math.min(d, n));
}

function draw() {
  const { el, field, hl } = pop;
  const [y, m] = hl.split('-').map(Number);
  const chosen = readTypedDate(field.value);
  const today = todayISO();
  const lead = (new Date(y, m - 1, 1).getDay() + 6) % 7;
  const cells = [];
  for (let i = 0; i < lead; i++) cells.push('<span class="dp-day empty"></span>');
  for (let d = 1; d <= daysInMonth(y, m - 1); d++) {
    const day = iso(y, m - 1, d);
    const c = ['dp-day'];
    if (day === chosen) c.push('sel');
    if (day === hl) c.push('hl');
    if (day === today) c.push('today');
    cells.push(`<span class="${c.join(' ')}" data-date="${day}">${d}</span>`);
  }
  el.innerHTML = `<div class="dp-head"><span class="dp-nav" data-by="-1">‹</span>`
    + `<span class="dp-title">${MONTHS[m - 1]} ${y}</span><span class="dp-nav" data-by="1">›</span></div>`
    + `<div class="dp-grid">${DOW.map((d) => `<span class="dp-dow">${d}</span>`).join('')}${cells.join('')}</div>`;
}

// Writes the day into the field and lets the field's change event save it.
function pick(day) {
  const field = pop.field;
  closeDatePick();
  if (!field.isConnected) return;
  const text = fmtDate(day);
  if (field.value === text) return;
  field.value = text;
  field.dispatchEvent(new Event('input', { bubbles: true }));
  field.dispatchEvent(new Event('change', { bubbles: true }));
}

export function openDatePick(field) {
  if (pop && pop.field === field) {
    closeDatePick();
    return;
  }
  closeDatePick();
  const el = field.ownerDocument.createElement('div');
  el.className = 'date-pop';
  const start = readTypedDate(field.value) || todayISO();
  pop = { el, field, hl: /^\d{4}-/.test(start) ? start : todayISO(), cleanup: null };
  draw();
  el.onmousedown = (e) => {
    e.preventDefault(); // the field keeps the focus
    const nav = e.target.closest('.dp-nav');
    if (nav) {
      pop.hl = shiftMonth(pop.hl, Number(nav.dataset.by));
      draw();
      return;
    }
    const day = e.target.closest('.dp-day[data-date]');
    if (day) pick(day.dataset.date);
  };
  const r = field.getBoundingClientRect();
  el.style.left = `${r.left}px`;
  el.style.top = `${r.bottom + 2}px`;
  field.ownerDocument.body.appendChild(el);
  const pr = el.getBoundingClientRect();
  if (pr.bottom > window.innerHeight - 8) el.style.top = `${Math.max(8, r.top - pr.height - 2)}px`;

  const mine = pop;
  // Listen only after the press that opened the grid has finished, so it does not count.
  const timer = setTimeout(() => {
    if (pop !== mine) return;
    const onDown = (e) => { if (!el.contains(e.target) && e.target !== field) closeDatePick(); };
    const onScroll = (e) => { if (!el.contains(e.target)) closeDatePick(); };
    const onResize = () => closeDatePick();
    const onBlur = () => closeDatePick();
    document.addEventListener('mousedown', onDown, true);
    document.addEventListener('scroll', onScroll, true);
    window.addEventListener('resize', onResize);
    field.addEventListener('blur', onBlur);
    mine.cleanup = () => {
      document.removeEventListener('mousedown', onDown, true);
      document.removeEventListener('scroll', onScroll, true);
      window.removeEventListener('resize', onResize);
      field.removeEventListener('blur', onBlur);
    };
  }, 0);
  mine.cleanup = () => clearTimeout(timer);
}

export function closeDatePick() {
  if (!pop) return;
  const p = pop;
  pop = null;
  if (p.cleanup) p.cleanup();
  p.el.remove();
}

const MOVES = { ArrowLeft: -1, ArrowRight: 1, ArrowUp: -7, ArrowDown: 7 };

// Keys on a date field: Alt+Down opens the grid; while it is open the arrows, Page Up/Down,
// Enter and Escape work it. Tells whether it took the key (the caller then stops it).
export function datePickKey(e, field) {
  if (e.altKey && e.key === 'ArrowDown') {
    if (!pop || pop.field !== field) openDatePick(field);
    return true;
  }
  if (!pop || pop.field !== field) return false;
  if (e.key in MOVES && !e.altKey && !e.ctrlKey && !e.metaKey) {
    pop.hl = shiftDay(pop.hl, MOVES[e.key]);
  } else if (e.key === 'PageUp' || e.key === 'PageDown') {
    pop.hl = shiftMonth(pop.hl, e.key === 'PageUp' ? -1 : 1);
  } else if (e.key === 'Enter') {
    pick(pop.hl);
    return true;
  } else if (e.key === 'Escape') {
    closeDatePick();
    return true;
  } else {
    return false;
  }
  draw();
  return true;
}
