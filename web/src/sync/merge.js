// Three-way merge of ledgers: the version both sides started from (base), the window's rows
// (mine) and the rows now in the file (theirs, brought by a synchronisation client or edited in a
// spreadsheet). Pure: rows in, rows out.
//
// Rows have no identity of their own, so a row is known by its text as the ledger file writes it.
// Each side is compared with the base: a base row whose text still occurs in the side is kept
// (duplicates count: the k-th copy in the base pairs with the k-th copy in the side), the others
// were deleted or changed there. A deleted base row counts as changed into a new row of the side
// when that new row stands between the same kept neighbours (the way an edit in place looks),
// otherwise it is a plain deletion and the new row a plain addition. Sorting the file in a
// spreadsheet therefore changes nothing.
//
// The result follows the file's order, with the window's changes applied in place and its new
// rows appended:
//   - a row added on either side is kept (one copy when both sides added the very same row);
//   - a row deleted on either side is deleted;
//   - a row changed on one side takes that change;
//   - a row changed differently on both sides (or changed on one and deleted on the other) keeps
//     the file's version, and the window's version, when it has one, goes to `conflicts` so the
//     caller can keep it in a copy.

import { rowLine } from '../csv.js';

// The row as the ledger file writes it.
export const rowKey = rowLine;

// How one side differs from the base.
//   baseTo[i]   the side's index of base row i, or -1 when it is gone there
//   sideTo[j]   the base index of side row j, or -1 when the side added or changed it
//   repl        Map base index → side index of the row it was changed into (gone rows only)
//   added       side indices of plain additions, in side order
function compare(baseKeys, sideKeys) {
  const free = new Map();
  baseKeys.forEach((k, i) => {
    const q = free.get(k);
    if (q) q.push(i); else free.set(k, [i]);
  });
  const baseTo = new Array(baseKeys.length).fill(-1);
  const sideTo = new Array(sideKeys.length).fill(-1);
  const taken = new Map(); // key → how many of its base copies are paired already
  sideKeys.forEach((k, j) => {
    const q = free.get(k);
    const n = taken.get(k) || 0;
    if (q && n < q.length) {
      sideTo[j] = q[n];
      baseTo[q[n]] = j;
      taken.set(k, n + 1);
    }
  });

  // Gone base rows in runs between kept neighbours; new side rows between the same neighbours
  // (in the same order) are their new versions.
  const repl = new Map();
  const used = new Uint8Array(sideKeys.length);
  for (let i = 0; i < baseKeys.length;) {
    if (baseTo[i] !== -1) { i++; continue; }
    let end = i;
    while (end + 1 < baseKeys.length && baseTo[end + 1] === -1) end++;
    const from = i === 0 ? -1 : baseTo[i - 1];
    const to = end + 1 < baseKeys.length ? baseTo[end + 1] : sideKeys.length;
    if (from < to) {
      let b = i;
      for (let j = from + 1; j < to && b <= end; j++) {
        if (sideTo[j] !== -1 || used[j]) continue;
        repl.set(b++, j);
        used[j] = 1;
      }
    }
    i = end + 1;
  }
  const added = [];
  sideKeys.forEach((_, j) => { if (sideTo[j] === -1 && !used[j]) added.push(j); });
  return { baseTo, sideTo, repl, added };
}

// Merges the window's rows into the file's rows against their common base. Returns
//   { rows, conflicts, taken }
// rows       the merged ledger
// conflicts  the window's versions of rows that both sides changed differently (not in rows)
// taken      how many of the window's changes (additions, changes, deletions) went into rows
export function mergeLedgers(base, mine, theirs) {
  const bk = base.map(rowKey);
  const mk = mine.map(rowKey);
  const tk = theirs.map(rowKey);
  const m = compare(bk, mk);
  const t = compare(bk, tk);

  // Base index → the file's new version of it (side index), for rows the file changed.
  const theirsRepl = new Map();
  for (const [b, j] of t.repl) theirsRepl.set(j, b);

  const rows = [];
  const conflicts = [];
  let taken = 0;

  // What the window made of base row b: its new row, null when deleted, undefined when kept.
  const mineVersion = (b) => {
    if (m.baseTo[b] !== -1) return undefined;
    return m.repl.has(b) ? mine[m.repl.get(b)] : null;
  };

  theirs.forEach((row, j) => {
    const b = t.sideTo[j];
    if (b !== -1) {
      // Unchanged in the file: the window's change of it, if any, applies.
      const v = mineVersion(b);
      if (v === undefined) rows.push(row);
      else {
        taken++;
        if (v !== null) rows.push(v);
      }
      return;
    }
    rows.push(row);
    const changedFrom = theirsRepl.get(j);
    if (changedFrom === undefined) return;
    const v = mineVersion(changedFrom);
    if (v && rowKey(v) !== tk[j]) conflicts.push(v);
  });

  // Base rows the file deleted: a window's change of the same row is a conflict.
  bk.forEach((_, b) => {
    if (t.baseTo[b] !== -1 || t.repl.has(b)) return;
    const v = mineVersion(b);
    if (v) conflicts.push(v);
  });

  // The window's additions, after the file's rows; an addition both sides made is kept once.
  const theirsAdded = new Map();
  for (const j of t.added) theirsAdded.set(tk[j], (theirsAdded.get(tk[j]) || 0) + 1);
  for (const j of m.added) {
    const n = theirsAdded.get(mk[j]) || 0;
    if (n > 0) { theirsAdded.set(mk[j], n - 1); continue; }
    rows.push(mine[j]);
    taken++;
  }
  return { rows, conflicts, taken };
}

// `rows` with each row replaced by an equal row of `old` (same text in the file) where there is
// one, each row of `old` used once. A ledger read anew then shares its unchanged rows with the
// ledger it replaces, and with the undo snapshots that hold that one, instead of a second copy.
export function shareRows(rows, old) {
  const pool = new Map();
  for (const r of old) {
    const k = rowKey(r);
    const q = pool.get(k);
    if (q) q.push(r); else pool.set(k, [r]);
  }
  const used = new Map();
  return rows.map((r) => {
    const k = rowKey(r);
    const q = pool.get(k);
    if (!q) return r;
    const n = used.get(k) || 0;
    if (n >= q.length) return r;
    used.set(k, n + 1);
    return q[n];
  });
}
