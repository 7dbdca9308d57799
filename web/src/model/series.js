// Linked series and the month list's row edits, as pure functions over the ledger rows. None of
// them changes its arguments: each change gives a new ledger array in which every changed row is
// a new object and every other row is the very same object as before, so a view can still tell
// by identity whether the row it shows is the one at a position.
//
//   newLinkId(ms)                                  "L" + the time in base 36
//   seriesIndices(ledger, link)                    positions of the rows sharing a non-empty link
//   repeatPreselect(ledger, idx)                   months (0–11) the repeat dialog starts with
//   monthsFrom(month0)                             that month and every later one
//   repeatTargetDate(year, month0, day)            the day, cut to the month's last day
//   applyRepeat(ledger, idx, months, year, link, shift)   {ledger, added, adopted}
//   nextMonths(datum, n)                           the n months after a date's month, as {year, month0}
//   applyRepeatTo(ledger, idx, targets, link, shift)   the same into any months {year, month0}
//   rowEditProblem(fields)                         why a list row cannot be saved, or null
//   readRowEdit(fields)                            typed values of a list row, or null when unsavable
//   rowChanged(row, values)                        whether saving would change the stored row
//   editedRow(row, values)                         the stored row with the typed values
//   applySeriesEdit(ledger, idx, values, scope)    "one" row or "all" rows of its series
//   removeRows(ledger, idx, scope)                 without that row ("one"), its whole series ("all"),
//                                                  or it and the later rows of its series ("following")

import { parseAmount } from '../csv.js';
import { daysInMonth, typedDateProblem } from '../dates.js';
import { shiftToWorkingDay } from './holidays.js';

const pad2 = (n) => String(n).padStart(2, '0');
const text = (v) => (v === null || v === undefined ? '' : String(v));

export const newLinkId = (ms) => `L${Math.floor(ms).toString(36)}`;

export function seriesIndices(ledger, link) {
  const out = [];
  if (!link) return out;
  for (let i = 0; i < ledger.length; i++) if (ledger[i].link === link) out.push(i);
  return out;
}

const monthOf = (iso) => Number(String(iso).slice(5, 7)) - 1;

export function repeatPreselect(ledger, idx) {
  const src = ledger[idx];
  const months = new Set([monthOf(src.datum)]);
  for (const i of seriesIndices(ledger, src.link)) months.add(monthOf(ledger[i].datum));
  return [...months].filter((m) => m >= 0 && m <= 11).sort((a, b) => a - b);
}

export const monthsFrom = (month0) => Array.from({ length: 12 - month0 }, (_, k) => month0 + k);

export function repeatTargetDate(year, month0, day) {
  const d = Math.min(day, daysInMonth(year, month0));
  return `${String(year).padStart(4, '0')}-${pad2(month0 + 1)}-${pad2(d)}`;
}

// The n months after the month of `datum`, crossing into the following years.
export function nextMonths(datum, n) {
  const y = Number(String(datum).slice(0, 4));
  const m = Number(String(datum).slice(5, 7)) - 1;
  return Array.from({ length: n }, (_, k) => ({ year: y + Math.floor((m + k + 1) / 12), month0: (m + k + 1) % 12 }));
}

// Copies the movement at idx into the chosen months of `year` on its day of month.
export function applyRepeat(ledger, idx, months, year, freshLink, shift = 'none') {
  return applyRepeatTo(ledger, idx, months.map((month0) => ({ year, month0 })), freshLink, shift);
}

// Copies the movement at idx into the given months {year, month0} on its day of month, cut to the
// month's end and, with `shift` 'before' or 'after', moved off a weekend or public holiday to the
// nearest working day that way. A month that already holds the same movement on that date (same
// description, account and amount: category and counter-account are not compared) gets no copy;
// that row joins the series instead. The source joins first and its own month is its own date
// (never moved), so that month finds the source. Nothing is ever removed from the series.
export function applyRepeatTo(ledger, idx, months, freshLink, shift = 'none') {
  const src = ledger[idx];
  const link = src.link ? src.link : freshLink;
  const out = ledger.slice();
  if (src.link !== link) out[idx] = { ...src, link };
  const day = Number(String(src.datum).slice(8, 10));
  const srcMonth = String(src.datum).slice(0, 7);
  const keys = [...new Map(months.map((t) => [t.year * 12 + t.month0, t])).entries()].sort((a, b) => a[0] - b[0]);
  const targets = new Set();
  for (const [, t] of keys) {
    const plain = repeatTargetDate(t.year, t.month0, day);
    targets.add(plain.slice(0, 7) === srcMonth ? src.datum : shiftToWorkingDay(plain, shift));
  }

  // The first matching movement per target date, in ledger order.
  const found = new Map();
  for (let i = 0; i < out.length && found.size < targets.size; i++) {
    const r = out[i];
    if (r.typ !== 'pohyb' || !targets.has(r.datum) || found.has(r.datum)) continue;
    if (text(r.popis) === text(src.popis) && r.ucet === src.ucet && r.castka === src.castka) found.set(r.datum, i);
  }

  let added = 0;
  let adopted = 0;
  for (const datum of targets) {
    const i = found.get(datum);
    if (i !== undefined) {
      if (out[i].link !== link) {
        out[i] = { ...out[i], link };
        adopted++;
      }
      continue;
    }
    out.push({
      datum, typ: 'pohyb', ucet: src.ucet, kategorie: src.kategorie, popis: src.popis, castka: src.castka,
      interni: 0, plan: src.plan, protiucet: src.protiucet || '', link,
    });
    added++;
  }
  return { ledger: out, added, adopted };
}

