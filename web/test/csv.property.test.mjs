// Properties of the CSV reader and writer, the number and date normalisation and the amount
// parse, over generated inputs. A small count runs with the tests; `make soak` runs a large one
// (CASHLARK_PROPERTY_RUNS).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { COLS, parseCSV, serializeCSV, normNum, normDate, parseAmount } from '../src/csv.js';

const RUNS = Number(process.env.CASHLARK_PROPERTY_RUNS) || 300;
const check = (property) => fc.assert(property, { numRuns: RUNS });

// Characters that stress the format next to ordinary and non-Latin text; a ledger never holds a
// line break (fields are single-line) nor a NUL (the reader turns it into U+FFFD).
const tricky = fc.constantFrom(',', '"', '""', ' ', ';', '\t', '\u00a0', '\ufeff', 'č', 'Ř', '€', '−', '\ud800', '\udc00', '😀');
const fieldText = fc.array(fc.oneof(tricky, fc.string({ unit: 'binary', maxLength: 3 })), { maxLength: 8 })
  .map((parts) => parts.join('').replace(/[\r\n\0]/g, ''));
const pad = (n, w) => String(n).padStart(w, '0');
const isoDate = fc.tuple(fc.integer({ min: 1000, max: 9999 }), fc.integer({ min: 1, max: 12 }), fc.integer({ min: 1, max: 31 }))
  .map(([y, m, d]) => `${y}-${pad(m, 2)}-${pad(d, 2)}`);
const cents = fc.integer({ min: -1e13, max: 1e13 });
const row = fc.record({
  datum: isoDate,
  typ: fc.oneof(fc.constantFrom('pohyb', 'kotva'), fieldText),
  ucet: fieldText,
  kategorie: fieldText,
  popis: fieldText,
  castka: cents.map((c) => c / 100),
  interni: fc.integer({ min: -1000, max: 1000 }),
  plan: fc.integer({ min: -1000, max: 1000 }),
  protiucet: fieldText,
  link: fieldText,
}).map((r) => ({ ...r }));

// Text shaped like CSV (delimiters, quotes, line ends of every kind, dates and numbers) mixed with
// arbitrary text, so the reader meets both near-misses and garbage.
const csvLike = fc.array(fc.oneof(
  fc.constantFrom(',', '"', '\n', '\r', '\r\n', '\0', ' ', ';', COLS.join(','), 'datum', 'castka', '2026-01-05', '5. 1. 2026', '1 200,50', '-0.00', '1e400'),
  fc.string({ unit: 'binary', maxLength: 6 }),
), { maxLength: 40 }).map((parts) => parts.join(''));

test('writing and reading a ledger gives it back unchanged', () => {
  check(fc.property(fc.array(row, { maxLength: 12 }), (rows) => {
    const read = parseCSV(serializeCSV(rows));
    assert.equal(read.skipped, 0);
    assert.deepEqual(Array.from(read), rows);
  }));
});

test('reading never throws, and what it reads is written and read again unchanged', () => {
  check(fc.property(csvLike, (text) => {
    const rows = parseCSV(text);
    for (const r of rows) {
      assert.match(r.datum, /^\d{4}-\d{2}-\d{2}$/);
      assert.ok(Number.isFinite(r.castka) && Number.isFinite(r.interni) && Number.isFinite(r.plan));
      for (const c of ['ucet', 'popis', 'kategorie', 'typ']) assert.doesNotMatch(r[c], /[\r\n\0]/);
    }
    const once = serializeCSV(rows);
    assert.equal(serializeCSV(parseCSV(once)), once);
  }));
});

// An amount as programs and people write it: the plain form, Czech and English grouping, a
// currency after or before, U+2212 or "-" in front.
const written = fc.tuple(cents, fc.constantFrom('plain', 'cs', 'en'), fc.constantFrom('', ' Kč', '€ ', '$'), fc.boolean())
  .map(([c, style, symbol, typographic]) => {
    const value = c / 100;
    let body;
    if (style === 'plain') body = value.toFixed(2);
    else {
      const locale = style === 'cs' ? 'cs-CZ' : 'en-US';
      body = new Intl.NumberFormat(locale, { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(value);
    }
    if (typographic) body = body.replace('-', '\u2212');
    return { value, text: symbol.startsWith(' ') ? body + symbol : symbol + body };
  });

test('normNum reads every written form of an amount, and any text as a finite number', () => {
  check(fc.property(written, ({ value, text }) => {
    assert.equal(normNum(text), value, text);
  }));
  check(fc.property(fc.oneof(csvLike, fc.string({ unit: 'binary' })), (text) => {
    assert.ok(Number.isFinite(normNum(text)));
  }));
});

test('the typed amount parse reads every written form, and anything else as a number or NaN', () => {
  check(fc.property(written, ({ value, text }) => {
    assert.equal(parseAmount(text), value, text);
  }));
  check(fc.property(fc.oneof(csvLike, fc.string({ unit: 'binary' })), (text) => {
    const n = parseAmount(text);
    assert.ok(Number.isNaN(n) || Number.isFinite(n), `${JSON.stringify(text)} → ${n}`);
  }));
});

test('normDate pads both written forms, gives ISO text or null for anything, and is stable', () => {
  const parts = fc.tuple(fc.integer({ min: 0, max: 9999 }), fc.integer({ min: 0, max: 99 }), fc.integer({ min: 0, max: 99 }),
    fc.constantFrom('', '0'), fc.constantFrom('', ' ', '  '));
  check(fc.property(parts, ([y, m, d, zero, space]) => {
    const want = `${pad(y, 4)}-${pad(m, 2)}-${pad(d, 2)}`;
    const mm = m < 10 ? zero + m : String(m);
    const dd = d < 10 ? zero + d : String(d);
    assert.equal(normDate(`${space}${pad(y, 4)}-${mm}-${dd}${space}`), want);
    assert.equal(normDate(`${dd}.${space}${mm}.${space}${pad(y, 4)}`), want);
  }));
  check(fc.property(fc.oneof(csvLike, fc.string({ unit: 'binary' })), (text) => {
    const iso = normDate(text);
    if (iso === null) return;
    assert.match(iso, /^\d{4}-\d{2}-\d{2}$/);
    assert.equal(normDate(iso), iso);
  }));
});
