// The real-engine benchmark: what a user feels of Cashlark in WebKitGTK, next to the engine's floor.
//
// Start-up: Cashlark (on a generated ten-year ledger) and the floor program (cashlark-floor: the
// same window and web view settings, a trivial page) are started alternately under one private
// Xvfb, after one unmeasured start of each. Per start:
//   first script       spawn → the page's first script reaches the host: the host opening the
//                      profile list (Cashlark) or the floor's marker file, both made named pipes
//                      here, so the open itself is the signal and nothing is traced (Cashlark's
//                      host then refuses the pipe as no regular file, and the page goes on with
//                      the main profile, whose documents these are anyway);
//   visually complete  spawn → the last change of the screen (Xvfb keeps its framebuffer in a file,
//                      read every POLL_MS until the screen, changed after the first script, has
//                      been still for QUIET_MS);
//   memory             the PSS of the process tree (host, web and network process) at that moment.
// Cashlark is started twice a run: once after the ledger's change time was moved (as by an outside
// edit), so nothing kept is shown and the page draws its first screen from nothing (cold), and
// once with nothing changed since that start, which kept its first screen: the window shows that
// picture from its first frame. For both, the page's own first frame as the host notes it
// (CASHLARK_STARTUP_TIMES) is printed beside the still screen.
// Interactions: Cashlark under WebDriver on the same ledger, each interaction of interactions.mjs
// timed inside the page from its input event to the second animation frame after it, minus the
// same figure for an input that does nothing (two idle frames); `longest` is the longest
// main-thread task in the second after the input (see ARM), `written` the time from the input
// until the ledger file was replaced, for the interactions that save.
//
// Usage: node tests/bench/engine.bench.mjs [--quick] [--startup | --ui] [--only name,...] [--rows N]
//                                           [--verbose]
//        node tests/bench/engine.bench.mjs --startup-detail [--rows N] [--quick]
//        node tests/bench/engine.bench.mjs --soak [minutes] [--rows N] [--only name,...]
//   --quick   3 starts of each and 3 repetitions (default 7), the interactions on one ledger only
//   --rows N  the ledger size (default 20000; without --quick the interactions also run on 100000)
//   --verbose every start's figures and screen changes
//   --startup-detail  instead of the above, where start-up time and memory go: a timeline of the
//             host's, the engine's and the page's own steps and a breakdown of the memory
//             (startup-detail.mjs; 3 starts, 5 without --quick)
//   --soak [minutes]  instead of the above, the interactions repeated for that long (10 by
//             default) on one running program, with the PSS at the start and the end (soak.mjs)
// Needs build/cashlark and build/cashlark-floor (make build); CASHLARK_BINARY=<path> measures another
// build of the program instead (the e2e harness, which the interactions run on, honours it too);
// BENCH_RUNS=<n> sets the number of starts and repetitions, for comparing two builds more closely.
import { spawn, execFileSync } from 'node:child_process';
import { closeSync, fstatSync, openSync, readSync, statSync, unlinkSync, constants } from 'node:fs';
import { mkdtemp, open, rm, stat, utimes } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { generateLedger } from '../../web/src/model/generate.js';
import { serializeCSV } from '../../web/src/csv.js';
import { writeConfig } from '../../web/src/documents.js';
import { todayISO } from '../../web/src/dates.js';
import { INTERACTIONS } from './interactions.mjs';
import { tree, pssByProcess } from './procs.mjs';
import { startupDetail } from './startup-detail.mjs';
import { soak } from './soak.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
// Another build of the program can be compared with the same floor: CASHLARK_BINARY=<path>.
const CASHLARK = process.env.CASHLARK_BINARY || path.join(root, 'build', 'cashlark');
const FLOOR = path.join(root, 'build', 'cashlark-floor');
const POLL_MS = 20;
const QUIET_MS = 3000;
const START_LIMIT_MS = 30000;

