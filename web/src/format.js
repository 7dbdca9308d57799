// Amount formatting and markup escaping used by every view. Pure: reads only the language and
// currency in force.

import { state } from './state.js';
import { getCur } from './i18n.js';

const formatters = new Map();

function numberFormat(locale) {
  let f = formatters.get(locale);
  if (!f) {
    f = new Intl.NumberFormat(locale, { maximumFractionDigits: 0, useGrouping: true });
    formatters.set(locale, f);
  }
  return f;
}

// Below zero once rounded to cents, as the below-zero warning judges it: sums of amounts with
// cents leave floating-point noise (8.04 − 1.04 − 7 = −8.9e−16), which is a zero, not a debt.
const negative = (n) => Math.round(n * 100) < 0;

// An amount as the user reads it: whole units (halves towards +∞, so 2.5 → 3 and −2.5 → −2),
// grouped by the language's locale, the currency symbol on its side, and the minus sign U+2212
// in front of everything when the amount is below zero in cents (so −0.4 reads "−0 Kč").
// Locales are always explicit: the web view's default locale may be a POSIX one.
export function fmt(n) {
  const cur = getCur();
  const mag = Math.abs(Math.round(n));
  const num = numberFormat(state.lang === 'en' ? 'en-US' : 'cs-CZ').format(mag);
  const text = cur.pos === 'before' ? `${cur.symbol} ${num}` : `${num} ${cur.symbol}`;
  return negative(n) ? '\u2212' + text : text;
}

// Colour class of an amount: zero (in cents) counts as positive.
export function cls(n) {
  return negative(n) ? 'neg' : 'pos';
}

// Safe text for markup and double-quoted attribute values. Single quotes stay: the page always
// writes attributes in double quotes.
export function esc(v) {
  if (v === null || v === undefined) return '';
  return String(v)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}
