// Reading and saving the active profile's ledger: the host's file first, the recovery mirror in
// local storage when the file is unreachable, empty or behind the mirror; every ledger change
// ends in persist.

import { state, touch } from '../state.js';
import { COLS, parseCSV, splitCSV, normDate, rowLine, rowLineAt, csvOfLines } from '../csv.js';
import { profArg, lsKey } from '../documents.js';
import { L } from '../i18n.js';
import {
  env, ui, hasBridge, invoke, warn, errText, getLocal, setLocal, removeLocal, downloadFallback, onEnvReset,
} from './env.js';
import {
  forgetKeep, hasKeep, startKeep, ensureKept, keptNote, takeNotes, maybeDailyBackup, backupSource,
} from './backups.js';
import { LS_UNSAVED } from './keys.js';
import { askReadFailure, setUnread } from './unread.js';
import { laterHash, contentHash } from '../sync/hash.js';
import { mark } from '../marks.js';
import { runSlice } from '../frame.js';
import { patchFor, sentRows, forgetSent, newTextId, PATCH_REFUSED } from './patch.js';
import { mirrorKeys, mirrorRows, mirrorWhole, readMirror, adoptMirror } from './mirror.js';
import {
  fileHolds, forgetFile, expectationFor, saveNotWritten, isChangedOnDisk, isResolving, deferSave,
  checkFile, setSyncHooks,
} from './sync.js';

const FLASH_DELAY = 400;

let failing = false; // inside a run of failed ledger saves (the user was told once)
// From the start of boot, or of a change of the active profile, until the ledger has been read: a
// change accepted now would be saved over the file's rows, or under the other profile's names, so
// none is (no undo step, no save, no undo).
let awaitingLedger = false;
let installed = 0; // counts the ledgers loadData has put in place
let pending = null; // the save persist has scheduled after the next frame: { run, promise, unsavedKey }
let saves = 0; // counts the ledger saves (and mirror-only saves) of this page
// By unsaved-mark key: the number of the last save of that profile; only its confirmation, with
// no later change waiting for its frame, clears the mark.
let lastSave = new Map();

onEnvReset(() => {
  failing = false;
  awaitingLedger = false;
  installed = 0;
  pending = null;
  saves = 0;
  lastSave = new Map();
});

// Start-up and profile changes call this before they load anything; loadData lifts it once the
// rows are in place. A save still waiting for its frame belongs to the ledger in place: it starts
// now, taking that ledger's rows and profile with it.
export function awaitLedger() {
  flushPendingSave();
  awaitingLedger = true;
}

function flushPendingSave() {
  if (pending) pending.run();
}

// The page is about to end (the window closes): a save still waiting for its frame starts now, so
// the mirror holds the change at once and the file follows. Resolves when that save is answered.
export function flushSaves() {
  const saved = pending ? pending.promise : Promise.resolve(true);
  flushPendingSave();
  return saved;
}

export const ledgerReady = () => !awaitingLedger;

// Asks for the active profile's ledger text; resolves to { text, fromHost }, never rejects.
// Start-up sends this before the configuration has arrived, so the two round trips overlap.
// An empty answer may stand for a file the host could not read; then `failure` says which and why.
// `id` names the text for the host; start-up passes the name its early read of the main
// profile's ledger went with, so that read's answer is the one taken.
export function requestLedger(id = newTextId()) {
  const keys = mirrorKeys();
  const args = profArg();
  // The host holds the text it read under this name: the first edit can patch it.
  const asked = hasBridge()
    ? invoke('load_data', { ...args, id }).then(async (t) => {
      const text = t ?? '';
      return { text, fromHost: true, id, failure: text === '' ? await askReadFailure('data', args) : null };
    })
    : env.fetchText(`cashlark.csv?${env.now().getTime()}`).then((t) => ({ text: t, fromHost: false }));
  return asked.catch((e) => {
    warn('load_data', e);
    return { text: readMirror(keys) ?? '', fromHost: false };
  });
}

