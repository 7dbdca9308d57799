// A bank's own statement file: decoding its bytes, finding its table, proposing which column
// means what, reading its dates and amounts, and comparing its rows with the ledger. Pure
// functions over plain data; the dialog (views/statement.js) only shows and applies the result.
//
// Banks write CSV in many ways: a single-byte code page or UTF-8/UTF-16, ";" as often as ",",
// a few lines about the account before the table and totals after it, amounts as "1 234,50 Kč"
// or "(1,234.50)", dates in the order of their country. Nothing here guesses silently: every row
// that cannot be read is kept with its reason, and a day/month order that the rows do not decide
// is left for the user to choose.
//
// API:
//   bytesOfBase64(text)                    Uint8Array
//   ENCODINGS                              [{id, label}]
//   detectEncoding(bytes)                  encoding id
//   decodeBytes(bytes, encoding)           text without a byte-order mark
//   DELIMITERS                             [';', ',', '\t', '|']
//   readRecords(text, delimiter)           [[field…]…], quoted fields may hold line breaks
//   detectDelimiter(text)                  one of DELIMITERS
//   readStatement(text, remembered?, delimiter?)  {delimiter, records, headerIndex, mapping, layoutKey, remembered}
//   withHeader(stmt, headerIndex, remembered?)   the same with another header record
//   mappingToRemember(mapping)             the part of a mapping kept per layout
//   proposeMapping(records, headerIndex, delimiter)
//   layoutKey(records, headerIndex, delimiter)
//   readAmount(text, decimal?)             {value, currency} or {error}
//   readDate(text, order)                  ISO date or null
//   dateOrderOf(values)                    'dmy', 'mdy', 'ymd' or null when the rows do not decide
//   previewRows(stmt, mapping, {ledger, account})  {rows, counts, take, sum, lastDate, currency, closing}
//   tally(rows)                            {counts, take, sum}
//   statementMovements(rows, account)      ledger rows of the ticked rows
//   normText(text)                         the form descriptions are compared in

// ───────────── Bytes and encodings ─────────────

export function bytesOfBase64(text) {
  if (typeof Uint8Array.fromBase64 === 'function') return Uint8Array.fromBase64(text || '');
  const bin = atob(text || '');
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

export const ENCODINGS = [
  { id: 'utf-8', label: 'UTF-8' },
  { id: 'utf-16le', label: 'UTF-16 LE' },
  { id: 'utf-16be', label: 'UTF-16 BE' },
  { id: 'windows-1250', label: 'Windows-1250' },
  { id: 'iso-8859-2', label: 'ISO-8859-2' },
];

function isUtf8(bytes) {
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    return true;
  } catch {
    return false;
  }
}

// The byte-order mark decides; else valid UTF-8 is UTF-8; else one of the two Central European
// code pages. They differ in š, ž, ť, Š, Ž, Ť: Windows-1250 has them at 0x8A-0x9E, where
// ISO-8859-2 has only control characters, and ISO-8859-2 has them at 0xA9-0xBE, where
// Windows-1250 has ©, ®, «, », ą, ľ.
export function detectEncoding(bytes) {
  const b = bytes;
  if (b.length >= 3 && b[0] === 0xef && b[1] === 0xbb && b[2] === 0xbf) return 'utf-8';
  if (b.length >= 2 && b[0] === 0xff && b[1] === 0xfe) return 'utf-16le';
  if (b.length >= 2 && b[0] === 0xfe && b[1] === 0xff) return 'utf-16be';
  if (isUtf8(b)) return 'utf-8';
  let iso = false;
  for (const x of b) {
    // One byte of the Windows-1250 range decides; the letters usually come early.
    if (x >= 0x80 && x <= 0x9f) return 'windows-1250';
    if (x === 0xa9 || x === 0xab || x === 0xae || x === 0xb9 || x === 0xbb || x === 0xbe) iso = true;
  }
  return iso ? 'iso-8859-2' : 'windows-1250';
}

