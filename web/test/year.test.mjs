// The Year tab's table and net-worth chart, composed from the real model over small ledgers with
// a fixed today, and read back from the markup the way the user reads the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { yearTotals, anchorSnapshots } from '../src/model/index.js';
import { yearTableMarkup, liabSwitch, nwChartMarkup, chartGeometry, axisLabel, fittingDateLabels } from '../src/views/year.js';
import { anchorRow } from '../src/views/reanchor.js';
import { withState } from './with-state.mjs';

const NB = '\u00a0';
const MINUS = '\u2212';
const DASH = '—';

let rev = 0;
const ctxOf = (ledger, accounts, today = '2026-06-14') => ({ ledger, config: { accounts }, today, rev: ++rev });
const kotva = (datum, ucet, castka) => anchorRow(ucet, datum, castka);
const pohyb = (datum, ucet, castka, extra = {}) => ({
  datum, typ: 'pohyb', ucet, kategorie: '', popis: '', castka, interni: 0, plan: 0, protiucet: '', link: '', ...extra,
});

const ACCOUNTS = [{ name: 'A', type: 'cash' }, { name: 'B', type: 'cash' }, { name: 'U', type: 'loan' }];

// The table as rows of [class, text] cells; a with-assets line is kept apart as `wa`.
function table(html) {
  return [...html.matchAll(/<tr( class="(\w+)")?>(.*?)<\/tr>/g)].slice(1).map((m) => ({
    row: m[2] ?? '',
    cells: [...m[3].matchAll(/<td(?: class="([^"]*)")?>(.*?)<\/td>/g)].map((c) => {
      const wa = c[2].match(/<small class="wassets">(.*?)<\/small>/);
      return { cls: c[1] ?? '', text: c[2].replace(/<small.*$/, ''), wa: wa ? wa[1] : null };
    }),
  }));
}

function yearTable(ledger, accounts, { year = 2026, liab = 'without', current = -1, lang = 'cs' } = {}) {
  const ctx = ctxOf(ledger, accounts);
  const hasAssets = accounts.some((a) => a.type === 'asset');
  return withState({ lang }, () => table(yearTableMarkup(yearTotals(ctx, year, liab), { currentMonth: current, hasAssets })));
}

const totals = (rows) => rows.map((r) => [r.cells[4].text, r.cells[5].text]);

test('flow columns, dashes for no income or expense, and the year row formatted even at 0', () => {
  const ledger = [
    pohyb('2026-01-10', 'A', 1000),
    pohyb('2026-01-12', 'A', -400),
    pohyb('2026-01-15', 'A', -300, { protiucet: 'B' }), // internal transfer: outside the flow
    pohyb('2026-03-02', 'A', -250.4),
    pohyb('2026-03-03', 'U', -5000), // on the loan itself: nowhere in the flow
  ];
  const rows = yearTable(ledger, ACCOUNTS, { current: 2 });
  assert.equal(rows.length, 13);
  assert.deepEqual(rows.map((r) => r.cells[0].text).slice(0, 3), ['Leden', 'Únor', 'Březen']);
  assert.deepEqual(rows[0].cells.slice(1, 4).map((c) => [c.cls, c.text]),
    [['pos', `1${NB}000 Kč`], ['neg', `${MINUS}400 Kč`], ['pos', '600 Kč']]);
  // A month without items: dashes in income and expense, a formatted 0 balance.
  assert.deepEqual(rows[1].cells.slice(1, 4).map((c) => [c.cls, c.text]), [['pos', DASH], ['neg', DASH], ['pos', '0 Kč']]);
  assert.deepEqual(rows[2].cells.slice(1, 4).map((c) => [c.cls, c.text]), [['pos', DASH], ['neg', `${MINUS}250 Kč`], ['neg', `${MINUS}250 Kč`]]);
  assert.deepEqual(rows.map((r) => r.row), ['', '', 'current', '', '', '', '', '', '', '', '', '', 'sum']);
  const sum = rows[12].cells;
  assert.deepEqual(sum.slice(0, 4).map((c) => [c.cls, c.text]),
    [['', 'Σ rok'], ['pos', `1${NB}000 Kč`], ['neg', `${MINUS}650 Kč`], ['pos', '350 Kč']]);
  // No anchor at all: every total is a dash.
  assert.ok(rows.every((r) => r.cells.slice(4).every((c) => c.cls === 'muted' && c.text === DASH)));

  // A year without any income shows a formatted 0 in the year row, in English too.
  const en = yearTable([pohyb('2026-05-01', 'A', -10)], ACCOUNTS, { lang: 'en' });
  assert.deepEqual(en[12].cells.slice(0, 3).map((c) => c.text), ['Σ year', '0 Kč', `${MINUS}10 Kč`]);
  assert.equal(en[4].cells[0].text, 'May');
});

