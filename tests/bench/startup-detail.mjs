// Where Cashlark's start-up time and memory go: a timeline of one start and a breakdown of its
// memory, printed by `engine.bench.mjs --startup-detail`.
//
// The program is started under WebDriver (the e2e harness), which lets the page be read; the
// host then writes its own start-up times to standard error (startup_times.cpp), which the
// driver passes on. Every time is on the wall clock, counted from the kernel's start of the
// host process:
//   host     exec, main, the toolkit ready, the web view created, the load started, the window
//            shown, mapped and first drawn, each page file asked for and served (its size and
//            decompression), load committed and finished, each boot command asked and answered
//   engine   the navigation timing of index.html, the first contentful paint, each font file's
//            request and arrival
//   page     the page's own marks (marks.js): the bundle's first statement (app.js received and
//            compiled, after the style sheets), script start, each boot command asked and
//            answered, the ledger parsed, the mirror read, the first render's start, end and
//            frame, the fonts ready
// The engine exposes no first style or first layout to the page: the gap between the first
// render's end and its frame holds them, with the paint.
// Then, without the driver (whose session is set up while the program starts, which delays the
// navigation and each bridge message), Cashlark's host steps and the floor program's same steps,
// alternately: how much of each stretch is the engine's own.
// Memory, once the screen has settled: the PSS of each process of the tree, split by the kind of
// each mapping (procs.mjs), and what the page holds of the ledger: rows, field texts, the text
// copies kept beside them, the DOM's element count (storage/held.js).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtemp, open, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { tree, commOf, pssByProcess, breakdown } from './procs.mjs';
import { INTERACTIONS } from './interactions.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;

// What the page's timeline holds once the first render has been shown, as plain data.
const READ_PAGE = `
  const done = () => performance.getEntriesByName('cashlark:first render frame').length > 0;
  return new Promise((resolve) => {
    const read = () => {
      if (!done()) { setTimeout(read, 50); return; }
      const pick = (e) => ({ type: e.entryType, name: e.name, start: e.startTime, duration: e.duration });
      const nav = performance.getEntriesByType('navigation')[0];
      resolve({
        origin: performance.timeOrigin,
        marks: performance.getEntriesByType('mark').map(pick),
        paint: performance.getEntriesByType('paint').map(pick),
        resources: performance.getEntriesByType('resource').map((e) => ({
          ...pick(e), end: e.responseEnd, size: e.decodedBodySize || 0 })),
        nav: nav ? { fetchStart: nav.fetchStart, responseEnd: nav.responseEnd, domInteractive: nav.domInteractive,
          domContentLoaded: nav.domContentLoadedEventEnd, load: nav.loadEventEnd } : null,
        fontsLoaded: document.fonts ? [...document.fonts].filter((f) => f.status === 'loaded').length : 0,
        fontFaces: document.fonts ? document.fonts.size : 0,
        entryTypes: (typeof PerformanceObserver === 'function' && PerformanceObserver.supportedEntryTypes) || [],
      });
    };
    read();
  });`;

const LATER_MS = 10000;
const HOST_LINE = /^cashlark-startup (\S+) ([\d.]+)(?: (.*))?$/gm;

// The host's lines of one start as events, ms after its exec (or main): each named once, its first
// time, with the detail of its line.
function hostEvents(log, zero) {
  const seen = new Map();
  for (const m of log.matchAll(HOST_LINE)) {
    if (!seen.has(m[1])) seen.set(m[1], { t: Number(m[2]), detail: m[3] });
  }
  const origin = zero ?? seen.get('exec')?.t ?? seen.get('main')?.t ?? 0;
  return { origin, events: [...seen].map(([name, { t, detail }]) => ({ who: 'host', name, detail, at: t - origin })) };
}

