// The cash outlook chart of the Year tab: the projected balance of the cash accounts for every
// day from today to twelve months ahead, as a step line (a balance changes only on the days its
// items fall), the sum or each account on its own line. Marked: today, the zero line, the first
// day below zero, the first day an account goes below its minimum, and the lowest point. Pointing
// at a day or moving through the days with the keys shows that day's balance and items.
//
// The geometry is a pure function of the model's outlook; the markup is inline SVG. The printed
// year report takes the same drawing with its colours written into it (the screen's style sheet
// is dark).

import { state } from '../state.js';
import { L, fmtDate, fmtDay } from '../i18n.js';
import { fmt, esc, cls } from '../format.js';
import { modelContext } from '../model/index.js';
import { cashOutlook } from '../model/outlook.js';
import { addDaysISO, daysBetweenISO } from '../model/holidays.js';
import { axisLabel, niceTicks, labelWidth, fittingLabels, textBox, boxesOverlap } from './chart-axis.js';

export const OL = { W: 720, H: 250, left: 54, right: 16, top: 34, bottom: 28 };
const PLOT_R = OL.W - OL.right;
const PLOT_B = OL.H - OL.bottom;
const PLOT_W = PLOT_R - OL.left;
const PLOT_H = PLOT_B - OL.top;

// Colours of the accounts' own lines, in the order of the accounts.
export const ACCOUNT_COLOURS = ['#5599dd', '#d0a45a', '#4d9a8a', '#a77cc4', '#c8c8c8', '#d07a6a', '#7fae5a', '#6f8fd0'];

const c1 = (v) => (Math.round(v * 10) / 10 + 0).toFixed(1);

// The view's switch, held for the run of the program: the sum, or each account on its own.
let eachAccount = false;
export const outlookMode = () => (eachAccount ? 'each' : 'sum');
export function setOutlookMode(mode) {
  eachAccount = mode === 'each';
}

// ───────────── Geometry ─────────────

// The drawing as numbers: x of a day, y of a value, the lines as step paths, the ticks, the
// month labels that fit and the marks. `mode` is 'sum' or 'each'.
export function outlookGeometry(o, mode = 'sum') {
  const days = daysBetweenISO(o.from, o.to) + 1; // every day of the horizon takes one slot
  const x = (iso) => OL.left + (PLOT_W * Math.min(days, Math.max(0, daysBetweenISO(o.from, iso)))) / days;
  const lines = mode === 'each'
    ? o.accounts.map((a, i) => ({ name: a.name, steps: a.steps, colour: ACCOUNT_COLOURS[i % ACCOUNT_COLOURS.length] }))
    : [{ name: null, steps: o.total, colour: null }];
  let lo = Infinity;
  let hi = -Infinity;
  for (const l of lines) for (const s of l.steps) {
    lo = Math.min(lo, s.balance);
    hi = Math.max(hi, s.balance);
  }
  if (mode === 'each') for (const a of o.accounts) if (a.firstBelowMin) {
    lo = Math.min(lo, a.min);
    hi = Math.max(hi, a.min);
  }
  // Zero comes into view once the money gets within half of its highest level of running out;
  // a comfortable balance is drawn on its own scale, where its changes can be seen.
  if (lo <= 0 || lo < hi / 2) {
    lo = Math.min(lo, 0);
    hi = Math.max(hi, 0);
  }
  const pad = hi > lo ? (hi - lo) * 0.08 : 0;
  const t = niceTicks(lo - (lo < 0 ? pad : 0), hi + pad, 4);
  const y = (v) => OL.top + PLOT_H * (1 - (v - t.lo) / (t.hi - t.lo));
  for (const l of lines) {
    let d = '';
    l.steps.forEach((s, i) => {
      const sx = x(s.datum);
      const sy = y(s.balance);
      d += i === 0 ? `M${c1(sx)},${c1(sy)}` : ` H${c1(sx)} V${c1(sy)}`;
    });
    l.d = `${d} H${c1(PLOT_R)}`;
  }
  // Month starts after today; January carries its year.
  const months = [];
  const firstMonth = `${o.from.slice(0, 7)}-01`;
  for (let k = 1; k <= 12; k++) {
    const y0 = Number(firstMonth.slice(0, 4));
    const m0 = Number(firstMonth.slice(5, 7)) - 1 + k;
    const iso = `${y0 + Math.floor(m0 / 12)}-${String((m0 % 12) + 1).padStart(2, '0')}-01`;
    if (iso > o.to) break;
    const text = iso.slice(5, 7) === '01' ? fmtDate(iso) : fmtDay(iso);
    // A month start too near the right edge has no room for its label: only its tick is drawn.
    months.push({ iso, x: x(iso), text, room: x(iso) + 3 + labelWidth(text) <= OL.W - 4 });
  }
  // "today" opens the row of dates at the left edge; a month start too close to it gives way.
  const todayText = L('dnes', 'today');
  const row = [{ x: OL.left, w: labelWidth(todayText), anchor: 'start' },
    ...months.filter((m) => m.room).map((m) => ({ x: m.x + 3, w: labelWidth(m.text), anchor: 'start', m }))];
  const fit = fittingLabels(row, 6);
  const shownMonths = fit.filter((i) => i > 0).map((i) => months.indexOf(row[i].m));
  return {
    days, x, y, lines,
    ticks: t.ticks.map((v) => ({ v, y: y(v) })),
    zeroY: t.lo <= 0 && t.hi >= 0 ? y(0) : null,
    months: months.map((m, i) => ({ ...m, shown: shownMonths.includes(i) })),
    marks: outlookMarks(o, mode, x, y),
  };
}

