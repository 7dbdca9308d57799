// What the charts draw, read back from their markup and geometry: round ticks that the axis form
// writes exactly, years on the dates of a long history, value labels that never sit on the line,
// and the cash outlook's marks, empty state and printed form. Also the Accounts form's minimums.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { niceTicks, axisLabel, spansYears, boxesOverlap, segmentHitsBox, textBox } from '../src/views/chart-axis.js';
import { chartGeometry, nwChartMarkup, valueLabels, lastValueY, fittingDateLabels } from '../src/views/year.js';
import { outlookMarkup, outlookGeometry, dayTip } from '../src/views/outlook.js';
import { cashOutlook } from '../src/model/outlook.js';
import { savedMinimums, renameMinimums } from '../src/views/accounts.js';
import { makeRandom } from '../src/model/generate.js';
import { withState } from './with-state.mjs';

const NB = '\u00a0';
const MINUS = '\u2212';

describe('round ticks', () => {
  test('steps of 1, 2 or 5 times a power of ten, whole thousands once values reach them', () => {
    const cases = [
      // lo, hi, step, ticks as the axis writes them
      [-1, 1, 1, ['−1', '0', '1']],
      [0, 9, 5, ['0', '5', '10']],
      [120, 480, 100, ['100', '200', '300', '400', '500']],
      [282000, 1612000, 500000, ['0', '500 k', '1 000 k', '1 500 k', '2 000 k']],
      [-2960, 4960, 2000, ['−4 k', '−2 k', '0', '2 k', '4 k', '6 k']],
      [48000, 53000, 2000, ['48 k', '50 k', '52 k', '54 k']],
      [300, 1800, 1000, ['0', '1 k', '2 k']], // 500 would need "1,5 k"
      [5, 5, 1, ['4', '5', '6']],
    ];
    for (const [lo, hi, step, want] of cases) {
      const t = niceTicks(lo, hi, 4);
      assert.equal(t.step, step, `${lo}…${hi}`);
      assert.ok(t.lo <= lo && t.hi >= hi);
      assert.deepEqual(t.ticks.map(axisLabel), want.map((w) => w.replace(/−/g, MINUS).replace(/ (?=\d)/g, NB)), `${lo}…${hi}`);
    }
  });

  test('every tick of random scales is written exactly by the axis form', () => {
    const random = makeRandom(7);
    for (let k = 0; k < 500; k++) {
      const a = (random() - 0.3) * 10 ** (1 + Math.floor(random() * 7));
      const b = a + random() * 10 ** (1 + Math.floor(random() * 7));
      for (const v of niceTicks(a, b, 4).ticks) {
        const back = Number(axisLabel(v).replace(MINUS, '-').replace(/\u00a0/g, '').replace(' k', '000'));
        assert.equal(back, v, `${a}…${b}: ${v} written ${axisLabel(v)}`);
      }
    }
  });
});

describe('net-worth chart over years', () => {
  const history = Array.from({ length: 40 }, (_, i) => ({
    datum: `${2016 + Math.floor(i / 4)}-${String(1 + (i % 4) * 3).padStart(2, '0')}-15`, nw: 100000 + ((i * 7919) % 13) * 40000 - i * 3000,
  }));

  test('dates carry the year once the span passes a year, and the labels do not overlap', () => {
    assert.equal(spansYears('2016-01-15', '2016-12-31'), false);
    assert.equal(spansYears('2016-01-15', '2017-02-01'), true);
    const html = withState({ lang: 'cs' }, () => nwChartMarkup(history));
    const dates = [...html.match(/<g class="xlbl">(.*?)<\/g>/)[1].matchAll(/>([^<]+)</g)].map((m) => m[1]);
    assert.equal(dates[0], '15. 1. 2016');
    assert.equal(dates.at(-1), '15. 10. 2025');
    assert.ok(dates.every((d) => /^\d+\. \d+\. \d{4}$/.test(d)), dates.join(' | '));
    const g = chartGeometry(history);
    const shown = fittingDateLabels(g.points);
    const boxes = shown.map((i, k) => textBox(g.points[i].x, 222, dates[k], k === 0 ? 'start' : k === shown.length - 1 ? 'end' : 'middle', 11));
    for (let i = 1; i < boxes.length; i++) assert.ok(!boxesOverlap(boxes[i - 1], boxes[i]));
  });

  test('no value label crosses the line, another label or the last value, on many random charts', () => {
    const random = makeRandom(3);
    let placed = 0;
    for (let k = 0; k < 300; k++) {
      const n = 2 + Math.floor(random() * 5);
      const snaps = Array.from({ length: n }, (_, i) => ({ datum: `2026-0${i + 1}-01`, nw: Math.round((random() - 0.4) * 10 ** (2 + Math.floor(random() * 5))) }));
      const g = chartGeometry(snaps);
      const texts = { points: snaps.map((s) => `${s.nw} Kč`), last: `${snaps[n - 1].nw} Kč` };
      const labels = valueLabels(g, texts);
      const last = textBox(704, lastValueY(g, texts.last), texts.last, 'end', 13);
      assert.ok(last.y1 <= 230 - 18 && last.y0 >= 0, `chart ${k}: the last value clear of the dates`);
      const boxes = labels.map((l) => textBox(l.x, l.y, l.text, l.anchor, 10));
      boxes.forEach((b, i) => {
        for (let j = 1; j < n; j++) assert.ok(!segmentHitsBox(g.points[j - 1], g.points[j], b), `chart ${k}, label ${i} on the line`);
        assert.ok(!boxesOverlap(b, last), `chart ${k}, label ${i} on the last value`);
        for (let j = 0; j < i; j++) assert.ok(!boxesOverlap(b, boxes[j]));
      });
      placed += labels.length;
    }
    assert.ok(placed > 500, `most labels find a place (${placed})`);
  });
});