// Reads the ledger (asked for now, or by an earlier requestLedger of the same profile) and puts it
// in place.
export async function loadData(request = null) {
  const keys = mirrorKeys();
  const unsavedKey = lsKey(LS_UNSAVED);
  forgetKeep('data');
  failing = false;
  const { text: received, fromHost, id = null, failure = null } = await (request || requestLedger());
  // Only an answer of the host tells whether its file was read.
  if (fromHost) setUnread('data', failure);

  // The recovery mirror in local storage mostly holds exactly the file's text (the last session
  // ended saved). Local storage keeps its text in memory anyway: then that one string serves as
  // the file's text too (merge base, rows, fingerprint), and the host's equal copy, 2 MiB at
  // 20,000 rows, is let go.
  const mirror = readMirror(keys);
  mark('mirror read');
  const text = fromHost && mirror !== null && mirror === received ? mirror : received;

  // The file's fingerprint is needed by the first save or a report of a change on disk, not by
  // the first frame.
  if (fromHost) {
    const hash = laterHash(text);
    fileHolds(text, hash);
    env.afterFrame(hash);
  } else forgetFile();

  let rows = parseCSV(text);
  mark('ledger parsed');
  const msgs = [];
  // What this load could not read would vanish at the next save: keep the text first.
  const { missing, noRows } = unread(rows, text);
  let keep = fromHost && (rows.skipped > 0 || missing.length || noRows) ? startKeep('data', text) : null;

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
        msgs.push(failure
          ? L('Zobrazena data z lokální zálohy (soubor nejde přečíst).', 'Showing the data of the local backup (the file cannot be read).')
          : L('Obnoveno z lokální zálohy (soubor byl prázdný).', 'Restored from local backup (the file was empty).'));
      }
    }
  }
  if (rows.skipped) {
    msgs.push(L(`Přeskočeno ${rows.skipped} řádků s nečitelným datem.`,
      `Skipped ${rows.skipped} rows with an unreadable date.`));
  }
  // Without a date column every line is skipped, which the flash above reports already.
  if (fromHost && missing.length && !missing.includes('datum')) {
    const names = missing.join(', ');
    msgs.push(L(`V záhlaví souboru chybí sloupce ${names}.`, `The file's header lacks the columns ${names}.`));
  }

  state.ledger = Array.from(rows);
  installed++;
  awaitingLedger = false;
  touch();
  ui.renderAll();
  if (fromHost && id !== null && !keep && !msgs.length) adoptLoaded(text, state.ledger.slice(), id, keys);

  const extra = takeNotes();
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


// After a load, a slice of rows per task: when the file's text is exactly what the page writes for
// its rows (the file was last written by this program), the host's copy of it is the base of the
// first edit's patch and the mirror holds it, so the first edit costs what the later ones do.
// Given up as soon as a line differs, the ledger is replaced or a save came first.
function adoptLoaded(text, rows, id, keys) {
  const header = `${COLS.join(',')}\n`;
  if (!rows.length || !text.startsWith(header)) return;
  const ledgerNo = installed;
  const savesBefore = saves;
  const profile = state.activeProfile;
  let at = 0;
  let offset = header.length;
  let differs = false;
  const step = () => {
    if (ledgerNo !== installed || saves !== savesBefore || awaitingLedger) return;
    const more = runSlice(() => {
      if (at >= rows.length) return false;
      const length = rowLineAt(rows[at], text, offset);
      if (length < 0) {
        differs = true;
        return false;
      }
      offset += length + 1;
      at++;
      return true;
    });
    if (differs) return;
    if (more) {
      env.setTimeout(step, 0);
      return;
    }
    if (offset !== text.length) return;
    sentRows(profile, rows, () => id);
    adoptMirror(keys, text, rows);
  };
  env.setTimeout(step, 0);
}