// The marks with their labels placed on the top band, each in the first row where it runs into
// no other: [{kind, datum, x, y (of the point, or null), text, lx, ly, anchor}].
function outlookMarks(o, mode, x, y) {
  const marks = [];
  if (o.firstBelowZero) {
    marks.push({ kind: 'zero', datum: o.firstBelowZero.datum, value: o.firstBelowZero.balance,
      y: mode === 'sum' ? y(o.firstBelowZero.balance) : null,
      text: `${L('pod nulou', 'below zero')} ${fmtDay(o.firstBelowZero.datum)}` });
  }
  o.accounts.forEach((a) => {
    if (!a.firstBelowMin) return;
    marks.push({ kind: 'min', account: a.name, datum: a.firstBelowMin.datum, value: a.firstBelowMin.balance,
      y: mode === 'each' ? y(a.firstBelowMin.balance) : null,
      text: `${L('pod minimem', 'below minimum')}: ${a.name} ${fmtDay(a.firstBelowMin.datum)}` });
  });
  const taken = [];
  const placed = marks.map((m) => {
    const mx = x(m.datum) + 0.5;
    let anchor = 'start';
    let lx = mx + 4;
    if (lx + labelWidth(m.text, 10) > PLOT_R) {
      anchor = 'end';
      lx = mx - 4;
    }
    let ly = OL.top - 6;
    for (let row = 0; row < 6; row++) {
      const b = textBox(lx, ly, m.text, anchor, 10);
      if (!taken.some((t) => boxesOverlap(t, b))) break;
      ly += 12;
    }
    taken.push(textBox(lx, ly, m.text, anchor, 10));
    return { ...m, x: mx, lx, ly, anchor };
  });
  return placed;
}

// ───────────── Markup ─────────────

const title = () => L('Výhled hotovosti', 'Cash outlook');

// Colours for paper: the report is printed black on white.
const PRINT = {
  frame: 'fill="#fff" stroke="#999"', grid: 'stroke="#ddd"', zero: 'stroke="#555" stroke-dasharray="4 4"',
  text: 'fill="#444" font-family="JetBrains Mono, monospace"', line: '#111', neg: '#b03030', mark: '#b03030', today: '#555',
};