const args = process.argv.slice(2);
const flag = (name) => args.includes(name);
const option = (name) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : undefined;
};
const quick = flag('--quick');
const verbose = flag('--verbose');
const RUNS = Number(process.env.BENCH_RUNS) || (quick ? 3 : 7);
const only = option('--only')?.split(',');
const rows = Number(option('--rows') || 20000);
const uiRows = quick || option('--rows') ? [rows] : [rows, 100000];
const detail = flag('--startup-detail');
const soakAt = args.indexOf('--soak');
const soakMinutes = soakAt < 0 ? 0 : (Number(args[soakAt + 1]) > 0 ? Number(args[soakAt + 1]) : 10);
const doStartup = !flag('--ui') && !detail && !soakMinutes;
const doUi = !flag('--startup') && !detail && !soakMinutes;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const ms = (x) => `${x < 100 ? x.toFixed(1) : Math.round(x)}ms`;
const mib = (kib) => `${Math.round(kib / 1024)}MiB`;

// ---------------------------------------------------------------------------------------------
// A private X server whose framebuffer is a file

async function startXvfb() {
  const fbdir = await mkdtemp(path.join(tmpdir(), 'cashlark-bench-fb-'));
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-fbdir', fbdir, '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited (${code})`)));
  });
  return {
    display,
    screen: new Screen(path.join(fbdir, 'Xvfb_screen0')),
    async stop() {
      xvfb.kill('SIGTERM');
      await new Promise((r) => (xvfb.exitCode !== null ? r() : xvfb.once('exit', r)));
      await rm(fbdir, { recursive: true, force: true });
    },
  };
}

// Compares the whole framebuffer with its previous reading.
class Screen {
  constructor(file) {
    this.fd = openSync(file, 'r');
    const size = fstatSync(this.fd).size;
    this.now = Buffer.alloc(size);
    this.before = Buffer.alloc(size);
    this.changed();
  }

  changed() {
    [this.now, this.before] = [this.before, this.now];
    readSync(this.fd, this.now, 0, this.now.length, 0);
    return !this.now.equals(this.before);
  }
}

// ---------------------------------------------------------------------------------------------
// Processes

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

async function endTree(child) {
  const pids = tree(child.pid);
  child.kill('SIGTERM');
  for (let i = 0; i < 150 && pids.some(alive); i++) await sleep(20);
  for (const p of pids.filter(alive)) {
    try { process.kill(p, 'SIGKILL'); } catch { /* gone */ }
  }
  while (pids.some(alive)) await sleep(20);
}

// A named pipe at `file`: its reader's open is the signal. Resolves to the time of that open.
function pipeSignal(file) {
  try {
    if (!statSync(file).isFIFO()) unlinkSync(file);
  } catch { /* not there */ }
  try { statSync(file); } catch { execFileSync('mkfifo', [file]); }
  let settled = false;
  const opened = open(file, 'w').then(async (fh) => {
    const t = performance.now();
    await fh.close(); // the reader sees an empty document
    return settled ? null : t;
  });
  return {
    opened,
    // Unblocks a writer still waiting for a reader (the program never read the file).
    release() {
      settled = true;
      try { closeSync(openSync(file, constants.O_RDONLY | constants.O_NONBLOCK)); } catch { /* fine */ }
    },
  };
}

// ---------------------------------------------------------------------------------------------
// Homes

async function makeLedgerHome(n) {
  const home = await mkdtemp(path.join(tmpdir(), 'cashlark-bench-'));
  const dir = path.join(home, 'Dropbox', 'Trovanek');
  const { mkdir, writeFile } = await import('node:fs/promises');
  await mkdir(dir, { recursive: true });
  for (const sub of ['data', 'cache', 'config']) await mkdir(path.join(home, sub), { recursive: true });
  const { ledger, config } = generateLedger({ rows: n, years: 10, today: todayISO() });
  await writeFile(path.join(dir, 'cashlark.csv'), serializeCSV(ledger));
  await writeFile(path.join(dir, 'cashlark-config.json'), writeConfig(config));
  return home;
}

function envFor(home, display) {
  const env = { ...process.env };
  delete env.WAYLAND_DISPLAY;
  return {
    ...env,
    DISPLAY: display,
    HOME: home,
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
    NO_AT_BRIDGE: '1',
    LANG: process.env.LANG || 'C.UTF-8',
  };
}

// ---------------------------------------------------------------------------------------------
// Start-up

async function startOnce(x, prog) {
  if (prog.before) await prog.before();
  x.screen.changed(); // the still screen before the start
  const signal = pipeSignal(prog.marker);
  const t0 = performance.now();
  const child = spawn(prog.bin, prog.args, { env: prog.env, stdio: ['ignore', 'ignore', prog.times ? 'pipe' : 'ignore'] });
  // The host's own steps (CASHLARK_STARTUP_TIMES): when the page's first frame was on the screen.
  let log = '';
  if (prog.times) child.stderr.on('data', (d) => { log += d; });
  let first = null;
  signal.opened.then((t) => { if (t !== null) first = t - t0; });
  let last = null;
  const changes = [];
  for (;;) {
    await sleep(POLL_MS);
    const t = performance.now() - t0;
    if (x.screen.changed()) {
      last = t;
      changes.push(Math.round(t));
    }
    // The content of both pages is drawn after their first script (Cashlark's only once the
    // ledger is read, which under load can take seconds): complete is a still screen after a
    // change that followed the first script.
    if (first !== null && last !== null && last > first && t - last >= QUIET_MS) break;
    if (t > START_LIMIT_MS) break;
  }
  const parts = pssByProcess(tree(child.pid));
  const pss = parts.reduce((sum, [, kib]) => sum + kib, 0);
  signal.release();
  await endTree(child);
  const step = (name) => {
    const m = new RegExp(`^cashlark-startup ${name} ([\\d.]+)`, 'm').exec(log);
    return m ? Number(m[1]) - (performance.timeOrigin + t0) : null;
  };
  const pageFrame = prog.times ? step('page-first-frame') : last;
  const kept = prog.times ? step('first-screen-shown') !== null : false;
  if (verbose) {
    console.log(`  ${prog.name}: first script ${ms(first)}, screen changes at ${changes.join(' ')} ms, ` +
      (prog.times && pageFrame !== null ? `page's first frame ${ms(pageFrame)}${kept ? ' (the kept first screen shown)' : ''}, ` : '') +
      `pss ${mib(pss)} (${parts.map(([name, kib]) => `${name} ${mib(kib)}`).join(', ')})`);
  }
  if (first === null || last === null) throw new Error(`${prog.name}: no ${first === null ? 'first script' : 'screen change'} within ${START_LIMIT_MS} ms`);
  return { first, complete: last, pss, pageFrame, kept };
}