// The first `n` lines of a text that hold more than blanks (the whole text need not be split).
function filledLines(text, n) {
  const out = [];
  const line = /[^\r\n]+/g;
  let m;
  while (out.length < n && (m = line.exec(text)) !== null) if (m[0].trim() !== '') out.push(m[0]);
  return out;
}

// What a load could not read in a text that holds data (more than a header alone): the columns
// without which every row reads wrong (no date: no row; no amount: every amount 0, and the next
// save writes 0.00 over all of them), and whether it gave no row at all, whatever the cause.
const NEEDED = ['datum', 'typ', 'castka'];
function unread(rows, text) {
  const filled = filledLines(text, 2);
  const headerAlone = filled.length === 1 && !splitCSV(filled[0]).some((f) => normDate(f) !== null);
  if (!filled.length || headerAlone) return { missing: [], noRows: false };
  return {
    missing: filled.length > 1 ? NEEDED.filter((c) => !rows.header.includes(c)) : [],
    noRows: rows.length === 0,
  };
}

// The mirror now holds changes the file does not: mark it, so the next load prefers it. A save of
// a ledger that has been replaced since (another profile) is still reported, but does not count
// in the run of the ledger in place now.
function saveFailed(err, unsavedKey, ledgerNo) {
  warn('save failed', err);
  setLocal(unsavedKey, '1');
  if (ledgerNo !== installed || !failing) {
    if (ledgerNo === installed) failing = true;
    ui.flash(L(`Uložení selhalo: ${errText(err)}`, `Save failed: ${errText(err)}`));
  }
}

// Writes the ledger: mirror first, then the host (the rows changed since the last save, or the
// whole text; see patch.js). Not awaited by its callers; resolves to true when the host
// confirmed the save. Everything that names the profile (command argument,
// local-storage keys, the daily backup) is taken together with the rows at the start, so a save
// still under way when the active profile changes finishes for the profile whose rows it holds.
// While the window and a changed file are being brought together, only the mirror is written;
// that ends with one save of the whole ledger.
export async function saveData() {
  if (awaitingLedger) return false;
  if (!isResolving()) return writeLedger();
  touch();
  mirrorRows(mirrorKeys(), state.ledger.slice());
  const unsavedKey = lsKey(LS_UNSAVED);
  lastSave.set(unsavedKey, ++saves);
  setLocal(unsavedKey, '1');
  deferSave();
  return false;
}

