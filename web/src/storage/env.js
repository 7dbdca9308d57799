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

// Send a command; rejects with a text.
export function invoke(name, args = {}) {
  if (!hasBridge()) return Promise.reject('no bridge');
  return new Promise((resolve) => resolve(bridge.core.invoke(name, args))).catch((e) => { throw errText(e); });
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
