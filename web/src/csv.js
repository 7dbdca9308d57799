// The ledger's CSV text: reader, writer, and the normalisation of numbers and dates that other
// programs write. One format serves the ledger file, backups, the local recovery mirror, export
// and import. Everything here is pure.

// Field names and their order in the file.
export const COLS = ['datum', 'typ', 'ucet', 'kategorie', 'popis', 'castka', 'interni', 'plan', 'protiucet', 'link'];

// Split one line at commas, honouring double quotes. A quote switches state wherever it stands
// (also mid-field) and is not kept; "" inside quotes is one quote; an unclosed quote runs to the
// end of the line. Fields are not trimmed.
export function splitCSV(line) {
  // Most lines hold no quote at all; they split plainly.
  if (line.indexOf('"') < 0) return line.split(',');
  const out = [];
  let cur = '';
  let quoted = false;
  for (let i = 0; i < line.length; i++) {
    const ch = line[i];
    if (quoted) {
      if (ch === '"') {
        if (line[i + 1] === '"') { cur += '"'; i++; } else quoted = false;
      } else cur += ch;
    } else if (ch === ',') {
      out.push(cur);
      cur = '';
    } else if (ch === '"') {
      quoted = true;
    } else cur += ch;
  }
  out.push(cur);
  return out;
}

const PLAIN_NUMBER = /^-?\d+(?:\.\d+)?$/;

// Amount field of a foreign file → number; never fails, 0 when nothing readable is left.
// Whichever of "," and "." comes last is the decimal separator when both occur; a separator that
// occurs more than once on its own groups thousands; a single comma is a decimal comma.
// U+2212 counts as a minus. A value too large to be finite is unreadable.
export function normNum(text) {
  // The program's own files hold the plain form; read it without the clean-up below.
  if (typeof text === 'string' && PLAIN_NUMBER.test(text)) {
    const n = Number(text);
    return Number.isFinite(n) ? n : 0;
  }
  let s = String(text ?? '').replace(/\s+/g, '').replace(/\u2212/g, '-');
  s = s.replace(/[^0-9.,-]/g, '');
  s = withDecimalPoint(s);
  const m = /^-?(?:\d+(?:\.\d*)?|\.\d+)/.exec(s);
  if (!m) return 0;
  const n = Number(m[0]);
  return Number.isFinite(n) ? n : 0;
}

// The separators of a number's text turned into one decimal point: whichever of "," and "." comes
// last is the decimal separator when both occur, a separator repeated on its own groups thousands,
// a single one is the decimal separator.
function withDecimalPoint(s) {
  const commas = count(s, ','), dots = count(s, '.');
  if (commas && dots) {
    return s.lastIndexOf(',') > s.lastIndexOf('.') ? s.replace(/\./g, '').replace(',', '.') : s.replace(/,/g, '');
  }
  if (commas > 1) return s.replace(/,/g, '');
  if (dots > 1) return s.replace(/\./g, '');
  return commas ? s.replace(',', '.') : s;
}

function count(s, ch) {
  let n = 0;
  for (const c of s) if (c === ch) n++;
  return n;
}

// An amount typed by the user, read with the separator rules of the stored numbers: white space
// removed, U+2212 is a minus, whichever of "," and "." comes last is the decimal separator when
// both occur, a separator repeated on its own groups thousands, a single one is the decimal
// separator. The whole text must read as one number: digits, the separators, one sign and one
// currency symbol or code (Kč, CZK, €, EUR, $, USD) before or after; anything else ("68 3OO",
// "2x00", "1e3") is no number at all rather than the smaller number its first digits make.
// NaN when it does not read.
const CURRENCY = '(?:k[čc]|czk|€|eur|\\$|usd)';
const TYPED_AMOUNT = new RegExp(`^([+-]?)(${CURRENCY})?([+-]?)([\\d.,]+)(${CURRENCY})?$`, 'i');