async function benchStartup(x) {
  const home = await makeLedgerHome(rows);
  const floorHome = await mkdtemp(path.join(tmpdir(), 'cashlark-bench-floor-'));
  const ledgerFile = path.join(home, 'Dropbox', 'Trovanek', 'cashlark.csv');
  const cashlark = {
    name: 'cashlark', bin: CASHLARK, args: [], env: { ...envFor(home, x.display), CASHLARK_STARTUP_TIMES: '1' },
    marker: path.join(home, 'Dropbox', 'Trovanek', 'cashlark-profiles.json'), times: true,
  };
  const progs = [
    // The ledger changed since the last start (as by a synchronised edit): nothing kept is shown,
    // the page draws its first screen from nothing. This start keeps the picture for the next.
    { ...cashlark, name: 'cashlark-cold', before: () => utimes(ledgerFile, new Date(), new Date()) },
    // Nothing changed since the last start: the kept first screen is shown at once.
    cashlark,
    {
      name: 'floor', bin: FLOOR, env: envFor(floorHome, x.display),
      marker: path.join(floorHome, 'first-script'),
    },
  ];
  progs[2].args = [progs[2].marker];
  const got = { cashlark: [], 'cashlark-cold': [], floor: [] };
  try {
    for (let i = 0; i <= RUNS; i++) {
      for (const p of progs) {
        const r = await startOnce(x, p);
        if (i > 0) got[p.name].push(r); // the first start of each fills caches and is not counted
      }
    }
  } finally {
    await rm(home, { recursive: true, force: true });
    await rm(floorHome, { recursive: true, force: true });
  }
  // A build that notes no first frame of the page (one from before the kept first screen) has no
  // page-frame figure.
  const med = (name, key) => {
    const xs = got[name].map((r) => r[key]).filter((x) => x !== null);
    return xs.length ? median(xs) : NaN;
  };
  const ratio = (name, key) => (med(name, key) / med('floor', 'complete')).toFixed(2);
  const figure = (name, key) => `${ratio(name, key)} (${name} ${ms(med(name, key))} / floor ${ms(med('floor', 'complete'))})`;
  const kept = got.cashlark.filter((r) => r.kept).length;
  console.log(`startup first-script ratio=${(med('cashlark', 'first') / med('floor', 'first')).toFixed(2)} (cashlark ${ms(med('cashlark', 'first'))} / floor ${ms(med('floor', 'first'))})`);
  console.log(`startup ratio=${figure('cashlark', 'complete')} spawn to visually complete, ${rows} rows, ${RUNS} starts each; the kept first screen shown in ${kept} of ${got.cashlark.length}`);
  console.log(`startup page-frame ratio=${figure('cashlark', 'pageFrame')} spawn to the page's own first frame (the floor: visually complete)`);
  console.log(`startup cold ratio=${figure('cashlark-cold', 'complete')} visually complete with nothing kept (the ledger changed since the last start); page-frame ratio=${ratio('cashlark-cold', 'pageFrame')}`);
  console.log(`pss cashlark=${mib(med('cashlark', 'pss'))} cold=${mib(med('cashlark-cold', 'pss'))} floor=${mib(med('floor', 'pss'))}`);
  console.log(`pss over floor=${mib(med('cashlark', 'pss') - med('floor', 'pss'))} cold=${mib(med('cashlark-cold', 'pss') - med('floor', 'pss'))}`);
}