// A save of an edit costs the edit: the rows are compared with the last save's by identity, and
// only a changed run is written as text, into the mirror's log and to the host. The ledger is
// written whole as text only where it must be: a save that cannot be a patch, and, when asked
// for, the fingerprint of this save's text (a report of a change on disk; never on this path).
async function writeLedger() {
  if (awaitingLedger) return false;
  touch();
  const rows = state.ledger.slice();
  let text = null;
  const whole = () => (text ??= csvOfLines(rows.map(rowLine)));
  const keys = mirrorKeys();
  const unsavedKey = lsKey(LS_UNSAVED);
  const backup = { ...backupSource(), content: whole };
  const ledgerNo = installed;
  const profile = state.activeProfile;
  const saveNo = ++saves;
  lastSave.set(unsavedKey, saveNo);
  if (!hasBridge()) {
    mirrorWhole(keys, whole(), rows);
    downloadFallback(whole());
    return false;
  }
  // Until the host confirms, the file may not hold this text: a window closed meanwhile must find
  // the mirror preferred at the next start.
  setLocal(unsavedKey, '1');
  const patch = patchFor(profile, rows);
  if (patch) mirrorRows(keys, rows);
  else mirrorWhole(keys, whole(), rows);
  if (hasKeep('data')) {
    const refused = await ensureKept('data');
    if (refused !== null) { saveFailed(refused, unsavedKey, ledgerNo); return false; }
  }
  // The host writes only over the text this page last saw in the file. The host knows this text
  // by the page's id for it until it answers a patch with its fingerprint; the page works the
  // fingerprint out itself only when a report of a change on disk asks for it.
  const id = newTextId();
  let answered = null;
  let worked = null;
  const hash = () => answered ?? (worked ??= contentHash(whole()));
  hash.wire = () => answered ?? id;
  const args = { ...profArg(), id };
  const expect = expectationFor(hash, profile);
  if (expect !== null) args.expect = expect;
  sentRows(profile, rows, hash.wire);
  try {
    if (patch) {
      answered = await sendPatch(patch, args, whole, profile, () => sentRows(profile, rows, hash.wire));
    } else await invoke('save_data', { ...args, content: whole() });
  } catch (e) {
    forgetSent(profile);
    // Only the ledger in place may be brought together with its file; one that a profile change
    // is replacing keeps its rows in its mirror, marked unsaved, for its next load.
    if (isChangedOnDisk(e) && ledgerNo === installed && !awaitingLedger) {
      setLocal(unsavedKey, '1');
      checkFile();
      return false;
    }
    saveNotWritten(profile);
    saveFailed(e, unsavedKey, ledgerNo);
    return false;
  }
  if (ledgerNo === installed) {
    failing = false;
    // The host writes only over a file it has read: the file is readable again.
    if (setUnread('data', null)) ui.renderAll();
  }
  fileHolds(whole, hash, profile);
  // A later save may still be on its way, or a change still waiting for its frame: only the last
  // save of the profile clears the mark.
  if (lastSave.get(unsavedKey) === saveNo && !(pending && pending.unsavedKey === unsavedKey)) removeLocal(unsavedKey);
  maybeDailyBackup(backup);
  return true;
}

// The changed rows to the host; a patch it refuses (or cannot take) goes again as the whole
// text (`resend` notes that text as the one sent). Resolves to the fingerprint the host answered
// for a patch, null after a whole text; a change on disk or a failed write rejects as the whole
// save would.
async function sendPatch(patch, args, whole, profile, resend) {
  try {
    return await invoke('patch_data', { ...args, ...patch });
  } catch (e) {
    if (isChangedOnDisk(e)) throw e;
    if (!errText(e).startsWith(PATCH_REFUSED)) warn('patch_data', e);
    forgetSent(profile, errText(e));
    resend();
  }
  await invoke('save_data', { ...args, content: whole() });
  return null;
}

// The end of every ledger change: render, then save. The frame that shows the change comes first;
// the mirror and the file are written right after it, so the serialisation and the host's write
// never delay what the user sees. The unsaved mark is set before the render, so a page that ends
// in between is read back from its mirror, never from a file the change did not reach. Changes
// within one frame share one save of the latest rows. Resolves like saveData. With `whole`, the
// save sends the whole text rather than the rows changed: an import or the deletion of everything
// replaces the ledger, and its save starts the host's text afresh.
export function persist({ whole = false } = {}) {
  if (whole) forgetSent(state.activeProfile);
  const saved = saveSoon();
  if (saved === null) return Promise.resolve(false);
  ui.renderAll();
  return saved;
}

// The save half of persist, for a change whose caller redraws only what it changed (a row of the
// Month list saved in place redraws the sidebar): the unsaved mark now, the save after the frame.
// Null while no ledger is in place (nothing is saved then), else resolves like saveData.
export function saveSoon() {
  if (awaitingLedger) return null;
  touch();
  setLocal(lsKey(LS_UNSAVED), '1');
  let saved = pending && pending.promise;
  if (!saved) {
    let start;
    saved = new Promise((resolve) => { start = resolve; });
    const job = {
      promise: saved,
      unsavedKey: lsKey(LS_UNSAVED),
      run() {
        if (pending !== job) return;
        pending = null;
        start(saveData());
      },
    };
    pending = job;
    env.afterFrame(job.run);
  }
  return saved;
}

setSyncHooks({ save: writeLedger, ready: () => !awaitingLedger, ledgerNo: () => installed });