export function parseAmount(text) {
  const s = String(text ?? '').replace(/\s+/g, '').replace(/\u2212/g, '-');
  const m = TYPED_AMOUNT.exec(s);
  if (!m) return NaN;
  const [, sign1, before, sign2, digits, after] = m;
  if ((sign1 && sign2) || (before && after)) return NaN;
  const body = withDecimalPoint(digits);
  if (!/^(?:\d+(?:\.\d*)?|\.\d+)$/.test(body)) return NaN;
  const n = Number(body);
  if (!Number.isFinite(n)) return NaN;
  return (sign1 || sign2) === '-' ? -n : n;
}

// Date field → zero-padded ISO date, or null. Accepts Y-M-D and D.M.YYYY (spaces allowed after
// the dots); month and day are not range-checked.
const CANON_DATE = /^\d{4}-\d{2}-\d{2}$/;

export function normDate(text) {
  // The program's own files hold the canonical form, which is its own normal form.
  if (typeof text === 'string' && text.length === 10 && CANON_DATE.test(text)) return text;
  const s = String(text ?? '').trim();
  let m = /^(\d{4})-(\d{1,2})-(\d{1,2})$/.exec(s);
  if (m) return `${m[1]}-${m[2].padStart(2, '0')}-${m[3].padStart(2, '0')}`;
  m = /^(\d{1,2})\.\s*(\d{1,2})\.\s*(\d{4})$/.exec(s);
  if (m) return `${m[3]}-${m[2].padStart(2, '0')}-${m[1].padStart(2, '0')}`;
  return null;
}

// The markers: the whole field as a number, surrounding white space allowed; otherwise 0.
function markerNum(text) {
  if (text === '0') return 0;
  if (text === '1') return 1;
  const t = String(text ?? '').trim();
  if (t === '') return 0;
  const n = Number(t);
  return Number.isFinite(n) ? n : 0;
}

// A quoted field may run over line breaks (spreadsheets and banks write notes that way). The
// physical lines from `from` on, grouped into records: a line that leaves a quote open takes the
// following lines, each break becoming a space, since a ledger field is one line. A stray quote
// must not swallow the rows after it, so the join is taken only when the quote closes within a
// few lines and the record then holds no more fields than the header; otherwise the line stands
// alone, its open quote running to its end.
const MAX_RECORD_LINES = 8;
const quoteCount = (line) => {
  let n = 0;
  for (let i = line.indexOf('"'); i >= 0; i = line.indexOf('"', i + 1)) n++;
  return n;
};
function records(lines, from, width) {
  const out = [];
  for (let i = from; i < lines.length; i++) {
    const line = lines[i];
    if (line.indexOf('"') < 0 || quoteCount(line) % 2 === 0) {
      out.push(line);
      continue;
    }
    let joined = line;
    let open = true;
    let j = i;
    while (open && j + 1 < lines.length && j - i + 1 < MAX_RECORD_LINES) {
      j++;
      joined += ` ${lines[j]}`;
      if (quoteCount(lines[j]) % 2 === 1) open = false;
    }
    if (!open && splitCSV(joined).length <= width) {
      out.push(joined);
      i = j;
    } else out.push(line);
  }
  return out;
}

// CSV text → rows in file order. The returned array also carries `skipped` (data lines dropped for
// an unreadable date) and `header` (the header's field names), which callers report and test.
// A lone CR ends a line as well as LF and CR LF do (old spreadsheet exports). A NUL character
// (a hand-edited file) is read as U+FFFD, which is what the screen would show for it anyway, so
// the name in the data and on the screen are the same.
export function parseCSV(text) {
  let src = String(text ?? '');
  if (src.includes('\0')) src = src.replace(/\0/g, '\uFFFD');
  const physical = src.split(/\r\n?|\n/);
  const first = physical.findIndex((l) => l.trim() !== '');
  const rows = [];
  rows.skipped = 0;
  rows.header = [];
  if (first < 0) return rows;
  const header = splitCSV(physical[first]);
  const lines = [physical[first], ...records(physical, first + 1, header.length)].filter((l) => l.trim() !== '');
  rows.header = header;
  // Position of each known column; a later duplicate wins.
  const pos = {};
  header.forEach((name, i) => { if (COLS.includes(name)) pos[name] = i; });
  // Field position of each column in COLS order, -1 when the header lacks it.
  const at = COLS.map((name) => (pos[name] === undefined ? -1 : pos[name]));
  const [iDatum, iTyp, iUcet, iKat, iPopis, iCastka, iInterni, iPlan, iProti, iLink] = at;
  for (let li = 1; li < lines.length; li++) {
    const f = splitCSV(lines[li]);
    const get = (i) => (i < 0 ? '' : f[i] ?? '');
    const datum = normDate(get(iDatum));
    if (datum === null) { rows.skipped++; continue; }
    rows.push({
      datum,
      typ: get(iTyp),
      ucet: get(iUcet),
      kategorie: get(iKat),
      popis: get(iPopis),
      castka: normNum(get(iCastka)),
      interni: markerNum(get(iInterni)),
      plan: markerNum(get(iPlan)),
      protiucet: get(iProti),
      link: get(iLink),
    });
  }
  return rows;
}

