import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readTypedDate } from '../src/model/datetext.js';

test('the usual written forms of a date read as the same ISO date', () => {
  const cases = [
    ['14. 12. 2026', '2026-12-14'],
    ['14.12.2026', '2026-12-14'],
    ['  1. 2. 2027 ', '2027-02-01'],
    ['2026-12-14', '2026-12-14'],
    ['2026-1-5', '2026-01-05'],
    ['14 Dec 2026', '2026-12-14'],
    ['14 december 2026', '2026-12-14'],
    ['Dec 14, 2026', '2026-12-14'],
    ['Sept 3 2026', '2026-09-03'],
    ['12/14/2026', '2026-12-14'],
    ['2/29/2028', '2028-02-29'],
  ];
  for (const [text, iso] of cases) assert.equal(readTypedDate(text), iso, text);
});

test('an empty text is no date, and a text that names no calendar day is refused', () => {
  assert.equal(readTypedDate(''), '');
  assert.equal(readTypedDate('   '), '');
  for (const text of ['31. 2. 2026', '29. 2. 2027', '14/12/2026', '2026-13-01', '14 Decx 2026', 'tomorrow', '14. 12.', '0. 1. 2026', 'De 4 2026']) {
    assert.equal(readTypedDate(text), null, text);
  }
});

test('a short year is kept as typed so the range check can name it', () => {
  assert.equal(readTypedDate('14. 12. 26'), '0026-12-14');
  assert.equal(readTypedDate('29. 2. 2000'), '2000-02-29');
  assert.equal(readTypedDate('29. 2. 1900'), null);
});
