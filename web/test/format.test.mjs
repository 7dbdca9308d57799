import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fmt, cls, esc } from '../src/format.js';
import { L, getCur, CURRENCIES } from '../src/i18n.js';
import { withState } from './with-state.mjs';

const NB = '\u00a0'; // Czech digit grouping
const MINUS = '\u2212';

const withLocale = (lang, currency, fn) => withState({ lang, currency }, fn);

test('fmt: whole units, grouping by language, symbol by currency, U+2212 minus', () => {
  const cases = [
    // lang, currency, amount, expected
    ['cs', 'CZK', 0, '0 Kč'],
    ['cs', 'CZK', 1234567, `1${NB}234${NB}567 Kč`],
    ['en', 'CZK', 1234567, '1,234,567 Kč'],
    ['en', 'USD', -1234567, `${MINUS}$ 1,234,567`],
    ['cs', 'CZK', -1200, `${MINUS}1${NB}200 Kč`],
    ['en', 'CZK', 1200, '1,200 Kč'],
    ['cs', 'USD', 1200, `$ 1${NB}200`],
    ['cs', 'EUR', 1200, `1${NB}200 €`],
    ['en', 'EUR', -1200, `${MINUS}1,200 €`],
    ['en', 'USD', 1200, '$ 1,200'],
    ['cs', 'CZK', 999, '999 Kč'],
    // the sign follows the amount in cents: noise of sums is a zero
    ['cs', 'CZK', -0.4, `${MINUS}0 Kč`],
    ['cs', 'CZK', 0.4, '0 Kč'],
    ['cs', 'CZK', 8.04 - 1.04 - 7, '0 Kč'],
    ['cs', 'CZK', -8.9e-16, '0 Kč'],
    ['en', 'USD', -0.004, '$ 0'],
    ['cs', 'CZK', -0.01, `${MINUS}0 Kč`],
    // halves go towards +infinity
    ['cs', 'CZK', 2.5, '3 Kč'],
    ['cs', 'CZK', -2.5, `${MINUS}2 Kč`],
    ['cs', 'CZK', 1234.5, `1${NB}235 Kč`],
    ['cs', 'CZK', -1234.6, `${MINUS}1${NB}235 Kč`],
    // unknown or missing currency formats as CZK
    ['cs', 'GBP', 1200, `1${NB}200 Kč`],
    ['en', '', -5, `${MINUS}5 Kč`],
    // any language other than English groups the Czech way
    ['de', 'CZK', 1200, `1${NB}200 Kč`],
  ];
  for (const [lang, currency, n, want] of cases) {
    assert.equal(withLocale(lang, currency, () => fmt(n)), want, `${lang} ${currency} ${n}`);
  }
});

test('fmt never uses the hyphen-minus', () => {
  for (const n of [-1, -0.4, -2.5, -1e9]) {
    assert.ok(!withLocale('en', 'USD', () => fmt(n)).includes('-'), String(n));
  }
});

test('cls: below zero is neg, zero and above pos', () => {
  const cases = [[-0.01, 'neg'], [-1e9, 'neg'], [0, 'pos'], [-0, 'pos'], [0.4, 'pos'], [5, 'pos'],
    [8.04 - 1.04 - 7, 'pos'], [-8.9e-16, 'pos'], [-0.004, 'pos'], [-0.005, 'pos'], [-0.006, 'neg']];
  for (const [n, want] of cases) assert.equal(cls(n), want, String(n));
});

test('esc: null-safe, escapes & < > " and leaves single quotes', () => {
  const cases = [
    [null, ''],
    [undefined, ''],
    ['', ''],
    [0, '0'],
    [12.5, '12.5'],
    [false, 'false'],
    ['<b>"Tom & Jerry"</b>', '&lt;b&gt;&quot;Tom &amp; Jerry&quot;&lt;/b&gt;'],
    ['&amp;', '&amp;amp;'], // the ampersand first, so entities are not double-decoded later
    ["it's", "it's"],
    ['Šťastný účet', 'Šťastný účet'],
  ];
  for (const [v, want] of cases) assert.equal(esc(v), want, String(v));
});

test('L picks English only for "en"', () => {
  for (const [lang, want] of [['cs', 'ahoj'], ['en', 'hello'], ['xx', 'ahoj']]) {
    assert.equal(withLocale(lang, 'CZK', () => L('ahoj', 'hello')), want, lang);
  }
});

test('getCur: the entry of the code, CZK otherwise', () => {
  assert.deepEqual(CURRENCIES.map((c) => c.code), ['CZK', 'EUR', 'USD']);
  for (const [code, want] of [['CZK', 'Kč'], ['EUR', '€'], ['USD', '$'], ['usd', 'Kč'], [undefined, 'Kč']]) {
    assert.equal(withLocale('cs', code, () => getCur().symbol), want, String(code));
  }
});