// The text in the chosen encoding; a byte the encoding has no character for shows as U+FFFD, so
// the user sees in the preview that the choice is wrong.
export function decodeBytes(bytes, encoding) {
  const text = new TextDecoder(encoding).decode(bytes);
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

// ───────────── Records ─────────────

export const DELIMITERS = [';', ',', '\t', '|'];

// Fields separated by the delimiter, records by CR LF, LF or CR outside quotes. A quoted field
// may hold delimiters, line breaks and doubled quotes; a quote inside an unquoted field is kept.
// Fields are cut out of the text in slices, not built a character at a time: statements run to
// thousands of lines.
export function readRecords(text, delimiter, limit = Infinity) {
  const records = [];
  const n = text.length;
  const endOfField = (k) => {
    while (k < n) {
      const c = text[k];
      if (c === delimiter || c === '\n' || c === '\r') break;
      k++;
    }
    return k;
  };
  let fields = [];
  let i = 0;
  while (i < n && records.length < limit) {
    let field;
    if (text[i] === '"') {
      let j = i + 1;
      field = '';
      for (;;) {
        const q = text.indexOf('"', j);
        if (q < 0) {
          field += text.slice(j);
          j = n;
          break;
        }
        field += text.slice(j, q);
        if (text[q + 1] === '"') {
          field += '"';
          j = q + 2;
          continue;
        }
        j = q + 1;
        break;
      }
      const k = endOfField(j);
      field += text.slice(j, k);
      i = k;
    } else {
      const k = endOfField(i);
      field = text.slice(i, k);
      i = k;
    }
    fields.push(field);
    if (i >= n) break;
    const c = text[i];
    if (c === delimiter) {
      i++;
      if (i === n) fields.push('');
      continue;
    }
    records.push(fields);
    fields = [];
    i += c === '\r' && text[i + 1] === '\n' ? 2 : 1;
  }
  if (fields.length && records.length < limit) records.push(fields);
  return records;
}

const blank = (rec) => rec.every((f) => f.trim() === '');

// The delimiter that splits the most records into the same number (two or more) of fields.
export function detectDelimiter(text) {
  let best = DELIMITERS[0];
  let bestScore = -1;
  for (const d of DELIMITERS) {
    const recs = readRecords(text, d, 200).filter((r) => !blank(r));
    const freq = new Map();
    for (const r of recs) if (r.length > 1) freq.set(r.length, (freq.get(r.length) || 0) + 1);
    let score = 0;
    for (const [len, count] of freq) score = Math.max(score, count * 1000 + len);
    if (score > bestScore) {
      bestScore = score;
      best = d;
    }
  }
  return best;
}

// ───────────── Texts ─────────────

// Lower case, no accents, one space between words: the form in which descriptions, column names
// and direction words are compared. Remembered, since a ledger repeats its descriptions and each
// preview compares thousands of them; the memory is dropped when it grows large.
const normMemo = new Map();

export function normText(text) {
  const s = String(text ?? '');
  let n = normMemo.get(s);
  if (n !== undefined) return n;
  n = s
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/[\s\u00a0\u202f]+/g, ' ')
    .trim();
  if (normMemo.size > 50000) normMemo.clear();
  normMemo.set(s, n);
  return n;
}

// ───────────── Amounts ─────────────

const CURRENCY_SIGNS = { 'kč': 'CZK', kc: 'CZK', '€': 'EUR', '$': 'USD', '£': 'GBP', 'zł': 'PLN', zl: 'PLN', ft: 'HUF' };

function currencyOf(letters) {
  const t = letters.trim();
  if (!t) return '';
  if (/^[A-Za-z]{3}$/.test(t)) return t.toUpperCase();
  return CURRENCY_SIGNS[t.toLowerCase()] || t;
}