// The chart block for the outlook `o`. With `{print: true}` the drawing carries its own colours
// and no pointer handling (the printed year report).
export function outlookMarkup(o, { mode = outlookMode(), print = false } = {}) {
  const head = `<div class="side-h">${title()} <span class="opt">(${L('odhad na 12 měsíců, běžné účty', 'estimate for 12 months, regular accounts')})</span></div>`;
  if (!o.anchored) {
    const why = L(
      'graf se objeví, až zadáš stav aspoň jednoho běžného účtu — bez něj by čára vycházela z nuly',
      'the chart appears once you enter the balance of at least one regular account — without one the line would start from zero',
    );
    return print ? '' : `<div class="chart outlook" id="cashOutlook">${head}<div class="empty-note ol-empty">${why}</div></div>`;
  }
  const g = outlookGeometry(o, mode);
  const parts = [];
  const neg = mode === 'sum';
  // Grid and ticks: round values, the zero line labelled "0" and drawn dashed.
  for (const t of g.ticks) {
    const isZero = t.v === 0;
    parts.push(`<line class="${isZero ? 'zero' : 'gridh'}" x1="${c1(OL.left)}" y1="${c1(t.y)}" x2="${c1(PLOT_R)}" y2="${c1(t.y)}"${print ? ` ${isZero ? PRINT.zero : PRINT.grid}` : ''}/>`);
    parts.push(`<text class="ylbl" x="${c1(OL.left - 8)}" y="${c1(t.y + 3)}" text-anchor="end"${print ? ` ${PRINT.text} font-size="9.5"` : ''}>${axisLabel(t.v)}</text>`);
  }
  // Month ticks along the bottom.
  const monthLabels = g.months.map((m) =>
    `<line class="mtick" x1="${c1(m.x)}" y1="${c1(PLOT_B)}" x2="${c1(m.x)}" y2="${c1(PLOT_B + 4)}"${print ? ` ${PRINT.grid}` : ''}/>`
    + (m.shown ? `<text x="${c1(m.x + 3)}" y="${c1(OL.H - 8)}" text-anchor="start"${print ? ` ${PRINT.text} font-size="11"` : ''}>${esc(m.text)}</text>` : ''));
  parts.push(`<g class="xlbl">${monthLabels.join('')}</g>`);
  // Today: the left edge of the plot.
  parts.push(`<line class="today" x1="${c1(OL.left + 0.5)}" y1="${c1(OL.top - 4)}" x2="${c1(OL.left + 0.5)}" y2="${c1(PLOT_B)}"${print ? ` stroke="${PRINT.today}"` : ''}/>`);
  parts.push(`<text class="today-lbl" x="${c1(OL.left)}" y="${c1(OL.H - 8)}"${print ? ` ${PRINT.text} font-size="11"` : ''}>${L('dnes', 'today')}</text>`);
  // The lines. The sum turns red below zero: the same path, clipped above and below the zero line.
  const clipId = print ? 'olclipP' : 'olclip';
  if (neg && g.zeroY === null) {
    const l = g.lines[0];
    parts.push(`<path class="ol-area" d="${l.d} V${c1(PLOT_B)} H${c1(OL.left)} Z"${print ? ' fill="#000" fill-opacity="0.06"' : ''}/>`);
    parts.push(`<path class="ol-line" d="${l.d}"${print ? ` stroke="${PRINT.line}" fill="none" stroke-width="1.5"` : ''}/>`);
  } else if (neg) {
    parts.push(`<defs><clipPath id="${clipId}a"><rect x="0" y="0" width="${OL.W}" height="${c1(g.zeroY)}"/></clipPath>`
      + `<clipPath id="${clipId}b"><rect x="0" y="${c1(g.zeroY)}" width="${OL.W}" height="${c1(OL.H - g.zeroY)}"/></clipPath></defs>`);
    const l = g.lines[0];
    parts.push(`<path class="ol-area" d="${l.d} V${c1(g.zeroY)} H${c1(OL.left)} Z"${print ? ' fill="#000" fill-opacity="0.06"' : ''}/>`);
    parts.push(`<path class="ol-line" d="${l.d}" clip-path="url(#${clipId}a)"${print ? ` stroke="${PRINT.line}" fill="none" stroke-width="1.5"` : ''}/>`);
    parts.push(`<path class="ol-line neg" d="${l.d}" clip-path="url(#${clipId}b)"${print ? ` stroke="${PRINT.neg}" fill="none" stroke-width="1.5"` : ''}/>`);
  } else {
    // An account's own minimum, where it is crossed: a dashed line in the account's colour.
    o.accounts.forEach((a, i) => {
      if (!a.firstBelowMin || a.min === 0) return;
      const my = c1(g.y(a.min));
      parts.push(`<line class="ol-min" data-acct="${esc(a.name)}" x1="${c1(OL.left)}" y1="${my}" x2="${c1(PLOT_R)}" y2="${my}" style="stroke:${g.lines[i].colour}"${print ? ' stroke-dasharray="2 4"' : ''}/>`);
    });
    for (const l of g.lines) {
      parts.push(`<path class="ol-line acct" data-acct="${esc(l.name)}" d="${l.d}" style="stroke:${l.colour}"${print ? ' fill="none" stroke-width="1.5"' : ''}/>`);
    }
  }
  // The lowest point of what is drawn.
  const low = lowestDrawn(o, mode);
  if (low) {
    const lx = g.x(low.datum);
    const ly = g.y(low.balance);
    const who = low.account ? `: ${low.account}` : '';
    const text = `${L('nejníže', 'lowest')}${who} ${fmtDay(low.datum)} ${fmt(low.balance)}`;
    const below = ly + 16 < PLOT_B - 2;
    const anchor = lx + labelWidth(text, 10) / 2 > PLOT_R ? 'end' : lx - labelWidth(text, 10) / 2 < OL.left ? 'start' : 'middle';
    parts.push(`<circle class="ol-low" cx="${c1(lx)}" cy="${c1(ly)}" r="3.5"${print ? ' fill="#fff" stroke="#111"' : ''}/>`);
    parts.push(`<text class="ol-low-lbl" x="${c1(lx)}" y="${c1(below ? ly + 16 : ly - 8)}" text-anchor="${anchor}"${print ? ` ${PRINT.text} font-size="10"` : ''}>${esc(text)}</text>`);
  }
  // Marks: a dashed line on the day, a dot where the line is, the label on the top band.
  for (const m of g.marks) {
    const colour = print ? ` stroke="${PRINT.mark}"` : '';
    parts.push(`<g class="ol-mark ${m.kind}" data-date="${m.datum}"${m.account ? ` data-acct="${esc(m.account)}"` : ''}>`
      + `<line x1="${c1(m.x)}" y1="${c1(m.ly + 3)}" x2="${c1(m.x)}" y2="${c1(PLOT_B)}"${colour}${print ? ' stroke-dasharray="3 3"' : ''}/>`
      + (m.y !== null ? `<circle cx="${c1(m.x)}" cy="${c1(m.y)}" r="4"${print ? ` fill="${PRINT.mark}"` : ''}/>` : '')
      + `<text x="${c1(m.lx)}" y="${c1(m.ly)}" text-anchor="${m.anchor}"${print ? ` fill="${PRINT.mark}" font-family="JetBrains Mono, monospace" font-size="10"` : ''}>${esc(m.text)}</text></g>`);
  }
  if (!print) {
    parts.push(`<line class="ol-cursor hidden" x1="0" y1="${c1(OL.top)}" x2="0" y2="${c1(PLOT_B)}"/>`);
    parts.push(`<rect class="ol-hit" x="${c1(OL.left)}" y="${c1(OL.top)}" width="${c1(PLOT_W)}" height="${c1(PLOT_H)}"/>`);
  }
  const label = `${title()}: ${fmtDate(o.from)} – ${fmtDate(o.to)}`;
  const svgAttrs = print
    ? `class="rep-olchart" width="100%" viewBox="0 0 ${OL.W} ${OL.H}" preserveAspectRatio="xMidYMid meet"`
    : `class="olchart ${mode}" viewBox="0 0 ${OL.W} ${OL.H}" preserveAspectRatio="xMidYMid meet" tabindex="0" role="img" aria-label="${esc(label)}" aria-describedby="olTip"`;
  const svg = `<svg ${svgAttrs}>${print ? `<rect x="0.5" y="0.5" width="${OL.W - 1}" height="${OL.H - 1}" ${PRINT.frame}/>` : ''}${parts.join('')}</svg>`;
  if (print) return `<div class="rep-chart">${svg}</div>`;
  const legend = mode === 'each'
    ? `<div class="ol-legend">${g.lines.map((l) => `<span><i style="background:${l.colour}"></i>${esc(l.name)}</span>`).join('')}</div>`
    : '';
  const sw = (m, cs, en) => `<button type="button" data-o="${m}"${mode === m ? ' class="on"' : ''}>${L(cs, en)}</button>`;
  return `<div class="chart outlook" id="cashOutlook"><div class="ol-head">${head}`
    + `<div class="segbtns" id="outlookMode">${sw('sum', 'Součet', 'Sum')}${sw('each', 'Po účtech', 'Each account')}</div></div>`
    + `<div class="ol-box">${svg}<div class="ol-tip hidden" id="olTip" role="status" aria-live="polite"></div></div>${legend}</div>`;
}

