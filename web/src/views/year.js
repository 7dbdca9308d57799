// The Year tab: the table of the viewed year's months (flow, and the accounts' total at the start
// and end of each month, with or without liabilities) and the chart of the net worth on the days
// the user entered real balances. The chart is inline SVG built here; its geometry and the axis
// form are pure functions so they can be checked without a page.

import { state } from '../state.js';
import { L, MONTHS } from '../i18n.js';
import { fmt, cls } from '../format.js';
import {
  axisLabel, niceTicks, spansYears, axisDate, labelWidth, fittingLabels, textBox, boxesOverlap, segmentHitsBox,
} from './chart-axis.js';
import { modelContext, yearTotals, anchorSnapshots, assetAccounts } from '../model/index.js';
import { outlookChart, wireOutlook } from './outlook.js';

const DASH = '—';

// ───────────── Table ─────────────

// A total cell: a dash before the first anchor; otherwise the total by its sign, with the
// "with assets" line whenever an asset account is configured (also when the assets are worth 0).
function totalCell(total, assets, hasAssets) {
  if (total === null) return `<td class="muted">${DASH}</td>`;
  const extra = hasAssets
    ? `<small class="wassets">(${L('s aktivy', 'with assets')} ${fmt(total + assets)})</small>`
    : '';
  return `<td class="${cls(total)}">${fmt(total)}${extra}</td>`;
}

// The table of `year` from its figures (yearTotals); `currentMonth` is the month to highlight, or −1.
export function yearTableMarkup(fig, { year = '', currentMonth = -1, hasAssets = false } = {}) {
  const head = [L('Měsíc', 'Month'), L('Příjmy', 'Income'), L('Výdaje', 'Expenses'), L('Saldo', 'Balance'),
    L('Celkem na začátku', 'Total at start'), L('Celkem na konci', 'Total at end')];
  const rows = [];
  let inc = 0;
  let exp = 0;
  for (let m = 0; m < 12; m++) {
    const s = fig.months[m];
    inc += s.inc;
    exp += s.exp;
    const net = s.inc + s.exp;
    rows.push(`<tr${m === currentMonth ? ' class="current"' : ''}><td>${MONTHS[m]}</td>`
      + `<td class="pos">${s.inc === 0 ? DASH : fmt(s.inc)}</td>`
      + `<td class="neg">${s.exp === 0 ? DASH : fmt(s.exp)}</td>`
      + `<td class="${cls(net)}">${fmt(net)}</td>`
      + totalCell(fig.totals[m], fig.assets[m], hasAssets)
      + totalCell(fig.totals[m + 1], fig.assets[m + 1], hasAssets)
      + '</tr>');
  }
  rows.push(`<tr class="sum"><td>Σ ${L('rok', 'year')}</td>`
    + `<td class="pos">${fmt(inc)}</td><td class="neg">${fmt(exp)}</td>`
    + `<td class="${cls(inc + exp)}">${fmt(inc + exp)}</td>`
    + totalCell(fig.totals[0], fig.assets[0], hasAssets)
    + totalCell(fig.totals[12], fig.assets[12], hasAssets)
    + '</tr>');
  return `<table class="year" data-year="${year}"><thead><tr>${head.map((h) => `<th>${h}</th>`).join('')}</tr></thead>`
    + `<tbody>${rows.join('')}</tbody></table>`;
}

export function liabSwitch(yearLiab) {
  const b = (l, cs, en) => `<button data-l="${l}"${yearLiab === l ? ' class="on"' : ''}>${L(cs, en)}</button>`;
  return `<div class="segbtns wrap" id="liabSel" style="margin-bottom:18px">`
    + b('without', 'Bez závazků', 'Without liabilities') + b('with', 'Se závazky', 'With liabilities') + '</div>';
}

// ───────────── Chart ─────────────

export const CHART = { W: 720, H: 230, left: 54, right: 16, top: 26, bottom: 28 };
const PLOT_R = CHART.W - CHART.right; // 704
const PLOT_B = CHART.H - CHART.bottom; // 202
const PLOT_W = PLOT_R - CHART.left; // 650
const PLOT_H = PLOT_B - CHART.top; // 176

// Coordinates are written with one decimal place.
const c1 = (v) => (Math.round(v * 10) / 10 + 0).toFixed(1);

export { axisLabel };

// Which date labels fit: the first and last always, the others only where they do not run into
// their neighbours (a long history has far more points than the axis has room for). Over more
// than a year the labels carry the year.
export function fittingDateLabels(points) {
  const n = points.length;
  const withYear = n > 1 && spansYears(points[0].datum, points[n - 1].datum);
  return fittingLabels(points.map((p, i) => ({
    x: p.x,
    w: labelWidth(axisDate(p.datum, withYear)),
    anchor: i === 0 ? 'start' : i === n - 1 ? 'end' : 'middle',
  })));
}

