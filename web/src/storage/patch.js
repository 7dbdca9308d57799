// A save as the rows it changed: the host keeps the ledger text it last wrote, and an edit of one
// row sends that row, not the ledger. The page remembers, per profile, the rows of the last text
// it sent (the array as it was, sharing its row objects with the ledger) and its name for that
// text. A change never alters a row object in place, it puts a new one in the row's place, so
// the rows that changed are the one run between the longest start and the longest end that hold
// the very same objects: found without writing a single row as text. Anything the host cannot
// apply it refuses, and the page then sends the whole text (save_data), as it does for a first
// save, an empty ledger, a profile's first write or after any failure.

import { rowLine } from '../csv.js';
import { onEnvReset } from './env.js';

// The host's answer to a patch that does not fit the text it holds.
export const PATCH_REFUSED = 'the ledger patch does not fit the text the host holds';

// profile → { rows, name } of the text last sent (whole or as a patch), while the host is
// believed to hold it; `name()` gives what the host knows that text by (its fingerprint once
// answered, else the page's own id for it).
let sent = new Map();
let unsupported = false; // the host has no patch command (an older build)

// The page's names for the texts it sends: unique within this page (a reloaded page starts
// another series), so a name never stands for two texts.
const SERIES = `${Date.now().toString(36)}${Math.floor(Math.random() * 0x100000).toString(36)}`;
let counter = 0;

onEnvReset(() => {
  sent = new Map();
  unsupported = false;
});

export const newTextId = () => `t${SERIES}.${++counter}`;

// The one run of items in which `next` differs from `prev` (lists compared item by item with
// ===): items [at, at + remove) of prev replaced by next's items [at, at + insert); nothing
// replaced at the end when they are equal.
export function rowRun(prev, next) {
  const common = Math.min(prev.length, next.length);
  let at = 0;
  while (at < common && prev[at] === next[at]) at++;
  let tail = 0;
  while (tail < common - at && prev[prev.length - 1 - tail] === next[next.length - 1 - tail]) tail++;
  return { at, remove: prev.length - at - tail, insert: next.length - at - tail };
}

// The records of rows as the file holds them: each row's line, each ended by a line feed.
export const recordsOf = (rows) => (rows.length ? `${rows.map(rowLine).join('\n')}\n` : '');

// The patch_data arguments for saving `rows` (a copy of the ledger array) over the text last sent
// for the profile, or null when only the whole text will do. An empty ledger's text is not a run
// of records, so saves to and from one go whole; so does a change of most rows (an import, a
// merge of a rewritten file), which costs the ledger either way.
export function patchFor(profile, rows) {
  const last = sent.get(profile);
  if (unsupported || !last || !last.rows.length || !rows.length) return null;
  const run = rowRun(last.rows, rows);
  if (run.insert * 2 > rows.length) return null;
  return {
    base: last.name(),
    at: run.at,
    remove: run.remove,
    records: recordsOf(rows.slice(run.at, run.at + run.insert)),
  };
}

// A text was sent for the profile (before its answer: the host applies commands in order).
export function sentRows(profile, rows, name) {
  sent.set(profile, { rows, name });
}

// A save failed or was refused: the host's text is not known any more.
export function forgetSent(profile, err = null) {
  sent.delete(profile);
  if (err !== null && /^command `patch_data` not found/.test(String(err))) unsupported = true;
}

// `text` (a header line, then records) with its records [at, at + remove) replaced by `records`,
// as the host applies a patch: a line feed outside quotes ends a record. Null when the range is
// not inside the text.
export function applyRowPatch(text, at, remove, records) {
  const ends = (from, count) => {
    let i = from;
    for (let n = 0; n < count; n++) {
      let quoted = false;
      for (;;) {
        if (i >= text.length) return -1;
        const c = text[i++];
        if (c === '"') quoted = !quoted;
        else if (c === '\n' && !quoted) break;
      }
    }
    return i;
  };
  const start = ends(0, 1 + at);
  const stop = start < 0 ? -1 : ends(start, remove);
  if (start < 0 || stop < 0) return null;
  return text.slice(0, start) + records + text.slice(stop);
}
