// The memory soak of `engine.bench.mjs --soak [minutes]`: the benchmark's interactions
// (interactions.mjs) repeated one after the other for a number of minutes on one running program,
// with the PSS of its process tree at the start, after every minute and at the end, so growth
// over a long session of editing shows. Nothing is timed.
import { tree, pssByProcess } from './procs.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

async function settle(app) {
  await app.exec('return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));');
  await sleep(100);
}

// Each interaction starts as the benchmark's first repetition of it does: no dialog open, no
// field of the list being edited.
const CLEAN = `window.__cashlarkTest.closeModal();
  if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
  return true;`;

async function runOnce(app, it, i) {
  await app.exec(CLEAN);
  if (typeof it.setup === 'function') await it.setup(app, i);
  else if (it.setup) await app.exec(it.setup);
  const input = typeof it.input === 'function' ? it.input(i) : it.input;
  if (input.click) await app.click(input.click);
  else await app.keys(input.key, [...(input.modifiers || [])]);
  await settle(app);
  if (it.teardown) {
    await app.exec(it.teardown);
    await settle(app);
  }
}

// `makeHome(rows)` gives a fresh home folder holding a generated ledger.
export async function soak({ display, rows, minutes, interactions, makeHome }) {
  process.env.DISPLAY = display;
  const { startApp } = await import('../e2e/harness.mjs');
  const home = await makeHome(rows);
  const app = await startApp(home);
  // Interrupted, the program and its driver must not outlive the soak.
  const stop = () => { for (const p of tree(app.driver.pid).reverse()) { try { process.kill(p, 'SIGKILL'); } catch { /* gone */ } } };
  process.once('SIGINT', stop);
  process.once('SIGTERM', stop);
  const parts = () => pssByProcess(tree(app.driver.pid).filter((p) => p !== app.driver.pid));
  const pss = () => parts().reduce((s, [, k]) => s + k, 0);
  // Which process grows: the host, the web process or the network process.
  const byProcess = () => parts().map(([name, kib]) => `${name} ${mib(kib)}`).join(', ');
  try {
    await app.waitSidebar({ timeout: 60000 });
    await settle(app);
    await sleep(2000);
    const start = pss();
    console.log(`soak ${rows} rows, ${minutes} min: pss at start=${mib(start)} (${byProcess()})`);
    const t0 = Date.now();
    const end = t0 + minutes * 60000;
    let nextReport = t0 + 60000;
    let rounds = 0;
    const failures = new Map();
    const failed = new Set();
    while (Date.now() < end) {
      for (const it of interactions) {
        if (failed.has(it.name) || Date.now() >= end) continue;
        try {
          await runOnce(app, it, rounds);
        } catch (e) {
          // One broken entry must not end the soak; after three failures it is left out.
          const n = (failures.get(it.name) || 0) + 1;
          failures.set(it.name, n);
          if (n >= 3) {
            failed.add(it.name);
            console.log(`soak ${it.name} failed ${n} times, left out (${String(e.message || e).split('\n')[0]})`);
          }
          await app.exec(CLEAN).catch(() => {});
        }
        if (Date.now() >= nextReport) {
          console.log(`soak ${Math.round((Date.now() - t0) / 60000)} min: pss=${mib(pss())} (${byProcess()}), ${rounds} rounds`);
          nextReport += 60000;
        }
      }
      rounds++;
    }
    await settle(app);
    await sleep(2000);
    const last = pss();
    const held = await app.exec('return window.__cashlarkTest.held();');
    console.log(`soak end: pss=${mib(last)} (${last >= start ? '+' : ''}${mib(last - start)} over the start; ${byProcess()}), `
      + `${rounds} rounds of ${interactions.length - failed.size} interactions, ${held.ledger.rows.count} rows, `
      + `undo ${held.undo}, DOM elements ${held.domNodes}`);
  } finally {
    process.off('SIGINT', stop);
    process.off('SIGTERM', stop);
    await app.close();
  }
}
