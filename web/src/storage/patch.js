// A save as the rows it changed: the host keeps the ledger text it last wrote, and an edit of one
// row sends that row, not the ledger. The page remembers, per profile, the lines of the last text
// it sent and that text's fingerprint; a change is the one run of lines between the longest equal
// start and the longest equal end. Anything the host cannot apply it refuses, and the page then
// sends the whole text (save_data), as it does for a first save, an empty ledger, a profile's
// first write or after any failure.

import { onEnvReset } from './env.js';

// The host's answer to a patch that does not fit the text it holds.
export const PATCH_REFUSED = 'the ledger patch does not fit the text the host holds';

// profile → { lines, hash } of the text last sent (whole or as a patch), while the host is
// believed to hold it; `hash` is a fingerprint text or a function giving it.
let sent = new Map();
let unsupported = false; // the host has no patch command (an older build)

onEnvReset(() => {
  sent = new Map();
  unsupported = false;
});

// The one run of rows in which `next` differs from `prev` (both lists of record lines): rows
// [at, at + remove) of prev replaced by next's rows [at, at + insert); nothing replaced at the end
// when they are equal.
export function rowRun(prev, next) {
  const common = Math.min(prev.length, next.length);
  let at = 0;
  while (at < common && prev[at] === next[at]) at++;
  let tail = 0;
  while (tail < common - at && prev[prev.length - 1 - tail] === next[next.length - 1 - tail]) tail++;
  return { at, remove: prev.length - at - tail, insert: next.length - at - tail };
}

// The patch_data arguments for saving `lines` over the text last sent for the profile, or null
// when only the whole text will do. An empty ledger's text is not a run of records, so saves to
// and from one go whole; so does a change of most rows (an import, a merge of a rewritten file),
// which costs the ledger either way.
export function patchFor(profile, lines) {
  const last = sent.get(profile);
  if (unsupported || !last || !last.lines.length || !lines.length) return null;
  const run = rowRun(last.lines, lines);
  if (run.insert * 2 > lines.length) return null;
  const hash = typeof last.hash === 'function' ? last.hash() : last.hash;
  const records = lines.slice(run.at, run.at + run.insert);
  return { base: hash, at: run.at, remove: run.remove, records: records.length ? `${records.join('\n')}\n` : '' };
}

// A text was sent for the profile (before its answer: the host applies commands in order).
export function sentLines(profile, lines, hash) {
  sent.set(profile, { lines, hash });
}

// A save failed or was refused: the host's text is not known any more.
export function forgetSent(profile, err = null) {
  sent.delete(profile);
  if (err !== null && /^command `patch_data` not found/.test(String(err))) unsupported = true;
}

// The lines of the text last sent for the profile, or null; for the benchmark's count of the
// ledger's copies.
export function heldSentLines(profile) {
  const last = sent.get(profile);
  return last ? last.lines : null;
}
