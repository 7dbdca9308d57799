// Working days in the Czech calendar: weekends and the public holidays (Good Friday and Easter
// Monday included), and moving a date that falls on a day off to the working day before or after.
// Pure integer arithmetic on ISO dates; no Date objects, so no time zone can shift a day.
//
//   easterSunday(year)        ISO date of Easter Sunday (Gregorian calendar)
//   czechHolidays(year)       Set of the ISO dates of that year's public holidays
//   isWorkingDay(iso)         neither Saturday, Sunday nor a public holiday
//   shiftToWorkingDay(iso, direction)   'before' / 'after': the nearest working day that way;
//                                       any other direction leaves the date as it is
//   addDaysISO(iso, n)        the date n days later (earlier for n < 0)
//   weekdayISO(iso)           0 Monday … 6 Sunday

import { dayNumberOf, isoOfDayNumber } from './reanchor.js';

const pad2 = (n) => String(n).padStart(2, '0');
const pad4 = (n) => String(n).padStart(4, '0');
const dayNumber = dayNumberOf;

export const addDaysISO = (iso, n) => isoOfDayNumber(dayNumber(iso) + n);
export const daysBetweenISO = (a, b) => dayNumber(b) - dayNumber(a);

// 1970-01-01 was a Thursday (3 counting from Monday).
export const weekdayISO = (iso) => (((dayNumber(iso) + 3) % 7) + 7) % 7;

// The anonymous Gregorian computus.
export function easterSunday(year) {
  const a = year % 19;
  const b = Math.floor(year / 100);
  const c = year % 100;
  const d = Math.floor(b / 4);
  const e = b % 4;
  const f = Math.floor((b + 8) / 25);
  const g = Math.floor((b - f + 1) / 3);
  const h = (19 * a + b - d - g + 15) % 30;
  const i = Math.floor(c / 4);
  const k = c % 4;
  const l = (32 + 2 * e + 2 * i - h - k) % 7;
  const m = Math.floor((a + 11 * h + 22 * l) / 451);
  const month = Math.floor((h + l - 7 * m + 114) / 31);
  const day = ((h + l - 7 * m + 114) % 31) + 1;
  return `${pad4(year)}-${pad2(month)}-${pad2(day)}`;
}

const FIXED = ['01-01', '05-01', '05-08', '07-05', '07-06', '09-28', '10-28', '11-17', '12-24', '12-25', '12-26'];
// Good Friday has been a public holiday since 2016.
const GOOD_FRIDAY_FROM = 2016;

const cache = new Map();
export function czechHolidays(year) {
  let set = cache.get(year);
  if (set === undefined) {
    const y = pad4(year);
    set = new Set(FIXED.map((md) => `${y}-${md}`));
    const easter = easterSunday(year);
    set.add(addDaysISO(easter, 1));
    if (year >= GOOD_FRIDAY_FROM) set.add(addDaysISO(easter, -2));
    cache.set(year, set);
  }
  return set;
}

export function isWorkingDay(iso) {
  if (weekdayISO(iso) >= 5) return false;
  return !czechHolidays(Number(iso.slice(0, 4))).has(iso);
}

export function shiftToWorkingDay(iso, direction) {
  const step = direction === 'before' ? -1 : direction === 'after' ? 1 : 0;
  if (step === 0) return iso;
  let d = iso;
  // Christmas with a weekend next to it is the longest run of days off: a handful of steps.
  while (!isWorkingDay(d)) d = addDaysISO(d, step);
  return d;
}
