// Long runs on large files, kept out of `make test` (make soak): a ledger just under the size the
// window loads still takes a change; a far larger one is refused with its size and never replaced;
// 200 outside reloads of a 40,000-row ledger leave the memory of the program where it started.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { readFile, rename, stat, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { startApp, makeHome, dataDir, isoOffset, KEY, HEADER } from '../e2e/harness.mjs';
import { generateLedger } from '../../web/src/model/generate.js';
import { serializeCSV } from '../../web/src/csv.js';
import { writeConfig } from '../../web/src/documents.js';
import { todayISO } from '../../web/src/dates.js';

const LEDGER_LIMIT = 32 * 1024 * 1024;
const RELOADS = Number(process.env.CASHLARK_RELOADS || 200);
const today = todayISO();
const config = JSON.stringify({ accounts: [{ name: 'Běžný', type: 'cash' }] });
const line = (i) => `${isoOffset(-(i % 3000) - 1)},pohyb,Běžný,,row ${i} of a generated ledger,-${(i % 997) + 1}.00,0,0,,`;

// A ledger text of about `bytes` bytes.
function ledgerOf(bytes) {
  const lines = [HEADER];
  let size = HEADER.length + 1;
  for (let i = 0; size < bytes; i++) {
    const l = line(i);
    lines.push(l);
    size += Buffer.byteLength(l) + 1;
  }
  return lines.join('\n') + '\n';
}

let app;
after(async () => { await app?.close(); });

async function open(files) {
  await app?.close();
  app = await startApp(await makeHome(files));
  await app.waitSidebar({ timeout: 180000 });
  return app;
}

async function typeBalance(value) {
  await app.openBalance('Běžný');
  await app.typeKeys(value);
  await app.keys(KEY.ENTER);
}

test('a ledger just under the limit loads and takes a change', { timeout: 30 * 60 * 1000 }, async () => {
  let text = ledgerOf(LEDGER_LIMIT - 200);
  const started = Date.now();
  await open({ 'Dropbox/Trovanek/cashlark.csv': text, 'Dropbox/Trovanek/cashlark-config.json': config });
  console.log(`# ${(Buffer.byteLength(text) / 1048576).toFixed(1)} MiB ledger: sidebar after ${Date.now() - started} ms`);
  text = null;
  const changed = Date.now();
  await typeBalance('4242');
  const file = path.join(dataDir(app.home), 'cashlark.csv');
  await app.waitFor(async () => (await readFile(file, 'utf8')).includes(`${today},kotva,Běžný,,stav účtu,4242.00,0,0,,`),
    { message: 'balance saved', timeout: 20 * 60 * 1000, interval: 1000 });
  console.log(`# first change in the file after ${Date.now() - changed} ms`);
});

test('a 200 MB ledger is refused with its size, the window answers and the file is never replaced', { timeout: 10 * 60 * 1000 }, async () => {
  const text = ledgerOf(200 * 1000 * 1000);
  const size = Buffer.byteLength(text);
  await open({ 'Dropbox/Trovanek/cashlark.csv': text, 'Dropbox/Trovanek/cashlark-config.json': config });
  await typeBalance('100');
  await app.waitFlash(`Uložení selhalo: file too large: ${size} bytes (the limit is ${LEDGER_LIMIT} bytes)`);
  await app.screenshot('ledger-too-large');
  const file = path.join(dataDir(app.home), 'cashlark.csv');
  assert.equal((await stat(file)).size, size);
});

// The program and its web processes: the PSS of the whole tree, in KiB.
function treePss(root) {
  const kids = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const s = readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(s.slice(s.lastIndexOf(')') + 2).split(' ')[1]);
      if (!kids.has(ppid)) kids.set(ppid, []);
      kids.get(ppid).push(Number(name));
    } catch { /* gone meanwhile */ }
  }
  let total = 0;
  const todo = [root];
  while (todo.length) {
    const p = todo.pop();
    todo.push(...(kids.get(p) || []));
    if (p === root) continue; // the driver itself is not the program
    try {
      total += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${p}/smaps_rollup`, 'utf8'))[1]);
    } catch { /* gone */ }
  }
  return total;
}

test(`${RELOADS} outside reloads of a 40,000-row ledger leave the memory where it started`, { timeout: 60 * 60 * 1000 }, async () => {
  const { ledger, config: cfg } = generateLedger({ rows: 40000, years: 10, today, variant: 3 });
  const base = serializeCSV(ledger);
  await open({ 'Dropbox/Trovanek/cashlark.csv': base, 'Dropbox/Trovanek/cashlark-config.json': writeConfig(cfg) });
  const file = path.join(dataDir(app.home), 'cashlark.csv');
  const extra = (n) => `${today},pohyb,${cfg.accounts[0].name},,outside ${n},-1.00,0,0,,`;
  const reload = async (n) => {
    const tmp = path.join(dataDir(app.home), '.sync.tmp');
    await writeFile(tmp, `${base}${extra(n)}\n`);
    await rename(tmp, file);
    await app.waitFor(() => app.exec('return window.__cashlarkTest.rows().some(r => r.popis === arguments[0]);', `outside ${n}`),
      { message: `reload ${n}`, timeout: 30000, interval: 100 });
  };
  const pss = () => app.exec('return new Promise(r => setTimeout(() => r(true), 1500));').then(() => treePss(app.driver.pid));
  for (let n = 0; n < 5; n++) await reload(n);
  const start = await pss();
  for (let n = 5; n < RELOADS; n++) await reload(n);
  const end = await pss();
  console.log(`# PSS after 5 reloads ${(start / 1024).toFixed(0)} MiB, after ${RELOADS}: ${(end / 1024).toFixed(0)} MiB`);
  assert.ok(end <= start * 1.1, `PSS grew from ${start} KiB to ${end} KiB`);
});