test('totals start at the first anchor: dashes before it, the previous month end carried over after it', () => {
  const ledger = [
    pohyb('2026-02-01', 'A', 999), // before any anchor: changes no total
    kotva('2026-03-15', 'A', 1000),
    pohyb('2026-03-20', 'A', -100),
    pohyb('2026-04-02', 'A', 50),
    kotva('2026-04-10', 'U', -20000),
  ];
  const rows = yearTable(ledger, ACCOUNTS);
  const t = totals(rows);
  assert.deepEqual(t.slice(0, 5), [[DASH, DASH], [DASH, DASH], [DASH, '900 Kč'], ['900 Kč', '950 Kč'], ['950 Kč', '950 Kč']]);
  assert.deepEqual(t[12], [DASH, '950 Kč']); // 31 December of the year before is not covered
  assert.equal(rows[2].cells[5].cls, 'pos');
  assert.equal(rows[2].cells[4].cls, 'muted');

  // With liabilities the loan's balance joins the totals from its anchor on; the flow stays.
  const w = yearTable(ledger, ACCOUNTS, { liab: 'with' });
  assert.deepEqual(totals(w).slice(2, 5), [[DASH, `${MINUS}19${NB}100 Kč`], [`${MINUS}19${NB}100 Kč`, `${MINUS}19${NB}050 Kč`], [`${MINUS}19${NB}050 Kč`, `${MINUS}19${NB}050 Kč`]]);
  assert.equal(w[3].cells[5].cls, 'neg');
  assert.deepEqual(w.map((r) => r.cells.slice(1, 4)), rows.map((r) => r.cells.slice(1, 4)));

  // The earliest anchor in a later year: nothing of the viewed year is covered.
  assert.ok(yearTable(ledger, ACCOUNTS, { year: 2025 }).every((r) => r.cells[4].text === DASH && r.cells[5].text === DASH));
  // The year after: covered throughout, January starting where December ended.
  assert.deepEqual(totals(yearTable(ledger, ACCOUNTS, { year: 2027 }))[0], ['950 Kč', '950 Kč']);
});

test('the with-assets line stands under every shown total while an asset account is configured', () => {
  const withAsset = [...ACCOUNTS, { name: 'Byt', type: 'asset' }];
  const ledger = [kotva('2026-03-15', 'A', 1000), kotva('2026-05-31', 'Byt', 50000)];
  const rows = yearTable(ledger, withAsset);
  assert.equal(rows[0].cells[5].wa, null); // a dash carries none
  // Before its own first anchor an account stands at that anchor's amount.
  assert.equal(rows[2].cells[5].wa, `(s aktivy 51${NB}000 Kč)`);
  assert.equal(rows[4].cells[5].wa, `(s aktivy 51${NB}000 Kč)`);
  assert.equal(rows[12].cells[5].wa, `(s aktivy 51${NB}000 Kč)`);
  const en = yearTable(ledger, withAsset, { lang: 'en' });
  assert.equal(en[4].cells[5].wa, '(with assets 51,000 Kč)');
  // An asset worth 0 still gets the line.
  const zero = yearTable(ledger.slice(0, 1), [...ACCOUNTS, { name: 'Auto', type: 'asset' }]);
  assert.equal(zero[2].cells[5].wa, `(s aktivy 1${NB}000 Kč)`);
  // Without an asset account no total carries the line.
  assert.ok(yearTable(ledger, ACCOUNTS).every((r) => r.cells.every((c) => c.wa === null)));
});

test('the liabilities switch marks the chosen view', () => {
  const on = (html) => [...html.matchAll(/<button data-l="(\w+)"( class="on")?>(.*?)<\/button>/g)].map((m) => [m[1], !!m[2], m[3]]);
  assert.match(liabSwitch('without'), /^<div class="segbtns wrap" id="liabSel" style="margin-bottom:18px">/);
  assert.deepEqual(withState({ lang: 'cs' }, () => on(liabSwitch('without'))),
    [['without', true, 'Bez závazků'], ['with', false, 'Se závazky']]);
  assert.deepEqual(withState({ lang: 'en' }, () => on(liabSwitch('with'))),
    [['without', false, 'Without liabilities'], ['with', true, 'With liabilities']]);
});

test('axis labels: thousands in Czech grouping with " k", smaller values whole, the real minus sign', () => {
  for (const [v, want] of [
    [-1234567, `${MINUS}1${NB}235 k`],
    [999.6, '1000'],
    [999.4, '999'],
    [1000, '1 k'],
    [-999.6, `${MINUS}1000`],
    [12.5, '13'],
    [0, '0'],
    [-0.2, '0'],
    [-1499, `${MINUS}1 k`],
    [1e9, `1${NB}000${NB}000 k`],
  ]) assert.equal(axisLabel(v), want, String(v));
  assert.equal(withState({ lang: 'en' }, () => axisLabel(-1234567)), `${MINUS}1${NB}235 k`);
});

