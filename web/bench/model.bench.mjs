// Times everything one full render computes from the model — the sidebar (tiles, totals, flow,
// outlook with the below-zero search, coming up), the year table's month-end totals and month
// summaries for one year, and every anchor snapshot of the net-worth chart — on generated ledgers
// of 20,000 and 100,000 rows, for the fast model and for the literal reference.
//
//   fast       after a change: index rebuilt, then the render (what the user waits for)
//   warm       a second render of the same ledger (index cached)
//   reference  the literal whole-ledger algorithms
//
// Usage: node web/bench/model.bench.mjs [rows ...]

import * as fast from '../src/model/index.js';
import * as reference from '../test/model-reference.mjs';
import { generateLedger } from '../src/model/generate.js';
import { todayISO } from '../src/dates.js';
import { cashOutlook } from '../src/model/outlook.js';
import { outlookMarkup } from '../src/views/outlook.js';

function fullRender(api, ctx, view) {
  const side = api.sidebarFigures(ctx, view);
  const year = api.yearTotals(ctx, view.viewYear, 'without');
  const snaps = api.anchorSnapshots(ctx);
  return { side, year, snaps };
}

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

function time(fn, reps) {
  const out = [];
  for (let i = 0; i < reps; i++) {
    const t = performance.now();
    fn(i);
    out.push(performance.now() - t);
  }
  return median(out);
}

// Same figures from both implementations (to far below a cent; identical dates and rows).
function agree(a, b, path = '') {
  if (typeof a === 'number' && typeof b === 'number') {
    if (!(a === b || Math.abs(a - b) <= 1e-6 * Math.max(1, Math.abs(a)))) throw new Error(`${path}: ${a} ≠ ${b}`);
    return;
  }
  if (a && b && typeof a === 'object') {
    if (a.datum !== undefined && a.typ !== undefined) {
      if (a !== b) throw new Error(`${path}: different rows`);
      return;
    }
    const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
    for (const k of keys) agree(a[k], b[k], `${path}.${k}`);
    return;
  }
  if (a !== b) throw new Error(`${path}: ${a} ≠ ${b}`);
}

const fmtMs = (ms) => (ms < 10 ? ms.toFixed(2) : ms < 100 ? ms.toFixed(1) : ms.toFixed(0)) + 'ms';

const sizes = process.argv.length > 2 ? process.argv.slice(2).map(Number) : [20000, 100000];
const today = todayISO();
const view = { viewYear: Number(today.slice(0, 4)), viewMonth: Number(today.slice(5, 7)) - 1 };
const details = [];
for (const rows of sizes) {
  const { ledger, config } = generateLedger({ rows, years: 10, today, variant: 1 });
  let rev = 0;
  // warm up the engine
  for (let i = 0; i < 20; i++) fullRender(fast, { ledger, config, today, rev: ++rev }, view);
  const cold = time(() => fullRender(fast, { ledger, config, today, rev: ++rev }, view), 40);
  const build = time(() => fast.accountsInLedger({ ledger, config, today, rev: ++rev }), 40);
  const warmCtx = { ledger, config, today, rev: ++rev };
  fullRender(fast, warmCtx, view);
  const warm = time(() => fullRender(fast, warmCtx, view), 40);
  const refCtx = { ledger, config, today };
  let refResult;
  const ref = time(() => { refResult = fullRender(reference, refCtx, view); }, rows <= 20000 ? 3 : 1);
  agree(fullRender(fast, warmCtx, view), refResult);
  console.log(`rows=${rows} fast=${fmtMs(cold)} reference=${fmtMs(ref)} ratio=${Math.round(ref / cold)}x`);
  const snaps = refResult.snaps.length;
  details.push(`  rows=${rows}: index build ${fmtMs(build)}, warm render ${fmtMs(warm)}; ` +
    `${snaps} anchor dates, ${fast.accountsInLedger(warmCtx).length} accounts; fast and reference agree`);
  // The Year tab's cash outlook: the model's twelve months of steps and the chart's markup, on
  // the index the render has built already (warm), and with the index rebuilt after a change.
  for (let i = 0; i < 30; i++) outlookMarkup(cashOutlook(warmCtx), { mode: i % 2 ? 'each' : 'sum' });
  const olWarm = time(() => outlookMarkup(cashOutlook(warmCtx), { mode: 'sum' }), 40);
  const olEach = time(() => outlookMarkup(cashOutlook(warmCtx), { mode: 'each' }), 40);
  const olModel = time(() => cashOutlook(warmCtx), 40);
  const olCold = time(() => outlookMarkup(cashOutlook({ ledger, config, today, rev: ++rev }), { mode: 'sum' }), 20);
  const o = cashOutlook(warmCtx);
  details.push(`  rows=${rows}: cash outlook chart ${fmtMs(olWarm)} (model ${fmtMs(olModel)}; each account ${fmtMs(olEach)}; ` +
    `with the index rebuilt ${fmtMs(olCold)}), ${o.total.length} steps over ${o.accounts.length} accounts`);
}
for (const d of details) console.log(d);