function quote(v) {
  return /[",\r\n]/.test(v) ? `"${v.replace(/"/g, '""')}"` : v;
}

// Amount as two fixed decimals (ties away from zero on the exact binary value, "-0.00" for a
// negative that rounds to zero, "0.00" for negative zero). A value that is missing or not finite
// is written empty, so "NaN" or "Infinity" never reaches a file. toFixed switches to exponent form
// from 1e21 on ("1e+21", which the reader would take for 121); such a double is a whole number,
// so its exact digits are written instead.
function amountText(v) {
  if (v === undefined || v === null || v === '') return '';
  const n = Number(v);
  if (!Number.isFinite(n)) return '';
  return Math.abs(n) < 1e21 ? n.toFixed(2) : `${BigInt(n)}.00`;
}

function markerText(v) {
  if (v === undefined || v === null || v === '') return '';
  const n = Number(v);
  return Number.isFinite(n) ? String(n) : '';
}

function rowText(r) {
  return COLS.map((c) => {
    const v = r[c];
    if (c === 'castka') return amountText(v);
    if (c === 'interni' || c === 'plan') return markerText(v);
    return quote(v === undefined || v === null ? '' : String(v));
  }).join(',');
}

// The line of each row object as last written, with the field values it was written from (the ten
// values in column order, then the line). A save after a change then formats only the rows that
// are new; a row whose fields differ from those values (changed in place after all) is written
// afresh.
const lines = new WeakMap();

export function rowLine(r) {
  const h = lines.get(r);
  if (h !== undefined && h[0] === r.datum && h[1] === r.typ && h[2] === r.ucet && h[3] === r.kategorie &&
      h[4] === r.popis && h[5] === r.castka && h[6] === r.interni && h[7] === r.plan &&
      h[8] === r.protiucet && h[9] === r.link) {
    return h[10];
  }
  const text = rowText(r);
  if (r !== null && typeof r === 'object') {
    lines.set(r, [r.datum, r.typ, r.ucet, r.kategorie, r.popis, r.castka, r.interni, r.plan, r.protiucet, r.link, text]);
  }
  return text;
}

// The length of the row's line when the text holds exactly that line at `offset`, ended by LF;
// -1 otherwise. Where it holds it, the row's kept line becomes that part of the text, sharing its
// characters: a ledger read whole keeps one copy of its lines, not two.
export function rowLineAt(r, text, offset) {
  const line = rowLine(r);
  if (!text.startsWith(line, offset) || text.charCodeAt(offset + line.length) !== 10) return -1;
  const h = lines.get(r);
  if (h !== undefined) h[10] = text.slice(offset, offset + line.length);
  return line.length;
}

// Rows → CSV document: header, one line per row, every line ending in LF.
export function serializeCSV(rows) {
  return csvOfLines(rows.map(rowLine));
}

// The document of rows already written as lines (see rowLine). An empty ledger is the header
// followed by one empty line.
export function csvOfLines(lines) {
  return `${COLS.join(',')}\n${lines.length ? `${lines.join('\n')}\n` : '\n'}`;
}

// A parsed text is an acceptable import when its header names datum, typ and castka and at least
// one row was read.
export function validCSV(rows) {
  const h = (rows && rows.header) || [];
  return !!rows && rows.length > 0 && ['datum', 'typ', 'castka'].every((c) => h.includes(c));
}