function lowestDrawn(o, mode) {
  if (mode === 'sum') return o.lowest;
  let low = null;
  for (const a of o.accounts) for (const s of a.steps) if (!low || s.balance < low.balance) low = { ...s, account: a.name };
  return low;
}

// The chart for the current state.
export function outlookChart(ctx = modelContext(state)) {
  return outlookMarkup(cashOutlook(ctx));
}

// ───────────── Pointing and keys ─────────────

// What the tip says about one day: the date, the balance (the sum, or each account) and the
// day's items.
export function dayTip(o, iso, mode = outlookMode()) {
  const v = (steps) => {
    let b = steps[0].balance;
    for (const s of steps) if (s.datum <= iso) b = s.balance; else break;
    return b;
  };
  const rows = mode === 'each'
    ? o.accounts.map((a) => `<div class="ol-tip-row"><span>${esc(a.name)}</span><b class="${cls(v(a.steps))}">${fmt(v(a.steps))}</b></div>`)
    : [`<div class="ol-tip-row"><span>${L('běžné účty', 'regular accounts')}</span><b class="${cls(v(o.total))}">${fmt(v(o.total))}</b></div>`];
  const items = o.items.get(iso) || [];
  const shown = items.slice(0, 6).map((r) =>
    `<div class="ol-tip-it"><span>${esc(r.popis || r.kategorie || '—')}</span><b class="${cls(r.castka)}">${fmt(r.castka)}</b></div>`);
  if (items.length > 6) shown.push(`<div class="ol-tip-it more">+${items.length - 6} ${L('dalších', 'more')}…</div>`);
  return `<div class="ol-tip-d">${fmtDate(iso)}${iso === o.from ? ` · ${L('dnes', 'today')}` : ''}</div>${rows.join('')}`
    + (shown.length ? `<div class="ol-tip-items">${shown.join('')}</div>` : `<div class="ol-tip-none">${L('žádné položky', 'no items')}</div>`);
}

