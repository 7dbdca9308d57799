import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isoDate, todayISO, daysInMonth, lastOf, fmtCz, fmtShort, stamp } from '../src/dates.js';

test('isoDate and todayISO give the local calendar date, zero-padded', () => {
  assert.equal(isoDate(new Date(2026, 0, 5, 23, 59)), '2026-01-05');
  assert.equal(isoDate(new Date(2026, 11, 31, 0, 0)), '2026-12-31');
  assert.equal(todayISO(new Date(2025, 2, 9, 0, 1)), '2025-03-09');
  assert.match(todayISO(), /^\d{4}-\d{2}-\d{2}$/);
});

test('daysInMonth', async (t) => {
  const cases = [
    [2024, 1, 29], [2025, 1, 28], [2000, 1, 29], [1900, 1, 28],
    [2026, 0, 31], [2026, 3, 30], [2026, 11, 31],
    [2026, -1, 31], [2026, 13, 28], // months beyond the year roll over
  ];
  for (const [y, m, want] of cases) {
    await t.test(`${y}/${m}`, () => assert.equal(daysInMonth(y, m), want));
  }
});

test('lastOf', async (t) => {
  const cases = [
    [2025, 11, '2025-12-31'], [2024, 1, '2024-02-29'], [2026, 8, '2026-09-30'],
    [2026, -1, '2025-12-31'], [2026, 12, '2027-01-31'],
  ];
  for (const [y, m, want] of cases) {
    await t.test(`${y}/${m}`, () => assert.equal(lastOf(y, m), want));
  }
});

test('fmtCz and fmtShort', () => {
  assert.equal(fmtCz('2026-01-05'), '5. 1. 2026');
  assert.equal(fmtShort('2026-01-05'), '5. 1.');
  assert.equal(fmtCz('2025-12-31'), '31. 12. 2025');
  assert.equal(fmtShort('2025-10-10'), '10. 10.');
});

test('stamp is local time YYYYMMDD-HHMMSS', () => {
  assert.equal(stamp(new Date(2026, 0, 5, 9, 30, 7)), '20260105-093007');
  assert.equal(stamp(new Date(2025, 11, 31, 23, 59, 59)), '20251231-235959');
  assert.match(stamp(), /^\d{8}-\d{6}$/);
});
