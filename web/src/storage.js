// The storage layer: when the page reads and writes its documents through the host's bridge,
// the recovery mirror and configuration copy in local storage, the daily backup, copies kept of
// documents the page could not read, and the undo stack.
//
// The bridge, local storage, the clock, timers and downloads come from an environment that
// defaults to the page's window and can be replaced (setEnv) so all of this runs under node.
// The few calls into the shell (renderAll, flash, applyLang) arrive through setUi, so this module
// never imports a module that needs a document.

import { state, touch } from './state.js';
import { parseCSV, serializeCSV } from './csv.js';
import { todayISO, stamp } from './dates.js';
import {
  MAIN_PROFILE, initialProfiles, readConfig, writeConfig, readProfiles, writeProfiles,
  parseObject, profArg, lsKey,
} from './documents.js';
import { L } from './i18n.js';

// Local-storage base keys; lsKey makes them per profile.
export const LS_CSV = 'cashlark_csv';
export const LS_CONFIG = 'cashlark_config';
export const LS_LAST_BACKUP = 'cashlark_last_backup';
// Set while the mirror may hold changes that the ledger file does not (a save not yet confirmed
// or failed); cleared by a confirmed save of the mirror's text.
export const LS_UNSAVED = 'cashlark_unsaved';

export const UNDO_LIMIT = 50;
const FLASH_DELAY = 400;

// ---------------------------------------------------------------------------------------------
// Environment and shell hooks