describe('cash outlook chart', () => {
  const an = (datum, ucet, castka) => ({ datum, typ: 'kotva', ucet, kategorie: '', popis: 'stav účtu', castka, interni: 0, plan: 0, protiucet: '', link: '' });
  const mv = (datum, ucet, castka, popis = '') => ({ datum, typ: 'pohyb', ucet, kategorie: '', popis, castka, interni: 0, plan: 0, protiucet: '', link: '' });
  const config = { accounts: [{ name: 'A', type: 'cash' }, { name: 'B', type: 'cash' }], accountMinimums: { B: 1000 } };
  const ledger = [an('2026-03-01', 'A', 2000), an('2026-03-01', 'B', 1500), mv('2026-04-10', 'A', -4000, 'Nájem'),
    mv('2026-05-01', 'B', -600, 'Pojistka'), mv('2026-06-01', 'A', 3000, 'Mzda')];
  const o = cashOutlook({ ledger, config, today: '2026-03-15' });

  test('the marks: first day below zero, below a minimum, the lowest point; the zero line labelled', () => {
    const html = withState({ lang: 'cs', currency: 'CZK' }, () => outlookMarkup(o, { mode: 'sum' }));
    const marks = [...html.matchAll(/<g class="ol-mark (\w+)" data-date="([^"]+)"[^>]*>.*?<text[^>]*>([^<]+)<\/text><\/g>/g)].map((m) => [m[1], m[2], m[3]]);
    // A goes below its minimum of 0 and takes the sum below zero on the same day; B has 1 000.
    assert.deepEqual(marks, [['zero', '2026-04-10', 'pod nulou 10. 4.'], ['min', '2026-04-10', 'pod minimem: A 10. 4.'],
      ['min', '2026-05-01', 'pod minimem: B 1. 5.']]);
    assert.match(html, /<text class="ol-low-lbl"[^>]*>nejníže 1\. 5\. −1\u00a0100 Kč<\/text>/);
    assert.match(html, /<line class="zero" [^>]*\/><text class="ylbl"[^>]*>0<\/text>/);
    // The line below zero is drawn red by the second, clipped copy of the path.
    assert.equal((html.match(/class="ol-line/g) || []).length, 2);
    assert.match(html, /aria-label="Výhled hotovosti: 15\. 3\. 2026 – 15\. 3\. 2027"/);
  });

  test('every date of the chart is written in the language of the page', () => {
    const dates = (lang) => {
      const html = withState({ lang, currency: 'CZK' }, () => outlookMarkup(o, { mode: 'sum' }));
      const marks = [...html.matchAll(/<g class="ol-mark \w+"[^>]*>.*?<text[^>]*>([^<]+)<\/text><\/g>/g)].map((m) => m[1]);
      const xl = html.match(/<g class="xlbl">(.*?)<\/g>/)[1];
      const axis = [...xl.matchAll(/<text [^>]*>([^<]+)<\/text>/g)].map((m) => m[1]);
      return { marks, axis, label: html.match(/aria-label="([^"]*)"/)[1] };
    };
    const en = dates('en');
    assert.deepEqual(en.marks, ['below zero 10 Apr', 'below minimum: A 10 Apr', 'below minimum: B 1 May']);
    assert.match(en.label, /: 15 Mar 2026 – 15 Mar 2027$/);
    assert.ok(en.axis.includes('1 Jan 2027'), en.axis.join(' | '));
    assert.ok(en.axis.some((t) => /^1 (Apr|May|Jun)$/.test(t)), en.axis.join(' | '));
    const cs = dates('cs');
    assert.ok(cs.axis.includes('1. 1. 2027'), cs.axis.join(' | '));
    for (const t of [...en.marks, ...en.axis]) assert.doesNotMatch(t, /\d\. \d/, t);
  });

  test('marks placed on the top band do not overlap; each account gets its own line', () => {
    const g = outlookGeometry(o, 'each');
    assert.equal(g.lines.length, 2);
    assert.notEqual(g.lines[0].colour, g.lines[1].colour);
    const boxes = g.marks.map((m) => textBox(m.lx, m.ly, m.text, m.anchor, 10));
    for (let i = 1; i < boxes.length; i++) assert.ok(!boxesOverlap(boxes[0], boxes[i]));
    // Steps: A drops on 10 April and rises on 1 June, each a vertical segment of its path.
    assert.match(g.lines[0].d, /^M54\.0,[\d.]+ H[\d.]+ V[\d.]+ H[\d.]+ V[\d.]+ H704\.0$/);
  });

  test('the tip: the day, the balance and the day\'s items, in English and euros', () => {
    const tip = withState({ lang: 'en', currency: 'EUR' }, () => dayTip(o, '2026-04-10', 'sum'));
    assert.match(tip, /^<div class="ol-tip-d">10 Apr 2026<\/div>/);
    assert.ok(tip.includes(`regular accounts</span><b class="neg">${MINUS}500 €</b>`), tip);
    assert.ok(tip.includes(`Nájem</span><b class="neg">${MINUS}4,000 €</b>`), tip);
    assert.match(withState({ lang: 'en' }, () => dayTip(o, '2026-04-11', 'sum')), /no items/);
  });

  test('without an anchor on a regular account the chart says why it is empty; the report prints nothing', () => {
    const bare = cashOutlook({ ledger: [mv('2026-04-10', 'A', -2500)], config, today: '2026-03-15' });
    const html = withState({ lang: 'cs' }, () => outlookMarkup(bare));
    assert.ok(!html.includes('<svg'));
    assert.match(html, /<div class="empty-note ol-empty">graf se objeví, až zadáš stav aspoň jednoho běžného účtu/);
    assert.equal(outlookMarkup(bare, { print: true }), '');
  });

  test('printed: the colours are in the drawing, no pointer parts', () => {
    const html = withState({ lang: 'cs' }, () => outlookMarkup(o, { mode: 'sum', print: true }));
    assert.match(html, /^<div class="rep-chart"><svg class="rep-olchart"/);
    assert.ok(!html.includes('ol-hit') && !html.includes('tabindex') && !html.includes('var(--'));
    assert.match(html, /class="ol-line" [^>]*stroke="#111"/);
  });
});

describe('minimums in the Accounts form', () => {
  const row = (name, type, min, min0, orig = name) => ({ orig, name, type, min, min0 });

  test('a changed field sets the minimum, 0 removes it, a cash account alone has one, others stay', () => {
    const config = { accountMinimums: { A: 500, Gone: 7 } };
    const out = savedMinimums(config, [
      row('A', 'cash', '0', '500'), row('B', 'cash', '-2 000', '0'), row('C', 'cash', '100', '100'),
      row('L', 'loan', '9', ''), row('D', 'cash', 'abc', '0'),
    ]);
    assert.deepEqual(out, { Gone: 7, B: -2000 });
    assert.deepEqual(config.accountMinimums, { A: 500, Gone: 7 }, 'the configuration is not changed in place');
  });

  test('a renamed account keeps its minimum under its new name', () => {
    const config = { accountMinimums: { A: 500, B: 10 } };
    renameMinimums(config, [['A', 'B'], ['B', 'A']]);
    assert.deepEqual(config.accountMinimums, { B: 500, A: 10 });
  });
});