// Everything the chart draws, as numbers: the points, the scale (widened by 16 % of the values'
// range, then out to round ticks), the grid values, the zero line (null when 0 is outside the
// scale) and the trend. Needs at least two snapshots.
export function chartGeometry(snaps) {
  const n = snaps.length;
  const values = snaps.map((s) => s.nw);
  const vmin = Math.min(...values);
  const vmax = Math.max(...values);
  const p = vmin === vmax ? Math.max(1, Math.abs(vmin) / 10) : (vmax - vmin) * 0.16;
  const t = niceTicks(vmin - p, vmax + p, 4);
  const mn = t.lo;
  const mx = t.hi;
  const y = (v) => CHART.top + PLOT_H * (1 - (v - mn) / (mx - mn));
  const points = snaps.map((s, i) => ({ x: CHART.left + (PLOT_W * i) / (n - 1), y: y(s.nw), datum: s.datum, nw: s.nw }));
  const up = values[n - 1] >= values[0];
  return {
    points,
    up,
    mn,
    mx,
    grid: [...t.ticks].reverse().map((v) => ({ v, y: y(v) })),
    zeroY: mn < 0 && mx > 0 ? y(0) : null,
  };
}

const PTVAL_SIZE = 10;

// The large last value stands 11 above the last point, or below it where the line comes in
// from above.
export function lastValueY(g, text) {
  const pts = g.points;
  const n = pts.length;
  const last = pts[n - 1];
  const above = last.y - 11;
  const box = textBox(PLOT_R, above, text, 'end', LASTVAL_SIZE);
  const hit = box.y0 < 2 || pts.slice(1).some((q, i) => segmentHitsBox(pts[i], q, box));
  // Below the point it must stay clear of the dates along the bottom.
  const below = last.y + 20;
  return hit && below + LASTVAL_SIZE * 0.2 <= CHART.H - 18 ? below : above;
}
const LASTVAL_SIZE = 13;

// Where the value labels go: 9 above the point when the line leaves that room free, otherwise
// beside it above, or below the point; never across the line, another label or the last value.
export function valueLabels(g, texts) {
  const pts = g.points;
  const n = pts.length;
  const last = pts[n - 1];
  const lastBox = textBox(PLOT_R, lastValueY(g, texts.last), texts.last, 'end', LASTVAL_SIZE);
  const taken = [lastBox];
  const segments = pts.slice(1).map((q, i) => [pts[i], q]);
  const labelled = n <= 6 ? n - 1 : 1;
  const out = [];
  for (let i = 0; i < labelled; i++) {
    const pt = pts[i];
    const text = texts.points[i];
    const candidates = i === 0
      ? [[pt.x, pt.y - 9, 'start'], [pt.x + 6, pt.y - 9, 'start'], [pt.x, pt.y + 16, 'start'], [pt.x + 6, pt.y + 16, 'start']]
      : [[pt.x, pt.y - 9, 'middle'], [pt.x - 6, pt.y - 9, 'end'], [pt.x + 6, pt.y - 9, 'start'],
        [pt.x, pt.y + 16, 'middle'], [pt.x - 6, pt.y + 16, 'end'], [pt.x + 6, pt.y + 16, 'start']];
    const fits = ([x, yy, anchor]) => {
      const b = textBox(x, yy, text, anchor, PTVAL_SIZE);
      if (b.y0 < 2 || b.y1 > CHART.H - 18) return false;
      if (taken.some((t) => boxesOverlap(t, b))) return false;
      return !segments.some(([a, c]) => segmentHitsBox(a, c, b));
    };
    const chosen = candidates.find(fits);
    // A crowded chart leaves a label out rather than writing it over something.
    if (!chosen) continue;
    const [x, yy, anchor] = chosen;
    taken.push(textBox(x, yy, text, anchor, PTVAL_SIZE));
    out.push({ i, x, y: yy, anchor, text });
  }
  return out;
}