const snaps = (...values) => values.map((nw, i) => ({ datum: `2026-0${1 + Math.floor(i / 3)}-${String(5 + (i % 3) * 10).padStart(2, '0')}`, nw }));

// The chart's parts read back from its markup.
function chart(html) {
  const attrs = (tag) => [...html.matchAll(new RegExp(`<${tag}(\\s[^>]*?)/?>`, 'g'))].map((m) =>
    Object.fromEntries([...m[1].matchAll(/([\w-]+)="([^"]*)"/g)].map((a) => [a[1], a[2]])));
  const texts = (c) => [...html.matchAll(new RegExp(`<text class="${c}" ([^>]*)>(.*?)</text>`, 'g'))]
    .map((m) => ({ ...Object.fromEntries([...m[1].matchAll(/([\w-]+)="([^"]*)"/g)].map((a) => [a[1], a[2]])), text: m[2] }));
  const xl = html.match(/<g class="xlbl">(.*?)<\/g>/);
  return {
    svg: attrs('svg')[0],
    circles: attrs('circle'),
    lines: attrs('line'),
    paths: attrs('path'),
    stops: attrs('stop'),
    ylbl: texts('ylbl'),
    ptval: texts('ptval'),
    lastval: texts('lastval'),
    dates: xl ? [...xl[1].matchAll(/<text x="([^"]*)" y="([^"]*)" text-anchor="(\w+)">(.*?)<\/text>/g)].map((m) => [m[1], m[2], m[3], m[4]]) : [],
  };
}

test('two equal snapshots at 0: scale from −1 to 1 in whole steps, the zero line labelled, trend up', () => {
  const c = chart(withState({ lang: 'cs' }, () => nwChartMarkup(snaps(0, 0))));
  assert.equal(c.svg.class, 'nwchart up');
  assert.equal(c.svg.viewBox, '0 0 720 230');
  assert.deepEqual(c.circles, [{ cx: '54.0', cy: '114.0', r: '3' }, { class: 'last', cx: '704.0', cy: '114.0', r: '4' }]);
  assert.deepEqual(c.lines.map((l) => [l.class, l.y1]), [['gridh', '26.0'], ['gridh', '114.0'], ['gridh', '202.0'], ['zero', '114.0']]);
  assert.deepEqual(c.ylbl.map((t) => [t.x, t.y, t['text-anchor'], t.text]),
    [['46.0', '29.0', 'end', '1'], ['46.0', '117.0', 'end', '0'], ['46.0', '205.0', 'end', `${MINUS}1`]]);
  assert.deepEqual(c.paths.map((p) => [p.class, p.d]), [
    ['area', 'M54.0,202.0 L54.0,114.0 L704.0,114.0 L704.0,202.0 Z'],
    ['line', 'M54.0,114.0 L704.0,114.0'],
  ]);
  assert.equal(c.paths[1].stroke, 'var(--green)');
  assert.deepEqual(c.stops.map((s) => [s.offset, s['stop-color'], s['stop-opacity']]),
    [['0', 'var(--green)', '0.20'], ['1', 'var(--green)', '0']]);
  assert.deepEqual(c.ptval.map((t) => [t.x, t.y, t['text-anchor'], t.text]), [['54.0', '105.0', 'start', '0 Kč']]);
  assert.deepEqual(c.lastval.map((t) => [t.x, t.y, t['text-anchor'], t.fill, t.text]), [['704.0', '103.0', 'end', 'var(--green)', '0 Kč']]);
  assert.deepEqual(c.dates, [['54.0', '222.0', 'start', '5. 1.'], ['704.0', '222.0', 'end', '15. 1.']]);
});

test('six snapshots falling: coordinates by index, 16 % margins out to round ticks, labels on all but the last', () => {
  const values = [1000, 4000, -2000, 3000, 500, 200];
  const g = chartGeometry(snaps(...values));
  assert.equal(g.up, false);
  // −2 960 … 4 960 after the margins, out to whole steps of 2 000.
  assert.equal(g.mn, -4000);
  assert.equal(g.mx, 6000);
  assert.deepEqual(g.points.map((p) => p.x), [54, 184, 314, 444, 574, 704]);
  g.points.forEach((p, i) => assert.ok(Math.abs(p.y - (26 + 176 * (1 - (values[i] - g.mn) / (g.mx - g.mn)))) < 1e-9));
  const c = chart(withState({ lang: 'cs' }, () => nwChartMarkup(snaps(...values))));
  assert.equal(c.svg.class, 'nwchart down');
  assert.equal(c.paths[1].stroke, 'var(--red)');
  assert.equal(c.lastval[0].fill, 'var(--red)');
  assert.deepEqual(c.circles.map((k) => [k.cx, k.r, k.class ?? '']),
    [['54.0', '3', ''], ['184.0', '3', ''], ['314.0', '3', ''], ['444.0', '3', ''], ['574.0', '3', ''], ['704.0', '4', 'last']]);
  // y of 4000: 26 + 176 × 2000 / 10000 = 61.2
  assert.equal(c.circles[1].cy, '61.2');
  assert.deepEqual(c.ptval.map((t) => [t['text-anchor'], t.text]),
    [['start', `1${NB}000 Kč`], ['middle', `4${NB}000 Kč`], ['middle', `${MINUS}2${NB}000 Kč`], ['middle', `3${NB}000 Kč`], ['middle', '500 Kč']]);
  assert.deepEqual(c.ylbl.map((t) => t.text), ['6 k', '4 k', '2 k', '0', `${MINUS}2 k`, `${MINUS}4 k`]);
  assert.equal(c.lines.filter((l) => l.class === 'zero').length, 1);
  assert.deepEqual(c.dates.map((d) => d[2]), ['start', 'middle', 'middle', 'middle', 'middle', 'end']);
  assert.equal(c.lastval[0].text, '200 Kč');
});

test('seven snapshots: only the first point keeps its value label; no zero line when all are positive', () => {
  const c = chart(withState({ lang: 'en' }, () => nwChartMarkup(snaps(10, 20, 30, 40, 50, 60, 70))));
  assert.equal(c.svg.class, 'nwchart up');
  assert.equal(c.circles.length, 7);
  assert.deepEqual(c.ptval.map((t) => t.text), ['10 Kč']);
  assert.equal(c.lines.filter((l) => l.class === 'zero').length, 0);
  assert.equal(c.dates.length, 7);
  // Dates under the chart in the page's language: "5 Jan" in English, "5. 1." in Czech.
  assert.deepEqual(c.dates.map((d) => d[3]).slice(0, 3), ['5 Jan', '15 Jan', '25 Jan']);
  const cs = chart(withState({ lang: 'cs' }, () => nwChartMarkup(snaps(10, 20, 30, 40, 50, 60, 70))));
  assert.deepEqual(cs.dates.map((d) => d[3]).slice(0, 3), ['5. 1.', '15. 1.', '25. 1.']);
});

test('fewer than two snapshots: the placeholder in either language', () => {
  for (const s of [[], snaps(500)]) {
    assert.equal(withState({ lang: 'cs' }, () => nwChartMarkup(s)),
      '<div class="chart"><div class="side-h">Reálně zadané stavy</div><div class="empty-note">graf se objeví, až zadáš stav účtů aspoň ve dvou různých dnech</div></div>');
  }
  assert.match(withState({ lang: 'en' }, () => nwChartMarkup([])), /Actual recorded balances<\/div><div class="empty-note">the chart appears once you record account balances on at least two different days</);
});

test('the chart draws the net worth with liabilities and without assets on each anchor date', () => {
  const accounts = [...ACCOUNTS, { name: 'Byt', type: 'asset' }];
  const ledger = [
    kotva('2026-01-05', 'A', 1000), kotva('2026-01-05', 'Byt', 90000),
    pohyb('2026-01-20', 'A', 500),
    kotva('2026-02-05', 'U', -300),
  ];
  const s = anchorSnapshots(ctxOf(ledger, accounts));
  assert.deepEqual(s, [{ datum: '2026-01-05', nw: 700 }, { datum: '2026-02-05', nw: 1200 }]);
  const c = chart(withState({ lang: 'cs' }, () => nwChartMarkup(s)));
  assert.deepEqual([c.ptval[0].text, c.lastval[0].text], ['700 Kč', `1${NB}200 Kč`]);
});

test('a long history keeps the first and last date and drops the labels that would collide', () => {
  const many = Array.from({ length: 120 }, (_, i) => ({ datum: `20${String(16 + Math.floor(i / 12)).padStart(2, '0')}-${String(1 + (i % 12)).padStart(2, '0')}-28`, nw: i }));
  const g = chartGeometry(many);
  const shown = fittingDateLabels(g.points);
  assert.equal(shown[0], 0);
  assert.equal(shown.at(-1), 119);
  assert.ok(shown.length > 5 && shown.length < 20, String(shown.length));
  // Consecutive kept labels are apart by more than a label's width.
  for (let i = 1; i < shown.length; i++) assert.ok(g.points[shown[i]].x - g.points[shown[i - 1]].x > 40);
  // Few points keep every label.
  assert.deepEqual(fittingDateLabels(chartGeometry(many.slice(0, 7)).points), [0, 1, 2, 3, 4, 5, 6]);
});