// ---------------------------------------------------------------------------------------------
// Interactions

// Arms a one-shot listener (capture phase on the window, so it runs before the program's own
// handlers) for the next `type` event (with key `key`); the promise it leaves resolves to the time
// from the event to the second animation frame after it, and the event's wall-clock time; and,
// splitting that time, how long the input's own task ran (until the event had passed the
// program's handlers and bubbled back to the window: the page's work with any style and layout it
// forced) and the time from the first animation frame to the second (the engine styling, laying
// out and painting the frame that shows the change, and any task that ran before it). A second
// promise resolves, one second after the event, to the longest main-thread task in that second:
// from the engine's long-task entries where it has them, else the longest gap between animation
// frames requested one after the other (the event itself counts as the first), which holds every
// task that kept a frame from being drawn.
const LONGEST_WINDOW_MS = 1000;
const ARM = `
  const [type, key, windowMs] = arguments;
  const longTasks = typeof PerformanceObserver === 'function'
    && (PerformanceObserver.supportedEntryTypes || []).includes('longtask');
  let started;
  window.__benchLongest = new Promise((resolve) => { started = resolve; });
  window.__benchTiming = new Promise((resolve) => {
    const on = (e) => {
      if (key && e.key !== key) return;
      window.removeEventListener(type, on, true);
      const t0 = e.timeStamp;
      let task = null;
      const handled = () => { task ??= performance.now() - t0; };
      window.addEventListener(type, handled, { once: true });
      setTimeout(handled, 0);
      requestAnimationFrame(() => {
        handled();
        const f1 = performance.now();
        requestAnimationFrame(() => {
          const now = performance.now();
          resolve({ ms: now - t0, at: performance.timeOrigin + t0, task, frame: now - f1 });
        });
      });
      started(t0);
    };
    window.addEventListener(type, on, true);
  });
  window.__benchLongest = window.__benchLongest.then((t0) => new Promise((resolve) => {
    if (longTasks) {
      let longest = 0;
      const po = new PerformanceObserver((list) => {
        for (const en of list.getEntries()) if (en.startTime + en.duration >= t0) longest = Math.max(longest, en.duration);
      });
      po.observe({ type: 'longtask', buffered: true });
      setTimeout(() => { po.disconnect(); resolve({ ms: longest, how: 'longtask' }); }, windowMs);
      return;
    }
    let last = t0;
    let longest = 0;
    const tick = (now) => {
      longest = Math.max(longest, now - last);
      last = now;
      if (now - t0 < windowMs) requestAnimationFrame(tick);
      else resolve({ ms: longest, how: 'frames' });
    };
    requestAnimationFrame(tick);
  }));`;

const IDLE = { name: 'idle', setup: '', input: { click: '#titlebar .spacer' }, event: 'click' };

async function settle(app) {
  await app.exec('return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));');
  await sleep(150);
}

