// The environment of the storage layer: the host's bridge, local storage, the clock, timers and
// downloads, and the few hooks into the shell (renderAll, flash, applyLang).
//
// The environment defaults to the page's window and can be replaced (setEnv) so the whole layer
// runs under node. Every storage module that keeps running state registers a reset with
// onEnvReset, so a new environment always starts the layer afresh.

import { afterFrame } from '../frame.js';

function defaultEnv() {
  const g = globalThis;
  return {
    get host() { return g.__HOST__; },
    get localStorage() {
      try { return g.localStorage; } catch { return null; } // a browser may refuse access
    },
    now: () => new Date(),
    setTimeout: (fn, ms) => g.setTimeout(fn, ms),
    // A save runs right after the frame that shows its change.
    afterFrame: (fn) => afterFrame(fn, g),
    fetchText: async (url) => {
      const r = await g.fetch(url);
      if (!r.ok) throw new Error(`HTTP ${r.status}`);
      return r.text();
    },
    download: (text, name, type) => {
      const url = URL.createObjectURL(new Blob([text], { type }));
      const a = g.document.createElement('a');
      a.href = url;
      a.download = name;
      g.document.body.appendChild(a);
      a.click();
      a.remove();
      g.setTimeout(() => URL.revokeObjectURL(url), 1000);
    },
    window: g,
    warn: (label, err) => console.warn(label, err),
  };
}

export let env = defaultEnv();
export let ui = { renderAll() {}, flash() {}, applyLang() {}, renderWelcome() {} };

let bridge; // the bridge object when it offers core.invoke, else null; undefined = not checked
const resets = [];

// Called with every new environment; each storage module drops its running state here.
export function onEnvReset(fn) {
  resets.push(fn);
}

// Replace parts of the environment: { host, localStorage, now, setTimeout, afterFrame, fetchText,
// download, window, warn }; anything not given is the page's own.
export function setEnv(parts = {}) {
  const next = defaultEnv();
  for (const k of Object.keys(next)) {
    if (k in parts) Object.defineProperty(next, k, { value: parts[k], enumerable: true });
  }
  env = next;
  bridge = undefined;
  for (const fn of resets) fn();
}

// The shell's renderAll, flash and applyLang; main.js wires them before boot.
export function setUi(hooks) {
  ui = { ...ui, ...hooks };
}

export function detectBridge() {
  const h = env.host;
  bridge = h && h.core && typeof h.core.invoke === 'function' ? h : null;
  return bridge;
}

export function hasBridge() {
  return !!(bridge === undefined ? detectBridge() : bridge);
}

export const errText = (e) => (typeof e === 'string' ? e : e && e.message ? e.message : String(e));

export function warn(label, err) {
  env.warn(label, err);
}

// Send a command; rejects with a text. The answer of the same command sent early (sendEarly) is
// taken instead, once.
export function invoke(name, args = {}) {
  const k = earlyKey(name, args);
  const answer = early.get(k);
  if (answer) {
    for (const [key, a] of early) if (a === answer) early.delete(key);
    return answer;
  }
  return send(name, args);
}

function send(name, args) {
  if (!hasBridge()) return Promise.reject('no bridge');
  return new Promise((resolve) => resolve(bridge.core.invoke(name, args))).catch((e) => { throw errText(e); });
}

// Commands sent before the page knows it will need them, by name and arguments: start-up asks for
// the main profile's documents together with the profile list, so the host's answers do not wait
// for one round trip each. The host carries out commands in the order sent, so an early read
// answers what a read sent later in its place would have.
let early = new Map();
const earlyKey = (name, args) => `${name} ${JSON.stringify(args)}`;

onEnvReset(() => { early = new Map(); });

// Sends `name` with the first of `forms` (argument objects that all ask the host the same); the
// first invoke of that name with any of them takes the answer.
export function sendEarly(name, forms = [{}]) {
  if (!hasBridge()) return;
  const answer = send(name, forms[0]);
  answer.catch(() => {}); // a failure is the concern of whoever takes the answer
  for (const args of forms) early.set(earlyKey(name, args), answer);
}

// Drops the early answers nobody took (another profile was active): their texts are not kept.
export function dropEarly() {
  early.clear();
}

export function getLocal(key) {
  try {
    const ls = env.localStorage;
    return ls ? ls.getItem(key) : null;
  } catch {
    return null;
  }
}

// A failed write (quota) removes the key, so that an outdated copy can never be restored later.
export function setLocal(key, value) {
  const ls = env.localStorage;
  if (!ls) return false;
  try {
    ls.setItem(key, value);
    return true;
  } catch (e) {
    warn('localStorage', e);
    removeLocal(key);
    return false;
  }
}

export function removeLocal(key) {
  try { env.localStorage?.removeItem(key); } catch { /* nothing more to do */ }
}

// Without the bridge only: offer the text as a download, once per permission (window._allowDownload).
export function downloadFallback(text, name) {
  const w = env.window;
  if (!w || !w._allowDownload) return false;
  w._allowDownload = false;
  env.download(text, name || 'cashlark.csv', 'text/csv');
  return true;
}