// One start: events [{ who, name, at }] (ms since exec), the memory and the page's figures. The
// home is left in place for the next start (quit, not close). With `save`, the start ends with a
// balance saved, so the starts after it find a recovery mirror in local storage, as every start
// after the first change of a real session does.
async function oneStart(home, display, { save = false } = {}) {
  process.env.DISPLAY = display;
  const { startApp } = await import('../e2e/harness.mjs');
  const app = await startApp(home);
  try {
    if (save) {
      await app.waitSidebar({ timeout: 60000 });
      const it = INTERACTIONS.find((x) => x.name === 'balance-save');
      await it.setup(app, 0);
      await app.keys(it.input.key);
      // The unsaved mark is set before the save and cleared when the host confirms it. (A large
      // ledger's mirror may not fit local storage at all.)
      await sleep(500);
      await app.waitFor(() => app.exec(`return localStorage.getItem('cashlark_unsaved') === null;`),
        { message: 'the save confirmed', timeout: 90000 });
      return null;
    }
    const page = await app.exec(READ_PAGE);
    // The screen settles (late paints, the fonts' second layout) before memory is read.
    await app.exec('return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));');
    await sleep(1500);
    const hosted = hostEvents(app.driverLog);
    const zero = hosted.events.length ? hosted.origin : page.origin;
    const at = (epochMs) => epochMs - zero;
    const events = [...hosted.events];
    const pageAt = (ms) => at(page.origin + ms);
    events.push({ who: 'engine', name: 'time origin (navigation start)', at: pageAt(0) });
    if (page.nav) {
      for (const [k, v] of Object.entries(page.nav)) if (v > 0) events.push({ who: 'engine', name: `index.html ${k}`, at: pageAt(v) });
    }
    for (const p of page.paint) events.push({ who: 'engine', name: p.name, at: pageAt(p.start) });
    for (const r of page.resources) {
      const file = r.name.replace(/^.*\//, '').replace(/\?.*$/, '');
      events.push({ who: 'engine', name: `${file} requested`, at: pageAt(r.start) });
      events.push({ who: 'engine', name: `${file} arrived`, at: pageAt(r.end) });
    }
    for (const m of page.marks) {
      if (m.name.startsWith('cashlark:')) events.push({ who: 'page', name: m.name.slice(9), at: pageAt(m.start) });
    }

    const held = await app.exec('return window.__cashlarkTest.held();');
    const pids = tree(app.driver.pid).filter((p) => p !== app.driver.pid);
    const processes = pids.map((p) => ({ name: commOf(p), groups: breakdown(p) })).filter((p) => p.groups);
    const pss = pssByProcess(pids).reduce((s, [, k]) => s + k, 0);
    // Left alone, the engine collects what start-up left behind (parsing, the first render's
    // markup) some seconds later: the PSS then is what the start keeps.
    await sleep(LATER_MS);
    const pssLater = pssByProcess(pids).reduce((s, [, k]) => s + k, 0);
    const fonts = page.resources.filter((r) => /\.woff2$/.test(r.name));
    return { events, held, processes, pss, pssLater, fonts, page };
  } finally {
    await app.quit();
  }
}

// The floor program's memory by process and kind of mapping, 1.5 s after its page's first script
// (its file, made a named pipe, is opened for reading then), as Cashlark's is read 1.5 s after its
// first full frame: the same breakdown for the engine alone.
async function floorMemory(floorBin, display) {
  const home = await mkdtemp(path.join(tmpdir(), 'cashlark-bench-floor-'));
  const env = { ...process.env, DISPLAY: display, HOME: home, XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'), XDG_CONFIG_HOME: path.join(home, 'config'), NO_AT_BRIDGE: '1' };
  delete env.WAYLAND_DISPLAY;
  const marker = path.join(home, 'first-script');
  execFileSync('mkfifo', [marker]);
  const child = spawn(floorBin, [marker], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  child.stderr.on('data', (d) => { log += d; });
  try {
    const reader = await Promise.race([open(marker, 'w'), sleep(30000).then(() => null)]);
    if (reader) await reader.close();
    await sleep(1500);
    const pids = tree(child.pid);
    const processes = pids.map((p) => ({ name: commOf(p), groups: breakdown(p) })).filter((p) => p.groups);
    const pss = pssByProcess(pids).reduce((sum, [, k]) => sum + k, 0);
    return { processes, pss, events: hostEvents(log).events.map((e) => ({ ...e, who: 'floor' })) };
  } finally {
    const pids = tree(child.pid);
    for (const p of pids) { try { process.kill(p, 'SIGKILL'); } catch { /* gone */ } }
    await rm(home, { recursive: true, force: true });
  }
}

// Cashlark started as a user starts it, without the driver (whose session is set up while the
// program starts), its host writing its start-up times (CASHLARK_STARTUP_TIMES): the host's steps,
// each file served and each boot command asked and answered, to lay beside the floor's. Ended
// once the page has loaded and its boot commands are answered.
async function plainStart(bin, home, display) {
  const env = { ...process.env, DISPLAY: display, HOME: home, XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'), XDG_CONFIG_HOME: path.join(home, 'config'), NO_AT_BRIDGE: '1',
    CASHLARK_STARTUP_TIMES: '1' };
  delete env.WAYLAND_DISPLAY;
  const child = spawn(bin, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  child.stderr.on('data', (d) => { log += d; });
  try {
    const until = Date.now() + 30000;
    while (Date.now() < until && !(/ load-finished /.test(log) && (log.match(/ command-answered:/g) || []).length >= 3)) await sleep(50);
    await sleep(1000);
    return { events: hostEvents(log).events };
  } finally {
    for (const p of tree(child.pid)) { try { process.kill(p, 'SIGKILL'); } catch { /* gone */ } }
    await new Promise((r) => (child.exitCode !== null || child.signalCode ? r() : child.once('exit', r)));
  }
}

function printTimeline(runs, title = '') {
  const byName = new Map();
  const details = new Map();
  for (const r of runs) {
    for (const e of r.events) {
      const key = `${e.who}\t${e.name}`;
      if (!byName.has(key)) byName.set(key, []);
      byName.get(key).push(e.at);
      if (e.detail) details.set(key, e.detail);  // the last start's
    }
  }
  const rows = [...byName].map(([key, ats]) => {
    const [who, name] = key.split('\t');
    const detail = details.has(key) ? `  ${details.get(key)}` : '';
    return { who, name: name + detail, at: median(ats), lo: Math.min(...ats), hi: Math.max(...ats) };
  }).sort((a, b) => a.at - b.at);
  console.log(`  ${title}ms from exec (median, min-max)`);
  for (const r of rows) {
    console.log(`  ${r.at.toFixed(0).padStart(6)}  (${r.lo.toFixed(0)}-${r.hi.toFixed(0)})`.padEnd(26)
      + `${r.who.padEnd(7)} ${r.name}`);
  }
}

function printMemory(runs, title = '') {
  // Per process and group: the median over the starts.
  const table = new Map();
  for (const r of runs) {
    const seen = new Map();
    for (const p of r.processes) {
      const n = (seen.get(p.name) || 0) + 1;
      seen.set(p.name, n);
      const proc = n > 1 ? `${p.name}#${n}` : p.name;
      for (const [g, k] of p.groups) {
        const key = `${proc}\t${g}`;
        if (!table.has(key)) table.set(key, []);
        table.get(key).push(k);
      }
    }
  }
  const procs = new Map();
  for (const [key, ks] of table) {
    const [proc, group] = key.split('\t');
    if (!procs.has(proc)) procs.set(proc, []);
    procs.get(proc).push([group, median(ks)]);
  }
  const later = runs.every((r) => r.pssLater) ? `, ${LATER_MS / 1000} s later ${mib(median(runs.map((r) => r.pssLater)))}` : '';
  console.log(`  ${title}PSS of the tree: ${mib(median(runs.map((r) => r.pss)))} (median)${later}`);
  for (const [proc, groups] of procs) {
    const total = groups.reduce((s, [, k]) => s + k, 0);
    console.log(`  ${proc}: ${mib(total)}`);
    for (const [g, k] of groups.sort((a, b) => b[1] - a[1])) if (k >= 256) console.log(`      ${mib(k).padStart(10)}  ${g}`);
  }
  const last = runs[runs.length - 1];
  if (!last.held) return;
  const { ledger, domNodes, undo } = last.held;
  const text = (t) => (t ? `${t.count} string${t.count === 1 ? '' : 's'}, ${t.chars} characters, ${kb(t.bytes)}` : 'none held');
  console.log('  page (the last start):');
  console.log(`      rows: ${ledger.rows.count}; their field texts: ${text(ledger.rows.fields)}`);
  console.log(`      merge base (the file's text): ${ledger.baseIsMirror
    ? 'the same text as the mirror (a load that finds them equal keeps the one string for both)' : text(ledger.base)}`);
  console.log(`      recovery mirror (local storage): ${text(ledger.mirror)}; its change log: ${text(ledger.changes)}`);
  console.log(`      undo snapshots: ${undo}; DOM elements: ${domNodes}`);
  console.log(`      font faces loaded: ${last.page.fontsLoaded} of ${last.page.fontFaces}`
    + (last.fonts.length ? `, ${last.fonts.length} files timed` : ' (the engine times no load of the page\'s own scheme)'));
  console.log(`      the engine's timeline entry types: ${last.page.entryTypes.join(', ') || 'none'}`);
}

// `makeHome(rows)` gives a fresh home folder holding a generated ledger.
export async function startupDetail({ display, rows, runs, makeHome, floorBin, bin }) {
  const home = await makeHome(rows);
  const got = [];
  const plain = [];
  const floor = [];
  try {
    // The first start fills the caches and leaves a saved change; it is not counted.
    await oneStart(home, display, { save: true });
    for (let i = 0; i < runs; i++) got.push(await oneStart(home, display));
    // Without the driver, alternating with the floor program, whose shared libraries are then as
    // warm: how much of each stretch of the host's start is the engine's anyway.
    if (bin && floorBin) {
      for (let i = 0; i < runs; i++) {
        plain.push(await plainStart(bin, home, display));
        floor.push(await floorMemory(floorBin, display));
      }
    }
  } finally {
    await rm(home, { recursive: true, force: true });
  }
  console.log(`startup-detail ${rows} rows, ${runs} starts under WebDriver (timeline and memory)`);
  printTimeline(got);
  printMemory(got);
  if (!floor.length) return;
  printTimeline(plain, 'Cashlark without the driver, its host\'s steps: ');
  printTimeline(floor, 'the floor program (its page: one heading and one script, whose message carries the navigation start): ');
  printMemory(floor, 'the floor program: ');
}
