// The recovery mirror of a profile's ledger in local storage: the ledger's CSV text as last
// written whole (`cashlark_csv`), and beside it the changes saved since (`cashlark_changes`), so a
// save writes what it changed, not the ledger. When the page is idle the changes are folded into
// the text, a slice of rows per task, and the text is written whole again.
//
// The change log is JSON: { bases: [[fingerprint, from], ...], entries: [[at, remove, records],
// ...] }. Each entry replaces records [at, at + remove) of the text before it by `records`, as a
// patch of the host does. A base says: when the mirror text has this fingerprint, apply the
// entries from index `from` on. Folding writes the log with the new text's base added first, then
// the text, then the log without the folded entries, so the page may end between any two of these
// writes and the mirror with its log still reads as the newest ledger.

import { COLS } from '../csv.js';
import { runSlice } from '../frame.js';
import { lsKey } from '../documents.js';
import { contentHash, fingerprinter } from '../sync/hash.js';
import { env, getLocal, setLocal, removeLocal, onEnvReset } from './env.js';
import { LS_CSV, LS_CHANGES } from './keys.js';
import { rowRun, recordsOf, applyRowPatch } from './patch.js';

// How long the page must have saved nothing before the changes are folded into the text, and how
// large the log may grow before it is folded anyway. Storing the text is one write of the whole
// ledger that cannot be split (about 50 ms for 20,000 rows in the engine on a slow machine), so it
// waits for a pause in the work rather than following each burst of edits; until then the log,
// a few hundred bytes per edit, holds the changes just as safely.
export const FOLD_AFTER_MS = 2000;
const FOLD_LOG_CHARS = 64 * 1024;
// Rows written as text (with their fingerprint) per unit of a slice, characters fingerprinted per
// unit.
const ROWS_PER_UNIT = 20;
const CHARS_PER_UNIT = 4000;

// By the mirror's key: { keys, rows, baseHash, baseText, entries, broken, refused, gen, timer }
//   rows      the ledger the mirror and its log hold (a copy of the array)
//   baseHash  fingerprint of the mirror text (null until worked out from baseText)
//   entries   the changes after that text
//   refused   the number of rows of a ledger whose text local storage refused (null if none)
let mirrors = new Map();

onEnvReset(() => {
  mirrors = new Map();
});

// The active profile's mirror keys.
export const mirrorKeys = () => ({ csv: lsKey(LS_CSV), log: lsKey(LS_CHANGES) });

// The mirror as the newest ledger text: the text with the changes of its log applied; null when
// there is no mirror. A log that does not belong to the text (the text was written whole later)
// is left out.
export function readMirror(keys = mirrorKeys()) {
  const text = getLocal(keys.csv);
  if (text === null) return null;
  const logText = getLocal(keys.log);
  if (logText === null) return text;
  let log;
  try { log = JSON.parse(logText); } catch { return text; }
  if (!log || !Array.isArray(log.bases) || !Array.isArray(log.entries)) return text;
  const hash = contentHash(text);
  const base = log.bases.filter((b) => Array.isArray(b) && b[0] === hash).pop();
  if (!base) return text;
  let out = text;
  for (const e of log.entries.slice(base[1])) {
    const next = Array.isArray(e) ? applyRowPatch(out, e[0], e[1], String(e[2] ?? '')) : null;
    if (next === null) return text;
    out = next;
  }
  return out;
}

function stateOf(keys) {
  let m = mirrors.get(keys.csv);
  if (!m || m.keys.log !== keys.log) {
    m = { keys, rows: null, baseHash: null, baseText: null, entries: [], broken: true, refused: null, gen: 0, timer: null };
    mirrors.set(keys.csv, m);
  }
  return m;
}

// After a load, the file's `text` (which is exactly what the page writes for `rows`) becomes the
// mirror: taken as it stands when the mirror holds it already, else written whole, so the first
// edit after the load goes into the log like any other.
export function adoptMirror(keys, text, rows) {
  if (getLocal(keys.log) !== null || getLocal(keys.csv) !== text) return mirrorWhole(keys, text, rows);
  return holdWhole(stateOf(keys), text, rows, true);
}

// The mirror becomes `text`, the whole ledger `rows`. Gives false when local storage refused it.
export function mirrorWhole(keys, text, rows) {
  const stored = setLocal(keys.csv, text);
  removeLocal(keys.log);
  return holdWhole(stateOf(keys), text, rows, stored);
}

// The state of a mirror whose text is `text` with no log after it (broken when it was not
// stored); its fingerprint is worked out when the page is idle.
function holdWhole(m, text, rows, stored) {
  m.gen++;
  m.timer = null;
  m.rows = rows;
  m.entries = [];
  m.baseHash = null;
  m.broken = !stored;
  m.refused = stored ? null : rows.length;
  m.baseText = stored ? text : null;
  if (stored) later(m, 0, () => fingerprintBase(m, m.gen, 0, fingerprinter()));
  return stored;
}