function defaultEnv() {
  const g = globalThis;
  return {
    get host() { return g.__HOST__; },
    get localStorage() {
      try { return g.localStorage; } catch { return null; } // a browser may refuse access
    },
    now: () => new Date(),
    setTimeout: (fn, ms) => g.setTimeout(fn, ms),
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

let env = defaultEnv();
let ui = { renderAll() {}, flash() {}, applyLang() {} };

// The running state of this layer; a new environment starts it afresh.
let bridge;           // the bridge object when it offers core.invoke, else null; undefined = not checked
let undoStack = [];
let failing = false;  // inside a run of failed ledger saves (the user was told once)
let keeps = { data: null, config: null }; // copies of unreadable documents, pending or failed
let notes = [];       // texts to add to the next load's flash
let dailyRunning = new Set(); // profile keys whose daily backup is under way

// Replace parts of the environment: { host, localStorage, now, setTimeout, fetchText, download,
// window, warn }; anything not given is the page's own.
export function setEnv(parts = {}) {
  const next = defaultEnv();
  for (const k of Object.keys(next)) {
    if (k in parts) Object.defineProperty(next, k, { value: parts[k], enumerable: true });
  }
  env = next;
  bridge = undefined;
  undoStack = [];
  failing = false;
  keeps = { data: null, config: null };
  notes = [];
  dailyRunning = new Set();
}

// The shell's renderAll, flash and applyLang; main.js wires them before boot.
export function setUi(hooks) {
  ui = { ...ui, ...hooks };
}

function detectBridge() {
  const h = env.host;
  bridge = h && h.core && typeof h.core.invoke === 'function' ? h : null;
  return bridge;
}

export function hasBridge() {
  return !!(bridge === undefined ? detectBridge() : bridge);
}

const errText = (e) => (typeof e === 'string' ? e : e && e.message ? e.message : String(e));

export function warn(label, err) {
  env.warn(label, err);
}

// Send a command; rejects with a text.
export function invoke(name, args = {}) {
  if (!hasBridge()) return Promise.reject('no bridge');
  return new Promise((resolve) => resolve(bridge.core.invoke(name, args))).catch((e) => { throw errText(e); });
}

function getLocal(key) {
  try {
    const ls = env.localStorage;
    return ls ? ls.getItem(key) : null;
  } catch {
    return null;
  }
}

// A failed write (quota) removes the key, so that an outdated copy can never be restored later.
function setLocal(key, value) {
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

function removeLocal(key) {
  try { env.localStorage?.removeItem(key); } catch { /* nothing more to do */ }
}

// ---------------------------------------------------------------------------------------------
// Profiles

export async function loadProfilesMeta() {
  let meta = initialProfiles();
  let supported = false;
  if (hasBridge()) {
    try {
      const text = await invoke('load_profiles');
      meta = readProfiles(text ?? '');
      supported = true;
    } catch (e) {
      warn('load_profiles', e);
    }
  }
  state.profilesSupported = supported;
  state.profilesMeta = meta;
  setActiveProfile(meta.active);
  return meta;
}

export async function saveProfilesMeta() {
  if (!hasBridge() || !state.profilesSupported) return;
  try {
    await invoke('save_profiles', { content: writeProfiles(state.profilesMeta) });
  } catch (e) {
    warn('save_profiles', e);
  }
}

// Make a profile the active one. Undo never crosses profiles, so the stack is emptied.
export function setActiveProfile(id) {
  if (id !== state.activeProfile) resetUndo();
  state.profilesMeta.active = id;
  state.activeProfile = id;
}

// ---------------------------------------------------------------------------------------------
// Copies kept of documents that could not be read, before a save overwrites them

// What the active profile adds to the names of backup files: nothing for the main profile.
function profilePrefix() {
  return state.activeProfile === MAIN_PROFILE ? '' : `${state.activeProfile}-`;
}

function keptName(kind) {
  const p = profilePrefix();
  const t = stamp(env.now());
  return kind === 'data' ? `cashlark-${p}kept-${t}.csv.txt` : `cashlark-config-${p}kept-${t}.json.txt`;
}

// The name ends in ".txt", so the backup retention (which counts "cashlark-*.csv") never deletes it.
function startKeep(kind, text) {
  const k = { text, name: keptName(kind), path: null, promise: null };
  k.promise = attemptKeep(kind, k);
  keeps[kind] = k;
  return k;
}

function attemptKeep(kind, k) {
  return invoke('backup_data', { name: k.name, content: k.text }).then((path) => {
    k.path = path || k.name;
    if (keeps[kind] === k) keeps[kind] = null;
    return true;
  }, (e) => {
    warn('keep copy', e);
    k.error = e;
    return false;
  });
}

function keptNote(kind, path) {
  return kind === 'data'
    ? L(`Původní soubor je uložen jako ${path}.`, `The original file was kept as ${path}.`)
    : L(`Nečitelné nastavení je uloženo jako ${path}.`, `The unreadable settings file was kept as ${path}.`);
}

// Before a save of this kind: the pending copy has been written, or one more attempt succeeds.
// Gives null when the document may be overwritten, else the reason it may not.
async function ensureKept(kind) {
  const k = keeps[kind];
  if (!k) return null;
  const p = k.promise;
  if (await p) return null;
  if (k.promise === p) {
    k.promise = attemptKeep(kind, k);
    // Kept only now: the load's flash could not say where, so say it once here.
    k.promise.then((ok) => ok && ui.flash(keptNote(kind, k.path)));
  }
  return (await k.promise) ? null : k.error;
}

// ---------------------------------------------------------------------------------------------
// Configuration

export async function loadConfig() {
  const localKey = lsKey(LS_CONFIG);
  let text = '';
  keeps.config = null;
  if (hasBridge()) {
    try {
      text = (await invoke('load_config', profArg())) ?? '';
      if (text.trim() !== '' && !parseObject(text)) {
        const k = startKeep('config', text);
        if (await k.promise) notes.push(keptNote('config', k.path));
      }
    } catch (e) {
      warn('load_config', e);
      text = getLocal(localKey) ?? '';
    }
  } else {
    text = getLocal(localKey) ?? '';
  }
  state.config = readConfig(text);
  state.currency = state.config.currency;
  state.lang = state.config.lang;
  ui.applyLang();
  touch();
  return state.config;
}

export async function saveConfig() {
  const text = writeConfig(state.config, env.now());
  touch();
  setLocal(lsKey(LS_CONFIG), text);
  if (!hasBridge()) return;
  const args = { content: text, ...profArg() };
  if (keeps.config) {
    const refused = await ensureKept('config');
    if (refused !== null) { warn('save_config', refused); return; }
  }
  try {
    await invoke('save_config', args);
  } catch (e) {
    warn('save_config', e);
  }
}

// ---------------------------------------------------------------------------------------------
// Ledger

export async function loadData() {
  const mirrorKey = lsKey(LS_CSV);
  const unsavedKey = lsKey(LS_UNSAVED);
  let text = '';
  let fromHost = false;
  keeps.data = null;
  failing = false;
  try {
    if (hasBridge()) {
      text = (await invoke('load_data', profArg())) ?? '';
      fromHost = true;
    } else {
      text = await env.fetchText(`cashlark.csv?${env.now().getTime()}`);
    }
  } catch (e) {
    warn('load_data', e);
    text = getLocal(mirrorKey) ?? '';
  }

  let rows = parseCSV(text);
  const msgs = [];
  // Lines this load could not read would vanish at the next save: keep the text first.
  let keep = fromHost && rows.skipped > 0 ? startKeep('data', text) : null;

  const mirror = getLocal(mirrorKey);
  if (fromHost && getLocal(unsavedKey) !== null && mirror !== null && mirror !== text) {
    // The last changes never reached the file: the mirror wins, and the next save writes it.
    // The file may have changed meanwhile (a synchronised copy from another machine), so its
    // text is kept before that save replaces it.
    if (!keep && text.trim() !== '') keep = startKeep('data', text);
    rows = parseCSV(mirror);
    msgs.push(L('Obnoveno z lokální zálohy (poslední změny nebyly uloženy do souboru).',
      'Restored from local backup (the last changes had not been saved to the file).'));
  } else {
    if (fromHost && mirror === text) removeLocal(unsavedKey);
    if (!rows.length && mirror) {
      const m = parseCSV(mirror);
      if (m.length) {
        rows = m;
        msgs.push(L('Obnoveno z lokální zálohy (soubor byl prázdný).',
          'Restored from local backup (the file was empty).'));
      }
    }
  }
  if (rows.skipped) {
    msgs.push(L(`Přeskočeno ${rows.skipped} řádků s nečitelným datem.`,
      `Skipped ${rows.skipped} rows with an unreadable date.`));
  }

  state.ledger = Array.from(rows);
  touch();
  ui.renderAll();

  const extra = notes;
  notes = [];
  if (keep || msgs.length || extra.length) {
    env.setTimeout(async () => {
      if (keep && (await keep.promise)) {
        extra.unshift(keptNote('data', keep.path));
      }
      const last = msgs.length ? msgs.pop() : '';
      for (const m of msgs) ui.flash(m);
      const full = [last, ...extra].filter(Boolean).join(' ');
      if (full) ui.flash(full);
    }, FLASH_DELAY);
  }
  return state.ledger;
}

// The mirror now holds changes the file does not: mark it, so the next load prefers it.
function saveFailed(err, unsavedKey) {
  warn('save failed', err);
  setLocal(unsavedKey, '1');
  if (!failing) {
    failing = true;
    ui.flash(L(`Uložení selhalo: ${errText(err)}`, `Save failed: ${errText(err)}`));
  }
}

// Writes the ledger: mirror first, then the host. Not awaited by its callers; resolves to true
// when the host confirmed the save.
export async function saveData() {
  touch();
  const text = serializeCSV(state.ledger);
  const mirrorKey = lsKey(LS_CSV);
  const unsavedKey = lsKey(LS_UNSAVED);
  setLocal(mirrorKey, text);
  if (!hasBridge()) {
    downloadFallback(text);
    return false;
  }
  const args = { content: text, ...profArg() };
  if (keeps.data) {
    const refused = await ensureKept('data');
    if (refused !== null) { saveFailed(refused, unsavedKey); return false; }
  }
  try {
    await invoke('save_data', args);
  } catch (e) {
    saveFailed(e, unsavedKey);
    return false;
  }
  failing = false;
  // A later save may still be on its way; only the save of the mirror's own text clears the mark.
  const mirror = getLocal(mirrorKey);
  if (mirror === null || mirror === text) removeLocal(unsavedKey);
  maybeDailyBackup();
  return true;
}

// Saves confirmed in quick succession each start one of these before the first backup has
// answered; the one under way counts, so the day still gets a single backup.
export async function maybeDailyBackup() {
  const key = lsKey(LS_LAST_BACKUP);
  if (dailyRunning.has(key)) return;
  dailyRunning.add(key);
  try {
    const today = todayISO(env.now());
    if (getLocal(key) === today) return;
    const path = await backupNow();
    if (path) setLocal(key, today);
  } catch (e) {
    warn('daily backup', e);
  } finally {
    dailyRunning.delete(key);
  }
}

// One backup of the ledger as it is now; resolves to the written path, or null when nothing was
// written (empty ledger, no bridge, failure).
export async function backupNow() {
  if (!state.ledger.length) return null;
  if (!hasBridge()) return null;
  const content = serializeCSV(state.ledger);
  const name = `cashlark-${profilePrefix()}${stamp(env.now())}.csv`;
  try {
    return (await invoke('backup_data', { name, content })) || null;
  } catch (e) {
    warn('backup', e);
    return null;
  }
}

// Without the bridge only: offer the text as a download, once per permission (window._allowDownload).
export function downloadFallback(text, name) {
  const w = env.window;
  if (!w || !w._allowDownload) return false;
  w._allowDownload = false;
  env.download(text, name || 'cashlark.csv', 'text/csv');
  return true;
}

// The end of every ledger change: save (the mirror is written synchronously), then render.
export function persist() {
  const saved = saveData();
  ui.renderAll();
  return saved;
}

// ---------------------------------------------------------------------------------------------
// Undo

export function pushUndo() {
  undoStack.push(JSON.stringify(state.ledger));
  if (undoStack.length > UNDO_LIMIT) undoStack.shift();
}

export function undo() {
  if (!undoStack.length) {
    ui.flash(L('Není co vrátit.', 'Nothing to undo.'));
    return false;
  }
  state.ledger = JSON.parse(undoStack.pop());
  persist();
  ui.flash(L('Vráceno.', 'Undone.'));
  return true;
}

export function resetUndo() {
  undoStack = [];
}

export const undoDepth = () => undoStack.length;

// ---------------------------------------------------------------------------------------------
// Start-up: profiles, then configuration, then the ledger (which ends with the first render).

export async function boot() {
  detectBridge();
  await loadProfilesMeta();
  await loadConfig();
  await loadData();
}