async function timeOnce(app, it, i) {
  if (typeof it.setup === 'function') await it.setup(app, i);
  else if (it.setup) await app.exec(it.setup);
  await settle(app);
  const ledgerFile = path.join(app.home, 'Dropbox', 'Trovanek', 'cashlark.csv');
  const before = it.written ? (await stat(ledgerFile)).mtimeMs : 0;
  await app.exec(ARM, it.event, it.key || null, LONGEST_WINDOW_MS);
  const input = typeof it.input === 'function' ? it.input(i) : it.input;
  if (input.click) await app.click(input.click);
  else await app.keys(input.key, [...(input.modifiers || [])]);
  const r = await app.exec('return window.__benchTiming;');
  const longest = await app.exec('return window.__benchLongest;');
  let written = null;
  if (it.written) {
    const m = await app.waitFor(async () => {
      const t = (await stat(ledgerFile)).mtimeMs;
      return t !== before ? t : null;
    }, { message: `${it.name}: the ledger file written`, timeout: 20000 });
    written = m - r.at;
  }
  await settle(app);
  if (it.teardown) {
    await app.exec(it.teardown);
    await settle(app);
  }
  return { ms: r.ms, task: r.task, frame: r.frame, written, longest };
}

async function benchUi(x, n) {
  // The e2e harness starts WebKitWebDriver, which starts the program on this display.
  process.env.DISPLAY = x.display;
  const { startApp } = await import('../e2e/harness.mjs');
  const home = await makeLedgerHome(n);
  const app = await startApp(home);
  const label = n === 20000 ? 'ui' : `ui@${n / 1000}k`;
  try {
    await app.waitSidebar({ timeout: 60000 });
    await settle(app);
    const list = [IDLE, ...INTERACTIONS.filter((it) => !only || only.includes(it.name))];
    let idle = 0;
    for (const it of list) {
      const runs = [];
      try {
        for (let i = 0; i < RUNS; i++) runs.push(await timeOnce(app, it, i));
      } catch (e) {
        // One broken entry (its page changed) must not cost the figures of all the others.
        console.log(`${label} ${it.name}=failed (${String(e.message || e).split('\n')[0]})`);
        await app.exec(`window.closeModal && window.closeModal(); return true;`).catch(() => {});
        continue;
      }
      const raw = median(runs.map((r) => r.ms));
      const longest = ` longest=${ms(median(runs.map((r) => r.longest.ms)))}`;
      if (it === IDLE) {
        idle = raw;
        console.log(`${label} idle=${ms(raw)} (two frames after an input that changes nothing)${longest}`
          + ` (${runs[0].longest.how === 'longtask' ? 'longest task' : 'longest gap between frames'} in the second after the input)`
          + ` task=${ms(median(runs.map((r) => r.task)))} (the input's own task) frame=${ms(median(runs.map((r) => r.frame)))} (the first frame to the second)`);
        continue;
      }
      const written = it.written ? ` written=+${ms(median(runs.map((r) => r.written)))}` : '';
      const split = ` task=${ms(median(runs.map((r) => r.task)))} frame=${ms(median(runs.map((r) => r.frame)))}`;
      console.log(`${label} ${it.name}=${ms(raw - idle)} (raw ${ms(raw)})${longest}${split}${written}`);
    }
  } finally {
    await app.close();
  }
}

// ---------------------------------------------------------------------------------------------

for (const bin of [CASHLARK, FLOOR]) {
  try { statSync(bin); } catch { console.error(`missing ${bin}: run make build`); process.exit(2); }
}
const x = await startXvfb();
// Interrupted: the private X server must not outlive the benchmark (the programs end with it).
for (const sig of ['SIGINT', 'SIGTERM']) {
  process.once(sig, () => {
    x.stop().finally(() => process.exit(130));
  });
}
try {
  if (doStartup) await benchStartup(x);
  if (doUi) for (const n of uiRows) await benchUi(x, n);
  if (detail) {
    await startupDetail({ display: x.display, rows, runs: Number(process.env.BENCH_RUNS) || (quick ? 3 : 5), makeHome: makeLedgerHome, floorBin: FLOOR, bin: CASHLARK });
  }
  if (soakMinutes) {
    const interactions = INTERACTIONS.filter((it) => !only || only.includes(it.name));
    await soak({ display: x.display, rows, minutes: soakMinutes, interactions, makeHome: makeLedgerHome });
  }
} finally {
  await x.stop();
}