// The mirror becomes the ledger `rows` (a copy of the array): the rows changed since its last
// save go into its log. Written whole when the mirror knows no rows of its own yet, or most rows
// changed. Gives false when local storage refused it.
export function mirrorRows(keys, rows) {
  const m = stateOf(keys);
  // Local storage holds a few megabytes per page: a ledger too large for it (the generated
  // 100,000-row ledger is) is not written out as text again with every save only to be refused
  // again. A ledger that shrank below the refused one is tried again.
  if (m.broken && m.refused !== null && rows.length >= m.refused) return false;
  const run = m.broken || !m.rows || !m.rows.length || !rows.length ? null : rowRun(m.rows, rows);
  if (!run || run.insert * 2 > rows.length) return mirrorWhole(keys, `${COLS.join(',')}\n${recordsOf(rows) || '\n'}`, rows);
  if (run.remove === 0 && run.insert === 0) return true;
  m.entries.push([run.at, run.remove, recordsOf(rows.slice(run.at, run.at + run.insert))]);
  m.rows = rows;
  const log = logText([[baseHash(m), 0]], m.entries);
  if (!writeLog(m, log)) return false;
  // Each save puts the fold off again, unless the log has grown large.
  if (log.length < FOLD_LOG_CHARS) m.timer = null;
  later(m, log.length < FOLD_LOG_CHARS ? FOLD_AFTER_MS : 0, () => fold(m, m.gen));
  return true;
}

function baseHash(m) {
  if (m.baseHash === null) {
    m.baseHash = contentHash(m.baseText);
    m.baseText = null;
  }
  return m.baseHash;
}

// A log that cannot be written leaves a mirror that is not the newest ledger: it goes too, so an
// outdated copy is never restored in its place.
const logText = (bases, entries) => JSON.stringify({ bases, entries });

function writeLog(m, text) {
  if (setLocal(m.keys.log, text)) return true;
  removeLocal(m.keys.csv);
  removeLocal(m.keys.log);
  m.broken = true;
  m.gen++;
  m.timer = null;
  return false;
}

// One timer per mirror; a timer of work that was dropped since (the mirror written whole, or
// given up) does nothing.
function later(m, ms, fn) {
  if (m.timer !== null) return;
  const token = {};
  m.timer = token;
  env.setTimeout(() => {
    if (m.timer !== token) return;
    m.timer = null;
    fn();
  }, ms);
}

// The fingerprint of a text written whole, worked out a slice per task (the first change after it
// needs it for the log).
function fingerprintBase(m, gen, from, h) {
  if (m.gen !== gen) return;
  if (m.baseText === null) {
    // A change needed the fingerprint first and worked it out at once.
    if (m.entries.length) later(m, FOLD_AFTER_MS, () => fold(m, m.gen));
    return;
  }
  const text = m.baseText;
  let at = from;
  const more = runSlice(() => {
    if (at >= text.length) return false;
    let to = Math.min(text.length, at + CHARS_PER_UNIT);
    // Never between the two halves of a character.
    const code = text.charCodeAt(to - 1);
    if (to < text.length && code >= 0xd800 && code <= 0xdbff) to++;
    h.add(text.slice(at, to));
    at = to;
    return true;
  });
  if (more) {
    later(m, 0, () => fingerprintBase(m, gen, at, h));
    return;
  }
  m.baseHash = h.hex();
  m.baseText = null;
  if (m.entries.length) later(m, FOLD_AFTER_MS, () => fold(m, m.gen));
}

// Folds the log into the text: the rows the mirror holds now are written as text a slice per
// task, then stored whole. Changes saved meanwhile stay in the log, and are folded next time.
function fold(m, gen, job = null) {
  if (m.gen !== gen || m.broken || !m.entries.length) return;
  if (job === null) {
    const h = fingerprinter();
    const header = `${COLS.join(',')}\n`;
    h.add(header);
    job = { rows: m.rows, upTo: m.entries.length, at: 0, parts: [header], h };
  }
  const { rows } = job;
  const more = runSlice(() => {
    if (job.at >= rows.length) return false;
    const part = recordsOf(rows.slice(job.at, job.at + ROWS_PER_UNIT));
    job.h.add(part);
    job.parts.push(part);
    job.at += ROWS_PER_UNIT;
    return true;
  });
  if (more) {
    later(m, 0, () => fold(m, gen, job));
    return;
  }
  const text = job.parts.join('');
  const hash = job.h.hex();
  if (!writeLog(m, logText([[baseHash(m), 0], [hash, job.upTo]], m.entries))) return;
  if (!setLocal(m.keys.csv, text)) {
    removeLocal(m.keys.log);
    m.broken = true;
    m.gen++;
    m.timer = null;
    return;
  }
  m.baseHash = hash;
  m.entries = m.entries.slice(job.upTo);
  if (m.entries.length) {
    writeLog(m, logText([[hash, 0]], m.entries));
    later(m, FOLD_AFTER_MS, () => fold(m, m.gen));
  } else removeLocal(m.keys.log);
}