// The chart block for the snapshots (anchorSnapshots), or its placeholder below two of them.
export function nwChartMarkup(snaps) {
  if (snaps.length < 2) {
    return `<div class="chart"><div class="side-h">${L('Reálně zadané stavy', 'Actual recorded balances')}</div>`
      + `<div class="empty-note">${L(
      'graf se objeví, až zadáš stav účtů aspoň ve dvou různých dnech',
      'the chart appears once you record account balances on at least two different days',
    )}</div></div>`;
  }
  const g = chartGeometry(snaps);
  const { points: pts } = g;
  const n = pts.length;
  const colour = g.up ? 'var(--green)' : 'var(--red)';
  const first = pts[0];
  const last = pts[n - 1];
  const through = pts.map((p) => `L${c1(p.x)},${c1(p.y)}`).join(' ');
  const parts = [];
  parts.push(`<defs><linearGradient id="nwfill" x1="0" y1="0" x2="0" y2="1">`
    + `<stop offset="0" stop-color="${colour}" stop-opacity="0.20"/>`
    + `<stop offset="1" stop-color="${colour}" stop-opacity="0"/></linearGradient></defs>`);
  parts.push(`<path class="area" d="M${c1(first.x)},${c1(PLOT_B)} ${through} L${c1(last.x)},${c1(PLOT_B)} Z"/>`);
  // Tick labels sit centred on their lines, so no label is taken for the line above or below.
  for (const { v, y } of g.grid) {
    parts.push(`<line class="gridh" x1="${c1(CHART.left)}" y1="${c1(y)}" x2="${c1(PLOT_R)}" y2="${c1(y)}"/>`);
    parts.push(`<text class="ylbl" x="46.0" y="${c1(y + 3)}" text-anchor="end">${axisLabel(v)}</text>`);
  }
  if (g.zeroY !== null) {
    parts.push(`<line class="zero" x1="${c1(CHART.left)}" y1="${c1(g.zeroY)}" x2="${c1(PLOT_R)}" y2="${c1(g.zeroY)}"/>`);
  }
  parts.push(`<path class="line" d="M${through.slice(1)}" stroke="${colour}"/>`);
  pts.forEach((p, i) => {
    const isLast = i === n - 1;
    parts.push(`<circle${isLast ? ' class="last"' : ''} cx="${c1(p.x)}" cy="${c1(p.y)}" r="${isLast ? 4 : 3}"/>`);
  });
  for (const l of valueLabels(g, { points: pts.map((p) => fmt(p.nw)), last: fmt(last.nw) })) {
    parts.push(`<text class="ptval" x="${c1(l.x)}" y="${c1(l.y)}" text-anchor="${l.anchor}">${l.text}</text>`);
  }
  const withYear = spansYears(first.datum, last.datum);
  const dates = fittingDateLabels(pts).map((i) => {
    const anchor = i === 0 ? 'start' : i === n - 1 ? 'end' : 'middle';
    return `<text x="${c1(pts[i].x)}" y="${c1(CHART.H - 8)}" text-anchor="${anchor}">${axisDate(pts[i].datum, withYear)}</text>`;
  });
  parts.push(`<g class="xlbl">${dates.join('')}</g>`);
  parts.push(`<text class="lastval" x="${c1(PLOT_R)}" y="${c1(lastValueY(g, fmt(last.nw)))}" text-anchor="end" fill="${colour}">${fmt(last.nw)}</text>`);

  const heading = `${L('Reálně zadané stavy', 'Actual recorded balances')} <span class="opt">(${L('jen co jsi sám zapsal', 'only what you entered yourself')})</span>`;
  return `<div class="chart"><div class="side-h">${heading}</div>`
    + `<svg class="nwchart ${g.up ? 'up' : 'down'}" viewBox="0 0 ${CHART.W} ${CHART.H}" preserveAspectRatio="xMidYMid meet">${parts.join('')}</svg></div>`;
}

export function nwSnapshotChart(ctx = modelContext(state)) {
  return nwChartMarkup(anchorSnapshots(ctx));
}

// ───────────── The tab ─────────────

// The year whose table is on screen now (before a render replaces it), or null.
function yearOnScreen() {
  if (typeof document === 'undefined') return null;
  const t = document.querySelector('#main table.year');
  return t ? Number(t.dataset.year) : null;
}

// Whether the render being built brings the current month into view: only when the year arrives
// on screen (the tab opened, a year step). A re-render of the same year (the liabilities switch, a
// balance saved meanwhile) keeps the user's scroll position and the switch under the pointer.
let scrollToCurrent = false;

// The table for the current state.
function currentTable(ctx = modelContext(state)) {
  const fig = yearTotals(ctx, state.viewYear, state.yearLiab);
  const [ty, tm] = ctx.today.split('-').map(Number);
  const currentMonth = ty === state.viewYear ? tm - 1 : -1;
  const hasAssets = assetAccounts(ctx).length > 0;
  return yearTableMarkup(fig, { year: state.viewYear, currentMonth, hasAssets });
}

// The tab's content below the top bar: the switch, the table and the chart.
export function renderYear() {
  const ctx = modelContext(state);
  scrollToCurrent = yearOnScreen() !== state.viewYear;
  return liabSwitch(state.yearLiab) + currentTable(ctx) + outlookChart(ctx) + nwSnapshotChart(ctx);
}

// The liabilities switch changes only the two total columns: the table is rebuilt in place and
// the rest of the page (sidebar, chart, scroll position) stays as it is.
export function switchLiabilities(main, l) {
  state.yearLiab = l;
  for (const b of main.querySelectorAll('#liabSel button')) b.classList.toggle('on', b.dataset.l === l);
  const table = main.querySelector('table.year');
  if (table) table.outerHTML = currentTable();
}

// After the markup is in place: the current month's row in the middle of the view, and the switch.
export function wireYear(main) {
  const cur = scrollToCurrent && main.querySelector('table.year tr.current');
  if (cur) cur.scrollIntoView({ block: 'center' });
  for (const b of main.querySelectorAll('#liabSel button')) b.onclick = () => switchLiabilities(main, b.dataset.l);
  wireOutlook(main, () => redrawOutlook(main));
}

// The outlook's switch redraws the outlook alone, and gives the focus back to its switch.
function redrawOutlook(main) {
  const block = main.querySelector('#cashOutlook');
  if (!block) return;
  block.outerHTML = outlookChart();
  wireOutlook(main, () => redrawOutlook(main));
  const on = main.querySelector('#outlookMode button.on');
  if (on) on.focus();
}