const GROUP_SPACES = /[\s\u00a0\u202f']/g;
// A currency code, a currency symbol, or the local abbreviations banks use.
const CURRENCY = "([A-Za-z]{3}|K[čc]|z[łl]|Ft|\\p{Sc})";
const CURRENCY_BEFORE = new RegExp(`^${CURRENCY}\\s*`, 'iu');
const CURRENCY_AFTER = new RegExp(`\\s*${CURRENCY}$`, 'iu');

// The decimal separator a number text shows by itself: the later of "." and "," when both occur,
// the one separator followed by one, two or more than three digits, or a separator that occurs
// twice (then it groups, and the other one is decimal). Null when the text does not decide
// ("1,234" may be either).
function decimalShown(digits) {
  const dot = digits.lastIndexOf('.');
  const comma = digits.lastIndexOf(',');
  if (dot >= 0 && comma >= 0) return dot > comma ? '.' : ',';
  const at = Math.max(dot, comma);
  if (at < 0) return null;
  const sep = digits[at];
  if (digits.indexOf(sep) !== at) return sep === '.' ? ',' : '.';
  const after = digits.length - at - 1;
  return after === 3 ? null : sep;
}

// The decimal separator of a column: the one its values show, else the given default.
export function decimalOf(values, fallback = ',') {
  const votes = { '.': 0, ',': 0 };
  for (const v of values) {
    const d = decimalShown(String(v).replace(/[^\d.,]/g, ''));
    if (d) votes[d]++;
  }
  if (votes['.'] === votes[',']) return fallback;
  return votes['.'] > votes[','] ? '.' : ',';
}

// An amount as banks write it: decimal comma or point; groups by space, no-break space, point,
// comma or apostrophe; a currency code or symbol before or after; a sign before ("-", "+", "−")
// or a minus after, or parentheses. Gives {value, currency}, {empty: true} for an empty field, or
// {error} with the reason.
export function readAmount(text, decimal = null) {
  let s = String(text ?? '').trim();
  if (s === '') return { empty: true };
  // The plain form most rows have: a sign, digits, perhaps one separator and cents.
  const plain = /^(-?)(\d+)(?:[.,](\d{1,2}))?$/.exec(s);
  if (plain) {
    const v = Number(`${plain[2]}.${plain[3] || '0'}`);
    return { value: plain[1] ? -v : v, currency: '' };
  }
  let negative = false;
  // Currency letters and symbols may stand before or after the number, inside the parentheses too.
  let currency = '';
  const takeCurrency = (m, c) => {
    currency = currency || c;
    return '';
  };
  const strip = () => {
    s = s.replace(CURRENCY_BEFORE, takeCurrency).replace(CURRENCY_AFTER, takeCurrency).trim();
  };
  strip();
  if (/^\(.*\)$/.test(s)) {
    negative = true;
    s = s.slice(1, -1).trim();
    strip();
  }
  const lead = s.match(/^([+\-\u2212])\s*/);
  if (lead) {
    if (lead[1] !== '+') negative = !negative;
    s = s.slice(lead[0].length);
    // "-€5.00": the symbol after the sign.
    strip();
  }
  const trail = s.match(/\s*([\-\u2212])$/);
  if (trail && !lead) {
    negative = !negative;
    s = s.slice(0, s.length - trail[0].length);
  }
  s = s.trim();
  if (!/^\d[\d\s\u00a0\u202f'.,]*$/.test(s) && !/^[.,]\d+$/.test(s)) {
    return { error: 'amount' };
  }
  const digits = s.replace(GROUP_SPACES, '');
  const dec = decimalShown(digits) || decimal || '.';
  const group = dec === '.' ? ',' : '.';
  const parts = digits.split(dec);
  if (parts.length > 2) return { error: 'amount' };
  const whole = parts[0].split(group).join('');
  const frac = parts.length === 2 ? parts[1] : '';
  if (!/^\d*$/.test(whole) || !/^\d*$/.test(frac) || (whole === '' && frac === '')) return { error: 'amount' };
  const value = Number(`${whole || '0'}.${frac || '0'}`);
  if (!Number.isFinite(value)) return { error: 'amount' };
  return { value: negative ? -value : value, currency: currencyOf(currency) };
}

// ───────────── Dates ─────────────

const leap = (y) => (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
const daysIn = (y, m) => (m === 2 ? (leap(y) ? 29 : 28) : [4, 6, 9, 11].includes(m) ? 30 : 31);
const pad2 = (n) => String(n).padStart(2, '0');

function isoOf(y, m, d) {
  if (!(m >= 1 && m <= 12 && d >= 1 && y >= 1000 && y <= 9999 && d <= daysIn(y, m))) return null;
  return `${y}-${pad2(m)}-${pad2(d)}`;
}

const fullYear = (yy) => (yy.length === 2 ? 2000 + Number(yy) : Number(yy));

// The date part of a field: a time after it ("05.01.2026 10:15", "2026-01-05T10:15:00") is left out.
function datePart(text) {
  const t = String(text ?? '').trim();
  if (!t.includes(':')) return t;
  return t.replace(/(?:[ T]\d{1,2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:?\d{2})?)$/, '').trim();
}

// Which form a date text has: 'iso' (yyyy-mm-dd, yyyy/mm/dd, yyyy.mm.dd, yyyymmdd), 'dot'
// (day first with points: d.m.yyyy, d. m. yyyy, d.m.yy), 'slash' (a/b/yyyy or a-b-yyyy, order
// unknown) or null.
function dateShape(text) {
  const t = datePart(text);
  let m;
  if (t.includes('.')) {
    m = t.match(/^(\d{1,2})\.\s*(\d{1,2})\.\s*(\d{4}|\d{2})$/);
    if (m) return { kind: 'dot', a: m[1], b: m[2], y: m[3] };
  }
  m = t.match(/^(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})$/);
  if (m) return { kind: 'iso', y: m[1], a: m[2], b: m[3] };
  m = t.match(/^(\d{4})(\d{2})(\d{2})$/);
  if (m) return { kind: 'iso', y: m[1], a: m[2], b: m[3] };
  m = t.match(/^(\d{1,2})[/-](\d{1,2})[/-](\d{4}|\d{2})$/);
  if (m) return { kind: 'slash', a: m[1], b: m[2], y: m[3] };
  return null;
}

// A date in one of the forms above → ISO text, or null. `order` decides a/b/yyyy: 'dmy' or 'mdy';
// without it such a date is not read unless one of its numbers is above 12.
export function readDate(text, order = null) {
  const s = dateShape(text);
  if (!s) return null;
  const y = fullYear(s.y);
  const a = Number(s.a);
  const b = Number(s.b);
  if (s.kind === 'iso') return isoOf(y, a, b);
  if (s.kind === 'dot') return isoOf(y, b, a);
  if (order === 'mdy') return isoOf(y, a, b);
  if (order === 'dmy') return isoOf(y, b, a);
  if (a > 12) return isoOf(y, b, a);
  if (b > 12) return isoOf(y, a, b);
  return null;
}

// The day/month order that a column's slash dates show: 'dmy' when some first number is above 12,
// 'mdy' when some second number is; 'dmy' too for dates written with points or as yyyy-mm-dd
// (nothing to decide). Null when slash dates exist and none of them decides, or they disagree.
export function dateOrderOf(values) {
  let slash = false;
  let dmy = false;
  let mdy = false;
  for (const v of values) {
    const s = dateShape(v);
    if (!s || s.kind !== 'slash') continue;
    slash = true;
    if (Number(s.a) > 12) dmy = true;
    if (Number(s.b) > 12) mdy = true;
  }
  if (!slash) return 'dmy';
  if (dmy === mdy) return null;
  return dmy ? 'dmy' : 'mdy';
}

// ───────────── Direction words ─────────────

const OUT_WORDS = new Set(['d', 'dr', 'db', 'dbit', 'debit', 'debet', 'odchozi', 'odchozia', 'vydaj', 'vydej', 'out', 'outgoing', 'withdrawal', 'platba', 'odepsano', 'v', '-']);
const IN_WORDS = new Set(['c', 'cr', 'k', 'crdt', 'credit', 'kredit', 'prichozi', 'prichodzia', 'prijem', 'in', 'incoming', 'deposit', 'pripsano', 'p', '+']);

// +1 for an incoming, -1 for an outgoing direction word, 0 for anything else.
export function directionOf(text) {
  const t = normText(text).replace(/[.:]$/, '');
  if (OUT_WORDS.has(t)) return -1;
  if (IN_WORDS.has(t)) return 1;
  return 0;
}

// ───────────── Header and mapping ─────────────

// Column names by meaning, compared as normText; the first list that a name contains wins.
const NAMES = {
  date: ['datum zauctovani', 'datum provedeni', 'datum transakce', 'booking date', 'posting date', 'transaction date', 'datum pohybu', 'datum', 'date', 'den'],
  amount: ['castka v mene uctu', 'zauctovana castka', 'castka', 'amount', 'objem', 'suma', 'hodnota', 'value'],
  debit: ['debet', 'debit', 'vydaj', 'vydej', 'withdrawal', 'paid out', 'money out', 'odchozi', 'odepsano'],
  credit: ['kredit', 'credit', 'prijem', 'deposit', 'paid in', 'money in', 'prichozi', 'pripsano'],
  direction: ['smer', 'direction', 'd/c', 'dr/cr', 'cr/dr', 'typ pohybu', 'debet/kredit', 'debit/credit', 'type'],
  counterparty: ['nazev protiuctu', 'protistrana', 'nazev protistrany', 'counterparty', 'payee', 'beneficiary', 'prijemce', 'platce', 'obchodnik', 'merchant', 'nazev'],
  message: ['zprava pro prijemce', 'zprava', 'message', 'popis', 'description', 'details', 'detail', 'ucel', 'purpose', 'text', 'narrative', 'reference platby'],
  category: ['kategorie', 'category'],
  currency: ['mena', 'currency', 'ccy'],
  note: ['poznamka', 'note', 'memo', 'komentar', 'comment'],
};

// A record that can be the table's header: two or more non-empty cells, most of them words (no
// cell a date or an amount), followed by a record with as many cells that holds a date.
function headerLike(records, i, width) {
  const rec = records[i];
  // As wide as the table (a data row may end in one more delimiter): a preamble pair such as
  // "Balance on;Amount" over "01.01.2026;10 000,00" is not the table's header.
  if (rec.length < width - 1) return false;
  const filled = rec.filter((f) => f.trim() !== '');
  if (filled.length < 2) return false;
  if (filled.some((f) => dateShape(f) || !readAmount(f).error)) return false;
  for (let j = i + 1; j < Math.min(records.length, i + 4); j++) {
    const next = records[j];
    if (blank(next)) continue;
    return next.length >= Math.min(rec.length, 2) && next.some((f) => dateShape(f) !== null);
  }
  return false;
}

// The most common number of fields (two or more) among the first records: the table's width.
function tableWidth(records) {
  const freq = new Map();
  for (const r of records.slice(0, 300)) if (r.length > 1 && !blank(r)) freq.set(r.length, (freq.get(r.length) || 0) + 1);
  let width = 2;
  let most = 0;
  for (const [len, n] of freq) {
    if (n > most || (n === most && len > width)) {
      width = len;
      most = n;
    }
  }
  return width;
}

// The header's position: the first record that looks like one, or -1 when none does (the table
// then has no names, and its columns are numbered).
export function findHeader(records) {
  const width = tableWidth(records);
  for (let i = 0; i < Math.min(records.length, 100); i++) if (headerLike(records, i, width)) return i;
  return -1;
}

// The bank layout a mapping is remembered under: the header's cells, trimmed, with the delimiter.
export function layoutKey(records, headerIndex, delimiter) {
  if (headerIndex < 0) return '';
  return records[headerIndex].map((f) => f.trim()).join(delimiter);
}

// The values of a column in the data records (a sample is enough for proposals).
function columnValues(data, col, max = 300) {
  const out = [];
  for (const r of data) {
    if (out.length >= max) break;
    const v = (r[col] ?? '').trim();
    if (v !== '') out.push(v);
  }
  return out;
}

const share = (values, test) => (values.length ? values.filter(test).length / values.length : 0);

// Proposes what each column means, from the header's names and the values under them.
// Mapping: {date, dateOrder, amountMode ('signed' | 'pair' | 'direction'), amount, debit, credit,
// direction, description: [cols], category, currency, note}; -1 = no column.
export function proposeMapping(records, headerIndex, delimiter) {
  const header = headerIndex >= 0 ? records[headerIndex].map(normText) : [];
  const data = records.slice(headerIndex + 1).filter((r) => !blank(r));
  const width = Math.max(header.length, ...data.slice(0, 50).map((r) => r.length), 0);
  const cols = [...Array(width).keys()];
  const used = new Set();
  const byName = (kind, test = () => true) => {
    for (const w of NAMES[kind]) {
      const c = cols.find((i) => !used.has(i) && header[i] !== undefined && (header[i] === w || header[i].includes(w)) && test(i));
      if (c !== undefined) return c;
    }
    return -1;
  };
  const take = (c) => {
    if (c >= 0) used.add(c);
    return c;
  };
  // A few summary lines may stand among the values.
  const dates = (i) => share(columnValues(data, i), (v) => dateShape(v) !== null) >= 0.6;
  const fallbackDecimal = delimiter === ',' ? '.' : ',';
  const amounts = (i) => share(columnValues(data, i), (v) => !readAmount(v, fallbackDecimal).error) >= 0.6;
  // Named as a direction, most values must be direction words; unnamed, all of them.
  const directionShare = (i) => share(columnValues(data, i), (v) => directionOf(v) !== 0);
  const directions = (i) => directionShare(i) >= 0.6;
  const onlyDirections = (i) => columnValues(data, i).length > 0 && directionShare(i) === 1;

  let date = take(byName('date', dates));
  if (date < 0) date = take(cols.find((i) => !used.has(i) && dates(i)) ?? -1);

  let amountMode = 'signed';
  let amount = -1;
  let debit = -1;
  let credit = -1;
  let direction = take(byName('direction', directions));
  if (direction < 0) direction = take(cols.find((i) => !used.has(i) && onlyDirections(i)) ?? -1);
  amount = byName('amount', amounts);
  const d = byName('debit');
  const c = byName('credit');
  if (d >= 0 && c >= 0 && d !== c && (amount < 0 || direction < 0)) {
    amountMode = 'pair';
    debit = take(d);
    credit = take(c);
    amount = -1;
    direction = direction >= 0 ? (used.delete(direction), -1) : -1;
  } else {
    if (amount < 0) amount = cols.find((i) => !used.has(i) && amounts(i) && !dates(i)) ?? -1;
    take(amount);
    if (direction >= 0) {
      // A direction column matters only when the amounts carry no sign of their own.
      const signed = columnValues(data, amount).some((v) => (readAmount(v, fallbackDecimal).value ?? 0) < 0);
      if (signed) {
        used.delete(direction);
        direction = -1;
      } else {
        amountMode = 'direction';
      }
    }
  }
  const category = take(byName('category'));
  const currency = take(byName('currency'));
  const note = take(byName('note'));
  const description = [];
  const party = byName('counterparty');
  if (party >= 0) description.push(take(party));
  const message = byName('message');
  if (message >= 0) description.push(take(message));
  if (!description.length) {
    // The widest text column that is neither a date nor an amount.
    const texts = cols.filter((i) => !used.has(i) && !dates(i) && !amounts(i));
    if (texts.length) description.push(texts[0]);
  }
  const dateValues = date >= 0 ? columnValues(data, date) : [];
  return {
    date,
    dateOrder: dateOrderOf(dateValues),
    amountMode,
    amount,
    debit,
    credit,
    direction,
    description,
    category,
    currency,
    note,
  };
}

// ───────────── Closing balance ─────────────

const CLOSING_WORDS = ['konecny zustatek', 'konecny stav', 'zustatek ke konci', 'zustatek na konci', 'koncovy zustatek', 'zaverecny zustatek', 'novy zustatek', 'closing balance', 'final balance', 'ending balance', 'end balance', 'new balance', 'balance at end', 'konecny zostatok'];

// The closing balance a preamble or summary record states: a cell naming it followed (in the same
// cell after a colon, or in a later cell) by an amount. Null when there is none.
export function closingBalance(records, decimal) {
  for (let r = records.length - 1; r >= 0; r--) {
    const rec = records[r];
    for (let i = 0; i < rec.length; i++) {
      const named = normText(rec[i]);
      if (!CLOSING_WORDS.some((w) => named.includes(w))) continue;
      const colon = rec[i].indexOf(':');
      const rest = colon >= 0 ? [rec[i].slice(colon + 1), ...rec.slice(i + 1)] : rec.slice(i + 1);
      for (const f of rest) {
        if (f.trim() === '') continue;
        const a = readAmount(f, decimal);
        if (!a.error && !a.empty) return a.value;
      }
    }
  }
  return null;
}

// ───────────── The whole file ─────────────

// Text → what the dialog starts from. `remembered` maps layout keys to mappings saved before; the
// layout found there opens mapped as it was left.
export function readStatement(text, remembered = {}, delimiter = detectDelimiter(text)) {
  const records = readRecords(text, delimiter);
  return withHeader({ delimiter, records }, findHeader(records), remembered);
}

// The statement read with another record as its header (-1: none, the columns are numbered).
export function withHeader(stmt, headerIndex, remembered = {}) {
  const { records, delimiter } = stmt;
  const key = layoutKey(records, headerIndex, delimiter);
  const saved = key && remembered && Object.prototype.hasOwnProperty.call(remembered, key) ? remembered[key] : null;
  const proposed = proposeMapping(records, headerIndex, delimiter);
  const mapping = saved && typeof saved === 'object' ? { ...proposed, ...saved } : proposed;
  return { delimiter, records, headerIndex, layoutKey: key, mapping, remembered: !!saved };
}

// What is remembered of a mapping for the next statement of the same layout.
export function mappingToRemember(mapping) {
  const { date, dateOrder, amountMode, amount, debit, credit, direction, description, category, currency, note } = mapping;
  return { date, dateOrder, amountMode, amount, debit, credit, direction, description: description.slice(), category, currency, note };
}

// ───────────── Preview ─────────────

const cents = (v) => Math.round(v * 100);

// The key that tells one movement from another: account, date, amount in cents and description.
const moveKey = (account, datum, castka, normalised) => `${account}\u0000${datum}\u0000${cents(castka)}\u0000${normalised}`;

const DESCRIPTION_JOIN = ', ';

// Category suggestions from the ledger: the category most often given to movements of the same
// description, or of the same counterparty (the first part of a description made here), on any
// account; of equal counts the later use.
function categoryHistory(ledger) {
  const counts = new Map();
  const add = (key, cat, i) => {
    if (!key) return;
    let m = counts.get(key);
    if (!m) counts.set(key, (m = new Map()));
    const e = m.get(cat) || { n: 0, last: -1 };
    e.n++;
    e.last = i;
    m.set(cat, e);
  };
  ledger.forEach((r, i) => {
    if (r.typ !== 'pohyb' || !r.kategorie) return;
    const full = normText(r.popis);
    add(full, r.kategorie, i);
    const first = normText(String(r.popis ?? '').split(DESCRIPTION_JOIN)[0]);
    if (first !== full) add(first, r.kategorie, i);
  });
  const best = new Map();
  for (const [key, m] of counts) {
    let top = null;
    for (const [cat, e] of m) if (!top || e.n > top.e.n || (e.n === top.e.n && e.last > top.e.last)) top = { cat, e };
    best.set(key, top.cat);
  }
  return best;
}

// Lines of a summary that banks put after (or among) the rows: totals, turnovers, balances. A
// dated line counts only with a phrase no payee is named like ("TotalEnergies" is a movement).
const SUMMARY_WORDS = ['konecny', 'pocatecni', 'zustatek', 'zaverecny', 'koncovy', 'novy zustatek', 'celkem', 'soucet', 'obraty', 'souhrn', 'closing', 'opening', 'final balance', 'balance', 'ending', 'total', 'turnover', 'summary'];
const DATED_SUMMARY_WORDS = ['konecny zustatek', 'pocatecni zustatek', 'zaverecny zustatek', 'koncovy zustatek', 'novy zustatek', 'zustatek ke', 'zustatek k', 'celkem', 'soucet', 'obraty', 'souhrn', 'closing balance', 'opening balance', 'final balance', 'ending balance', 'new balance', 'total turnover', 'totals'];

const startsWithWord = (text, words) => words.some((w) => text === w || (text.startsWith(w) && /^[\s:.,;-]/.test(text.slice(w.length))));

function summaryLine(rec) {
  let dated = false;
  for (const f of rec) {
    const t = f.trim();
    if (t === '') continue;
    // The first filled cell, or the second when the first is a date.
    if (!dated && /^\d/.test(t) && dateShape(t)) {
      dated = true;
      continue;
    }
    if (!/^\p{L}/u.test(t)) return false;
    return startsWithWord(normText(t), dated ? DATED_SUMMARY_WORDS : SUMMARY_WORDS);
  }
  return false;
}

// A field as one line: ledger texts hold no line breaks, and a quoted bank field may.
function cell(rec, col) {
  if (col < 0 || col >= rec.length) return '';
  const f = rec[col];
  return f.includes('\n') || f.includes('\r') ? f.replace(/\s*[\r\n]+\s*/g, ' ').trim() : f.trim();
}

// Reasons a row cannot be taken, as codes the dialog words.
//   date        no readable date
//   order       the day/month order is not chosen yet
//   amount      no readable amount
//   direction   a direction word that is neither in nor out
//   both        a debit and a credit in one row
// Statuses: 'new', 'repeat' (new; the same as an earlier row of the file), 'dup' (already in the
// ledger), 'bad' (unreadable), 'other' (a line after the header that is no row of the table: a
// total, a closing balance, a note; shown, never taken).
export function previewRows(stmt, mapping, { ledger = [], account = '' } = {}) {
  const { records, headerIndex } = stmt;
  const width = headerIndex >= 0 ? records[headerIndex].length : 0;
  const data = [];
  for (let i = headerIndex + 1; i < records.length; i++) if (!blank(records[i])) data.push({ rec: records[i], line: i });
  const m = mapping;
  const amountCols = m.amountMode === 'pair' ? [m.debit, m.credit] : [m.amount];
  const fallbackDecimal = stmt.delimiter === ',' ? '.' : ',';
  const decimal = decimalOf(amountCols.flatMap((c) => columnValues(data.map((d) => d.rec), c, 500)), fallbackDecimal);

  const inLedger = new Map();
  for (const r of ledger) {
    if (r.typ !== 'pohyb' || r.ucet !== account) continue;
    const k = moveKey(account, r.datum, r.castka, normText(r.popis));
    inLedger.set(k, (inLedger.get(k) || 0) + 1);
  }
  const history = categoryHistory(ledger);
  const seen = new Set();
  const rows = [];
  for (const { rec, line } of data) {
    const row = { line, cells: rec, datum: null, castka: null, popis: '', kategorie: '', currency: '', status: 'new', reason: '', take: false };
    const parts = m.description.map((c) => cell(rec, c)).filter((t) => t !== '');
    row.popis = parts.join(DESCRIPTION_JOIN);
    const note = cell(rec, m.note);
    if (note) row.popis = row.popis ? `${row.popis} (${note})` : note;
    const rawDate = cell(rec, m.date);
    row.datum = readDate(rawDate, m.dateOrder);
    let amount = null;
    let reason = '';
    if (m.amountMode === 'pair') {
      const d = readAmount(cell(rec, m.debit), decimal);
      const c = readAmount(cell(rec, m.credit), decimal);
      if (d.error || c.error) reason = 'amount';
      else if (d.empty && c.empty) reason = 'amount';
      else if (!d.empty && !c.empty && d.value !== 0 && c.value !== 0) reason = 'both';
      else {
        amount = d.empty || d.value === 0 ? Math.abs(c.value) : -Math.abs(d.value);
        row.currency = (d.empty ? c.currency : d.currency) || '';
      }
    } else {
      const a = readAmount(cell(rec, m.amount), decimal);
      if (a.error || a.empty) reason = 'amount';
      else {
        amount = a.value;
        row.currency = a.currency || '';
        if (m.amountMode === 'direction') {
          const dir = directionOf(cell(rec, m.direction));
          if (dir === 0) reason = 'direction';
          else amount = dir * Math.abs(amount);
        }
      }
    }
    if (cell(rec, m.currency)) row.currency = cell(rec, m.currency).toUpperCase();
    if (!row.datum) {
      const shape = dateShape(rawDate);
      reason = shape && shape.kind === 'slash' && !m.dateOrder ? 'order' : 'date';
      // A line without a date whose amount is missing too, or that is shorter than the table,
      // is a total or a note after the table, not a movement.
      if (!shape && (reason === 'date') && (amount === null || rec.length < width)) row.status = 'other';
    }
    if (summaryLine(rec)) row.status = 'other';
    if (row.status !== 'other' && reason) {
      row.status = 'bad';
      row.reason = reason;
    }
    row.castka = amount;
    if (row.status === 'new') {
      const np = normText(row.popis);
      const k = moveKey(account, row.datum, amount, np);
      const left = inLedger.get(k) || 0;
      if (left > 0) {
        inLedger.set(k, left - 1);
        row.status = 'dup';
      } else {
        if (seen.has(k)) row.status = 'repeat';
        seen.add(k);
        row.take = true;
        const partyKey = parts.length > 1 ? normText(parts[0]) : '';
        row.kategorie = history.get(np) || (partyKey && history.get(partyKey)) || cell(rec, m.category) || '';
      }
    }
    rows.push(row);
  }
  // The statement's currency is the one most of its rows carry; a row in another one is flagged
  // and left out until the user ticks it.
  const freq = new Map();
  for (const r of rows) if (r.currency && r.status !== 'other') freq.set(r.currency, (freq.get(r.currency) || 0) + 1);
  let currency = '';
  for (const [c, n] of freq) if (!currency || n > freq.get(currency)) currency = c;
  for (const r of rows) {
    r.foreign = !!(currency && r.currency && r.currency !== currency && r.status !== 'other');
    if (r.foreign) r.take = false;
  }
  let lastDate = null;
  // The statement's last day: the latest readable date of a row, taken or not, since the bank's
  // closing balance counts every row.
  for (const r of rows) if (r.datum && r.status !== 'other' && (!lastDate || r.datum > lastDate)) lastDate = r.datum;
  const closing = closingBalance([...records.slice(0, Math.max(headerIndex, 0)), ...rows.filter((r) => r.status === 'other').map((r) => r.cells)], decimal);
  return { rows, currency, lastDate, closing, decimal, ...tally(rows) };
}

// Counts of a preview's rows and the count and sum of those that will be added.
export function tally(rows) {
  const counts = { new: 0, repeat: 0, dup: 0, bad: 0, other: 0, foreign: 0 };
  let take = 0;
  let sum = 0;
  for (const r of rows) {
    counts[r.status]++;
    if (r.foreign) counts.foreign++;
    if (r.take) {
      take++;
      sum += r.castka;
    }
  }
  return { counts, take, sum };
}

// The ledger movements of the ticked rows, in file order.
export function statementMovements(rows, account) {
  return rows.filter((r) => r.take).map((r) => ({
    datum: r.datum, typ: 'pohyb', ucet: account, kategorie: r.kategorie || '', popis: r.popis,
    castka: r.castka, interni: 0, plan: 0, protiucet: '', link: '',
  }));
}
