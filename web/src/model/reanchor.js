// The pure half of re-anchoring: the age of the latest anchor and whether the reminder banner and
// the no-regular-account warning apply. Their markup and the balance dialogs live with the views.

import { todayISO } from '../dates.js';
import { lastAnchorDate, flowCapableAccounts } from './core.js';

export const REANCHOR_DAYS = 7;

// Days since 1970-01-01 of a proleptic Gregorian date (pure integer arithmetic).
export function civilDays(y, m, d) {
  y -= m <= 2 ? 1 : 0;
  const era = Math.floor(y / 400);
  const yoe = y - era * 400;
  const doy = Math.floor((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5) + d - 1;
  const doe = yoe * 365 + Math.floor(yoe / 4) - Math.floor(yoe / 100) + doy;
  return era * 146097 + doe - 719468;
}

// The ISO date of a day number of civilDays, and the day number of an ISO date.
export function isoOfDayNumber(n) {
  const z = n + 719468;
  const era = Math.floor(z / 146097);
  const doe = z - era * 146097;
  const yoe = Math.floor((doe - Math.floor(doe / 1460) + Math.floor(doe / 36524) - Math.floor(doe / 146096)) / 365);
  const doy = doe - (365 * yoe + Math.floor(yoe / 4) - Math.floor(yoe / 100));
  const mp = Math.floor((5 * doy + 2) / 153);
  const d = doy - Math.floor((153 * mp + 2) / 5) + 1;
  const m = mp < 10 ? mp + 3 : mp - 9;
  const y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return `${String(y).padStart(4, '0')}-${String(m).padStart(2, '0')}-${String(d).padStart(2, '0')}`;
}
export const dayNumberOf = (iso) => civilDays(Number(iso.slice(0, 4)), Number(iso.slice(5, 7)), Number(iso.slice(8, 10)));

function isoDays(iso) {
  const m = /^(-?\d+)-(\d{1,2})-(\d{1,2})/.exec(String(iso));
  return m ? civilDays(Number(m[1]), Number(m[2]), Number(m[3])) : NaN;
}

// Whole calendar days from `iso` to `today` (both ISO dates; today defaults to the local date):
// 0 for today, 1 for yesterday, negative for a future date, Infinity without a date. Counted
// from the date parts, so a daylight-saving change in between never shortens a day.
export function daysSinceISO(iso, today = todayISO()) {
  if (!iso) return Infinity;
  return isoDays(today) - isoDays(iso);
}

// The word for "days" after a count in "N days ago": Czech says it with "před", which takes the
// instrumental (před 1 dnem, před 2 dny, před 8 dny).
export function daysWord(n, lang = 'cs') {
  const a = Math.abs(n);
  if (lang === 'en') return a === 1 ? 'day' : 'days';
  return a === 1 ? 'dnem' : 'dny';
}

// Whether the reminder banner shows, and with what: null when it does not, otherwise
// {last, days}: the latest anchor date (null when there is none) and its age in days
// (Infinity when there is none).
export function reanchorBannerState(ctx, dismissed) {
  const ledger = (ctx && ctx.ledger) || [];
  if (ledger.length === 0 || dismissed) return null;
  const last = lastAnchorDate(ctx);
  const days = daysSinceISO(last, (ctx && ctx.today) || todayISO());
  if (days < REANCHOR_DAYS) return null;
  return { last, days };
}

// Whether the no-regular-account warning shows: rows exist, yet no account can carry the flow.
export function noCashBannerShown(ctx) {
  const ledger = (ctx && ctx.ledger) || [];
  return ledger.length > 0 && flowCapableAccounts(ctx).length === 0;
}
