// A date typed as text, the way a person writes it, read back as an ISO date. The list's date
// field shows the date in the page's language ("14. 12. 2026", "14 Dec 2026") and takes any of
// the usual forms whatever the language: Czech "14. 12. 2026" (spaces optional), ISO
// "2026-12-14", English "14 Dec 2026", "Dec 14, 2026" and "12/14/2026" (month first, as a user
// of the English page writes with slashes).
//
//   readTypedDate(text)   "YYYY-MM-DD" for a real calendar date, '' for an empty text, null
//                         for a text that is not a date. A year of fewer than four digits is
//                         kept as typed (padded), so the range check can name it.

const MONTH_NAMES = ['jan', 'feb', 'mar', 'apr', 'may', 'jun', 'jul', 'aug', 'sep', 'oct', 'nov', 'dec'];

const pad = (n, w) => String(n).padStart(w, '0');

const FULL_NAMES = ['january', 'february', 'march', 'april', 'may', 'june', 'july', 'august', 'september',
  'october', 'november', 'december'];

// A month's name, short or whole (any start of the whole name from three letters on, and "Sept").
function monthByName(word) {
  const w = word.toLowerCase();
  if (w.length < 3) return 0;
  const i = MONTH_NAMES.findIndex((m) => w.startsWith(m));
  if (i < 0 || !(FULL_NAMES[i].startsWith(w) || w === 'sept')) return 0;
  return i + 1;
}

function whole(y, m, d) {
  if (!(m >= 1 && m <= 12 && d >= 1)) return null;
  const leap = (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
  const max = [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1];
  if (d > max) return null;
  return `${pad(y, 4)}-${pad(m, 2)}-${pad(d, 2)}`;
}

export function readTypedDate(text) {
  const t = String(text ?? '').trim().replace(/\s+/g, ' ');
  if (t === '') return '';
  let m = /^(\d{1,6})-(\d{1,2})-(\d{1,2})$/.exec(t);
  if (m) return whole(Number(m[1]), Number(m[2]), Number(m[3]));
  m = /^(\d{1,2}) ?\. ?(\d{1,2}) ?\. ?(\d{1,6})$/.exec(t);
  if (m) return whole(Number(m[3]), Number(m[2]), Number(m[1]));
  m = /^(\d{1,2})\/(\d{1,2})\/(\d{1,6})$/.exec(t);
  if (m) return whole(Number(m[3]), Number(m[1]), Number(m[2]));
  m = /^(\d{1,2})\.? ([A-Za-z]+)\.?,? (\d{1,6})$/.exec(t);
  if (m) return whole(Number(m[3]), monthByName(m[2]), Number(m[1]));
  m = /^([A-Za-z]+)\.? (\d{1,2}),? (\d{1,6})$/.exec(t);
  if (m) return whole(Number(m[3]), monthByName(m[1]), Number(m[2]));
  return null;
}
