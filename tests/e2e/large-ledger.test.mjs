// The real program on a generated ten-year ledger of 20,000 rows: the file goes through the page's
// reader and model into the sidebar, which must show exactly what the model computes from the
// same file, and a balance entered on it is saved as one more row.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeHome, readData, KEY } from './harness.mjs';
import { generateLedger } from '../../web/src/model/generate.js';
import { serializeCSV, parseCSV } from '../../web/src/csv.js';
import { writeConfig, readConfig } from '../../web/src/documents.js';
import { todayISO } from '../../web/src/dates.js';
import { fmt } from '../../web/src/format.js';
import { sidebarFigures } from '../../web/src/model/index.js';

const today = todayISO();
const { ledger, config } = generateLedger({ rows: 20000, years: 10, today, variant: 7 });
const CSV = serializeCSV(ledger);
const CONFIG = writeConfig(config);

let app;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': CSV,
    'Dropbox/Trovanek/cashlark-config.json': CONFIG,
  }));
  await app.waitSidebar({ timeout: 20000 });
});
after(async () => { await app?.close(); });

test('the sidebar of a ten-year ledger shows what the model computes from the file', async () => {
  // What the page holds is what its reader makes of the file (amounts at two decimals).
  const rows = parseCSV(CSV);
  const now = new Date();
  const view = { viewYear: now.getFullYear(), viewMonth: now.getMonth() };
  const fig = sidebarFigures({ ledger: rows, config: readConfig(CONFIG), today, rev: 0 }, view);

  const shown = await app.exec(`
    const q = (s) => Array.from(document.querySelectorAll(s));
    return {
      tiles: q('#side .acct').map(e => [e.dataset.acct, e.querySelector('.vl').textContent]),
      totals: q('#side .total-row b').map(e => e.textContent),
      flow: q('#side .flow-row b').map(e => e.textContent),
    };`);
  const expectedTiles = [...fig.regular, ...fig.loans, ...fig.assets]
    .map((t) => [t.name, t.anchored ? fmt(t.balance) : 'stav nezadán']);
  assert.deepEqual(shown.tiles, expectedTiles);
  assert.deepEqual(shown.totals, [fmt(fig.netWorth), fmt(fig.withoutLiab)]);
  assert.deepEqual(shown.flow.slice(0, 5), [fmt(fig.flow.inc), fmt(fig.flow.exp), fmt(fig.flow.net), fmt(fig.endMonth), fmt(fig.endYear)]);
  await app.screenshot('large-ledger');
});

test('a balance entered on the large ledger is appended as one row', async () => {
  const acct = ledger.find((r) => r.typ === 'kotva').ucet;
  await app.openBalance(acct);
  await app.type('#f_val', '\uE009a\uE009123456');
  await app.keys(KEY.ENTER);
  const saved = await app.waitFor(async () => {
    const t = await readData(app.home, 'cashlark.csv');
    return t !== CSV ? t : null;
  }, { message: 'the ledger file to be saved', timeout: 20000 });
  const kept = CSV.split('\n').filter((l) => !(l.startsWith(`${today},kotva,${acct},`)));
  assert.equal(saved, kept.slice(0, -1).join('\n') + `\n${today},kotva,${acct},,stav účtu,123456.00,0,0,,\n`);
});