// Why a list row as typed cannot be saved: { field: 'datum', problem: 'missing' | 'range' } or
// { field: 'castka' } (the amount does not read as a number in full); null when it can.
export function rowEditProblem(f) {
  const date = typedDateProblem(text(f.datum));
  if (date) return { field: 'datum', problem: date };
  if (!Number.isFinite(parseAmount(f.castka))) return { field: 'castka' };
  return null;
}

// The values of a list row's fields as the user left them: { datum, popis, sign ("in"/"out"),
// castka (the typed text), ucet, kategorie, protiucet }. Null when the row cannot be saved
// (rowEditProblem says why). The typed sign is dropped; the sign switch decides. A
// counter-account equal to the account means none.
export function readRowEdit(f) {
  if (rowEditProblem(f)) return null;
  const datum = text(f.datum);
  const abs = Math.abs(parseAmount(f.castka));
  const ucet = text(f.ucet);
  const proti = text(f.protiucet);
  return {
    datum,
    ucet,
    kategorie: text(f.kategorie).trim(),
    popis: text(f.popis),
    castka: f.sign === 'out' && abs !== 0 ? -abs : abs,
    protiucet: proti === ucet ? '' : proti,
  };
}

// Passing through a row's fields without a real change must neither save nor ask anything.
export function rowChanged(row, v) {
  return !(row.datum === v.datum && row.ucet === v.ucet && row.castka === v.castka &&
    text(row.kategorie) === v.kategorie && text(row.popis) === v.popis && text(row.protiucet) === v.protiucet);
}

// The markers (interni, plan) and the link stay as they were.
export function editedRow(row, v) {
  return {
    ...row, typ: 'pohyb',
    datum: v.datum, ucet: v.ucet, kategorie: v.kategorie, popis: v.popis, castka: v.castka, protiucet: v.protiucet,
  };
}

// The fields a whole-series edit may carry to the other rows of the series; the date goes to the
// edited row alone, so the other months keep their days.
const SERIES_FIELDS = ['ucet', 'kategorie', 'popis', 'castka', 'protiucet'];

// "one": only the edited row changes (it stays in its series). "all": every other row of the
// series takes those of account, category, description, amount and counter-account that this
// edit changed on the edited row; a field left as it was keeps each month's own value, so an
// earlier change of one month alone survives a later change of another field of the whole series.
export function applySeriesEdit(ledger, idx, v, scope) {
  const row = ledger[idx];
  const out = ledger.slice();
  if (scope === 'all' && row.link) {
    const changed = SERIES_FIELDS.filter((k) => (k === 'castka' ? row.castka !== v.castka : text(row[k]) !== v[k]));
    if (changed.length) {
      for (const i of seriesIndices(ledger, row.link)) {
        const next = { ...ledger[i] };
        for (const k of changed) next[k] = v[k];
        out[i] = next;
      }
    }
  }
  out[idx] = editedRow(row, v);
  return out;
}

// The rows "following" removes: the row itself and every row of its series dated on or after it.
export function followingIndices(ledger, idx) {
  const row = ledger[idx];
  if (!row.link) return [idx];
  return seriesIndices(ledger, row.link).filter((i) => i === idx || ledger[i].datum >= row.datum);
}

export function removeRows(ledger, idx, scope) {
  const link = ledger[idx].link;
  if (scope === 'all' && link) return ledger.filter((r) => r.link !== link);
  if (scope === 'following' && link) {
    const gone = new Set(followingIndices(ledger, idx));
    return ledger.filter((_, i) => !gone.has(i));
  }
  return ledger.filter((_, i) => i !== idx);
}