// After the markup is in place: the switch, pointing at a day and moving through the days.
export function wireOutlook(main, rerender) {
  const block = main.querySelector('#cashOutlook');
  if (!block) return;
  for (const b of block.querySelectorAll('#outlookMode button')) {
    b.onclick = () => {
      setOutlookMode(b.dataset.o);
      rerender();
    };
  }
  const svg = block.querySelector('svg.olchart');
  const tip = block.querySelector('.ol-tip');
  if (!svg || !tip) return;
  const o = cashOutlook(modelContext(state));
  const g = outlookGeometry(o, outlookMode());
  const cursor = svg.querySelector('.ol-cursor');
  let current = null;
  const show = (iso) => {
    current = iso;
    const cx = g.x(iso) + PLOT_W / g.days / 2;
    cursor.setAttribute('x1', c1(cx));
    cursor.setAttribute('x2', c1(cx));
    cursor.classList.remove('hidden');
    tip.innerHTML = dayTip(o, iso);
    tip.classList.remove('hidden');
    tip.dataset.date = iso;
    // The tip sits beside the pointed day, inside the chart's box.
    const box = svg.getBoundingClientRect();
    const scale = box.width / OL.W;
    const px = cx * scale;
    const w = tip.offsetWidth;
    tip.style.left = `${Math.max(4, Math.min(box.width - w - 4, px + 14 > box.width - w - 4 ? px - w - 14 : px + 14))}px`;
    tip.style.top = `${Math.round(OL.top * scale)}px`;
  };
  const hide = () => {
    cursor.classList.add('hidden');
    tip.classList.add('hidden');
  };
  const dayAt = (clientX) => {
    const box = svg.getBoundingClientRect();
    const vx = ((clientX - box.left) / box.width) * OL.W;
    const k = Math.floor(((vx - OL.left) / PLOT_W) * g.days);
    return addDaysISO(o.from, Math.max(0, Math.min(g.days - 1, k)));
  };
  svg.addEventListener('mousemove', (e) => show(dayAt(e.clientX)));
  svg.addEventListener('mouseleave', () => {
    if (document.activeElement !== svg) hide();
  });
  svg.addEventListener('focus', () => show(current || o.from));
  svg.addEventListener('blur', hide);
  // Arrows move a day, Page keys to the next or previous day with items, Home and End to the ends.
  const itemDays = [...o.items.keys()].sort();
  svg.addEventListener('keydown', (e) => {
    const at = current || o.from;
    let next = null;
    if (e.key === 'ArrowRight') next = addDaysISO(at, 1);
    else if (e.key === 'ArrowLeft') next = addDaysISO(at, -1);
    else if (e.key === 'PageDown') next = itemDays.find((d) => d > at) || null;
    else if (e.key === 'PageUp') next = [...itemDays].reverse().find((d) => d < at) || null;
    else if (e.key === 'Home') next = o.from;
    else if (e.key === 'End') next = o.to;
    else return;
    e.preventDefault();
    if (next && next >= o.from && next <= o.to) show(next);
  });
}
