// What the page holds of the ledger, counted for the benchmark's memory breakdown: the rows, and
// each text copy kept beside them (the file's text as the merge base, the lines of the last save,
// the recovery mirror in local storage). Sizes are the engine's string sizes as far as a page can
// tell them: one byte a character while a text holds only Latin-1, two otherwise.

import { state } from '../state.js';
import { lsKey } from '../documents.js';
import { getLocal } from './env.js';
import { LS_CSV, LS_CHANGES } from './keys.js';
import { heldBase } from './sync.js';

const WIDE = /[^\u0000-\u00ff]/;

// Bytes of the characters of a string, as the engine stores them.
export const textBytes = (s) => (typeof s === 'string' ? s.length * (WIDE.test(s) ? 2 : 1) : 0);

// Characters, bytes and count of the strings in `list`.
function strings(list) {
  let chars = 0;
  let bytes = 0;
  let count = 0;
  for (const s of list) {
    if (typeof s !== 'string') continue;
    chars += s.length;
    bytes += textBytes(s);
    count++;
  }
  return { chars, bytes, count };
}

function* fieldsOf(rows) {
  for (const r of rows) for (const k in r) yield r[k];
}

// { rows: {count, fields}, base, mirror, changes, baseIsMirror }: each text figure { chars, bytes,
// count } (count: how many strings), null where the page holds no such copy; baseIsMirror when the
// base and the mirror are the same text.
export function heldLedger(profile = state.activeProfile) {
  const rows = state.ledger || [];
  const base = heldBase(profile);
  const mirror = getLocal(lsKey(LS_CSV));
  const changes = getLocal(lsKey(LS_CHANGES));
  return {
    rows: { count: rows.length, fields: strings(fieldsOf(rows)) },
    // After a save the base may be a function that builds the text when a merge asks for it.
    base: typeof base === 'string' ? strings([base]) : null,
    mirror: mirror === null ? null : strings([mirror]),
    // A load that finds the mirror holding the file's text keeps that one string as the base.
    baseIsMirror: typeof base === 'string' && base === mirror,
    changes: changes === null ? null : strings([changes]),
  };
}
