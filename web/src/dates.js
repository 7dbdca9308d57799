// Date helpers. Dates are local calendar dates held as zero-padded "YYYY-MM-DD" text and
// compared as text; months count from 0 as in Date. Never parse ISO text with new Date(text):
// that reads it as UTC midnight.

const pad2 = (n) => String(n).padStart(2, '0');
const pad4 = (n) => String(n).padStart(4, '0');

// A point in time → its local calendar date.
export function isoDate(d) {
  return `${pad4(d.getFullYear())}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

export function todayISO(now = new Date()) {
  return isoDate(now);
}

// Month arithmetic may run past either end of the year (month -1 or 12).
function norm(y, m) {
  return [y + Math.floor(m / 12), ((m % 12) + 12) % 12];
}

const isLeap = (y) => (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;

export function daysInMonth(y, m) {
  [y, m] = norm(y, m);
  return m === 1 ? (isLeap(y) ? 29 : 28) : [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m];
}

// ISO date of the last day of a month.
export function lastOf(y, m) {
  const d = daysInMonth(y, m);
  [y, m] = norm(y, m);
  return `${pad4(y)}-${pad2(m + 1)}-${pad2(d)}`;
}

function parts(iso) {
  const [y, m, d] = String(iso).split('-');
  return [y, parseInt(m, 10), parseInt(d, 10)];
}

// "D. M. YYYY", used in both languages.
export function fmtCz(iso) {
  const [y, m, d] = parts(iso);
  return `${d}. ${m}. ${y}`;
}

// "D. M."
export function fmtShort(iso) {
  const [, m, d] = parts(iso);
  return `${d}. ${m}.`;
}

// Local time as YYYYMMDD-HHMMSS, for backup file names.
export function stamp(now = new Date()) {
  return `${pad4(now.getFullYear())}${pad2(now.getMonth() + 1)}${pad2(now.getDate())}-` +
    `${pad2(now.getHours())}${pad2(now.getMinutes())}${pad2(now.getSeconds())}`;
}

// A date typed into a date field. The field hands over whatever year was typed, so a year typed
// short ("26") arrives as year 0026 and an item saved with it would vanish from every view; the
// years a budget can mean are a range around now.
export const YEAR_MIN = 1900;
export const YEAR_MAX = 2200;

// Why a typed date cannot be saved: 'missing' (empty or not a whole date), 'range' (a year
// outside YEAR_MIN..YEAR_MAX), or null when it can.
export function typedDateProblem(iso) {
  const m = /^(\d{4,})-(\d{2})-(\d{2})$/.exec(String(iso ?? ''));
  if (!m) return 'missing';
  const y = Number(m[1]);
  return y < YEAR_MIN || y > YEAR_MAX ? 'range' : null;
}
