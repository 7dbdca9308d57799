// What the charts share about their axes: round tick values that the short axis form can write
// exactly, date labels that carry the year when a chart spans more than a year, and which labels
// of a row fit without running into each other. Pure functions, checked without a page.

import { fmtDate, fmtDay } from '../i18n.js';

const MINUS = '\u2212';
const NBSP = '\u00a0';

// Axis form: thousands as "1 235 k" (Czech grouping in both languages), smaller values whole,
// the minus sign U+2212, no currency.
const thousands = new Intl.NumberFormat('cs-CZ', { maximumFractionDigits: 0, useGrouping: true });
export function axisLabel(v) {
  const a = Math.abs(v);
  const sign = v < 0 ? MINUS : '';
  if (a >= 1000) return `${sign}${thousands.format(Math.round(a / 1000)).replace(/\s/g, NBSP)} k`;
  const r = Math.round(a);
  return r === 0 ? '0' : `${sign}${r}`; // a grid line a hair below zero is not "−0"
}

// Round ticks over [lo, hi]: a step of 1, 2 or 5 times a power of ten giving about `target`
// intervals, at least 1000 once the values reach thousands (the axis form writes thousands
// whole, so 1 500 would read "2 k"). The scale is widened to whole steps. Returns
// {lo, hi, step, ticks}.
export function niceTicks(lo, hi, target = 4) {
  if (!(hi > lo)) {
    const p = Math.max(1, Math.abs(lo) / 10);
    lo -= p;
    hi += p;
  }
  const raw = (hi - lo) / target;
  const pow = Math.pow(10, Math.floor(Math.log10(raw)));
  let step = Math.max(1, [1, 2, 5, 10].map((m) => m * pow).find((s) => s >= raw) || 10 * pow);
  if (Math.max(Math.abs(lo), Math.abs(hi)) >= 1000 && step < 1000) step = 1000;
  const a = Math.floor(lo / step + 1e-9) * step;
  const b = Math.ceil(hi / step - 1e-9) * step;
  const ticks = [];
  for (let k = 0, v = a; v <= b + step / 2; k++, v = a + k * step) ticks.push(Math.abs(v) < step / 1e6 ? 0 : v);
  return { lo: a, hi: b, step, ticks };
}

// Days between two ISO dates, from their parts (no time zones).
function dayCount(a, b) {
  const n = (iso) => Date.UTC(Number(iso.slice(0, 4)), Number(iso.slice(5, 7)) - 1, Number(iso.slice(8, 10))) / 864e5;
  return Math.round(n(b) - n(a));
}

// A date on an axis in the page's language ("15. 12." / "15 Dec"), with the year once the chart
// spans more than a year.
export const spansYears = (first, last) => dayCount(first, last) > 366;
export const axisDate = (iso, withYear) => (withYear ? fmtDate(iso) : fmtDay(iso));

// Width of a label in view-box units: the labels are in a monospaced face of size `size`.
export const labelWidth = (text, size = 11) => String(text).length * size * 0.61;

// Of labels [{x, w, anchor ('start' | 'middle' | 'end')}], in x order, the positions of those that
// fit: the first and the last always, the others only with `gap` free on both sides.
export function fittingLabels(labels, gap = 8) {
  const n = labels.length;
  if (n === 0) return [];
  const span = (l) => (l.anchor === 'start' ? [l.x, l.x + l.w] : l.anchor === 'end' ? [l.x - l.w, l.x] : [l.x - l.w / 2, l.x + l.w / 2]);
  const shown = [0];
  if (n === 1) return shown;
  const lastStart = span(labels[n - 1])[0];
  let end = span(labels[0])[1];
  for (let i = 1; i < n - 1; i++) {
    const [s, e] = span(labels[i]);
    if (s >= end + gap && e + gap <= lastStart) {
      shown.push(i);
      end = e;
    }
  }
  if (lastStart >= span(labels[0])[1] + gap) shown.push(n - 1);
  return shown;
}

// Whether two boxes {x0, y0, x1, y1} overlap.
export const boxesOverlap = (a, b) => a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;

// Whether the segment from p to q passes through the box.
export function segmentHitsBox(p, q, b) {
  // Clip the segment to the box's x range, then compare the y range there.
  const x0 = Math.max(Math.min(p.x, q.x), b.x0);
  const x1 = Math.min(Math.max(p.x, q.x), b.x1);
  if (x0 > x1) return false;
  const yAt = (x) => (q.x === p.x ? p.y : p.y + ((q.y - p.y) * (x - p.x)) / (q.x - p.x));
  const ya = q.x === p.x ? Math.min(p.y, q.y) : yAt(x0);
  const yb = q.x === p.x ? Math.max(p.y, q.y) : yAt(x1);
  return Math.max(ya, yb) > b.y0 && Math.min(ya, yb) < b.y1;
}

// The box a text of `size` takes at (x, y) (y the baseline) with its anchor.
export function textBox(x, y, text, anchor, size) {
  const w = labelWidth(text, size);
  const x0 = anchor === 'start' ? x : anchor === 'end' ? x - w : x - w / 2;
  return { x0, x1: x0 + w, y0: y - size * 0.8, y1: y + size * 0.2 };
}
