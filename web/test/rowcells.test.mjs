import { test } from 'node:test';
import assert from 'node:assert/strict';
import { restingAmount, cellTexts, fieldCell } from '../src/views/rowcells.js';
import { withState } from './with-state.mjs';

const NB = '\u00a0';
const MINUS = '\u2212';

test('a row\'s amount at rest: grouped by the language, the minus of an expense, cents kept', () => {
  const cases = [
    // lang, typed text, sign, shown
    ['cs', '16500', 'out', `${MINUS}16${NB}500`],
    ['cs', '16500', 'in', `16${NB}500`],
    ['en', '16500', 'out', `${MINUS}16,500`],
    ['cs', '1747.76', 'in', `1${NB}747,76`],
    ['cs', '706.4', 'out', `${MINUS}706,40`],
    ['en', '1234.5', 'in', '1,234.50'],
    ['en', '1747.76', 'out', `${MINUS}1,747.76`],
    ['cs', '0', 'out', '0'], // a zero has no sign
    ['cs', '1 234,5', 'in', `1${NB}234,50`], // typed as a user writes it
    ['cs', '12x', 'out', '12x'], // not a number: shown as typed
    ['cs', '', 'out', ''],
  ];
  for (const [lang, text, sign, shown] of cases) {
    withState({ lang }, () => assert.equal(restingAmount(text, sign), shown, `${lang} ${text} ${sign}`));
  }
});

test('a light cell shows its field\'s text and holds its value; the date in the page\'s language', () => {
  const r = { datum: '2026-12-04', popis: 'Nájem <b>', ucet: 'Běžný', kategorie: '', castka: -15000, protiucet: '' };
  withState({ lang: 'cs' }, () => {
    const t = cellTexts(r, '15000');
    assert.equal(fieldCell('ie-datum', t, 'out', false).match(/data-v="([^"]*)">([^<]*)</).slice(1).join('|'), '2026-12-04|4. 12. 2026');
    assert.match(fieldCell('ie-popis', t, 'out', false), /data-v="Nájem &lt;b&gt;"[^>]*>Nájem &lt;b&gt;<\/span>$/);
    assert.match(fieldCell('ie-kat', t, 'out', false), /list="catlist-out" data-ph="kategorie"><\/span>$/);
    assert.match(fieldCell('ie-proti', t, 'out', false), />— bez protiúčtu —<\/span>$/);
    // The real date field holds the same text the light cell showed, so nothing jumps.
    assert.match(fieldCell('ie-datum', t, 'out', true), /^<input class="ie-datum" value="4\. 12\. 2026"/);
  });
  withState({ lang: 'en' }, () => {
    const t = cellTexts(r, '15000');
    assert.match(fieldCell('ie-datum', t, 'in', false), />4 Dec 2026<\/span>$/);
    assert.match(fieldCell('ie-castka', t, 'in', false), />15,000<\/span>$/);
  });
});
