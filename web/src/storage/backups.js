// Backups of the ledger (the daily one and those made on demand) and the copies kept of documents
// the page could not read, written before a save would overwrite them.

import { state } from '../state.js';
import { serializeCSV } from '../csv.js';
import { todayISO, stamp } from '../dates.js';
import { MAIN_PROFILE, lsKey } from '../documents.js';
import { L } from '../i18n.js';
import { contentHash } from '../sync/hash.js';
import { env, ui, hasBridge, invoke, warn, getLocal, setLocal, onEnvReset } from './env.js';
import { LS_LAST_BACKUP } from './keys.js';

let keeps = { data: null, config: null }; // copies of unreadable documents, pending or failed
let notes = [];                           // texts to add to the next load's flash
let dailyRunning = new Set();             // profile keys whose daily backup is under way
let backupNames = new Set();              // backup file names this page has written

onEnvReset(() => {
  keeps = { data: null, config: null };
  notes = [];
  dailyRunning = new Set();
  backupNames = new Set();
});

// What the active profile adds to the names of backup files: nothing for the main profile.
export function profilePrefix() {
  return state.activeProfile === MAIN_PROFILE ? '' : `${state.activeProfile}-`;
}

// Named by the content, so an unedited bad file met at every start is kept once: the host answers
// a name it already holds with the same text without writing it again.
function keptName(kind, text) {
  const p = profilePrefix();
  const h = contentHash(text);
  return kind === 'data' ? `cashlark-${p}kept-${h}.csv.txt` : `cashlark-config-${p}kept-${h}.json.txt`;
}

// A document of this kind was (re)loaded: no copy of the previous one is owed any more.
export function forgetKeep(kind) {
  keeps[kind] = null;
}

export const hasKeep = (kind) => keeps[kind] !== null;

// The name ends in ".txt", so the backup retention (which counts "cashlark-*.csv") never deletes it.
export function startKeep(kind, text) {
  const k = { text, name: keptName(kind, text), path: null, promise: null };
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

export function keptNote(kind, path) {
  return kind === 'data'
    ? L(`Původní soubor je uložen jako ${path}.`, `The original file was kept as ${path}.`)
    : L(`Nečitelné nastavení je uloženo jako ${path}.`, `The unreadable settings file was kept as ${path}.`);
}

// Before a save of this kind: the pending copy has been written, or one more attempt succeeds.
// Gives null when the document may be overwritten, else the reason it may not.
export async function ensureKept(kind) {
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

// A text for the flash of the next ledger load.
export function addNote(text) {
  notes.push(text);
}

export function takeNotes() {
  const taken = notes;
  notes = [];
  return taken;
}

// The ledger a backup is made of and the profile it belongs to, taken together at one moment:
// a backup that finishes after the active profile changed still names the profile whose rows it
// holds. `content` gives the CSV text and is called only when a backup is written.
export function backupSource() {
  const rows = state.ledger;
  return {
    lastBackupKey: lsKey(LS_LAST_BACKUP),
    prefix: profilePrefix(),
    empty: rows.length === 0,
    content: () => serializeCSV(rows),
  };
}

// Saves confirmed in quick succession each start one of these before the first backup has
// answered; the one under way counts, so the day still gets a single backup.
export async function maybeDailyBackup(source = backupSource()) {
  const key = source.lastBackupKey;
  if (dailyRunning.has(key)) return;
  dailyRunning.add(key);
  try {
    const today = todayISO(env.now());
    if (getLocal(key) === today) return;
    const path = await writeBackup(source);
    if (path) setLocal(key, today);
  } catch (e) {
    warn('daily backup', e);
  } finally {
    dailyRunning.delete(key);
  }
}

// One backup of the ledger as it is now; resolves to the written path, or null when nothing was
// written (empty ledger, no bridge, failure).
export function backupNow() {
  return writeBackup(backupSource());
}

// The same for an operation that promised the user a backup: resolves to the path, or null when
// there is nothing to back up (empty ledger, no bridge); rejects with the host's message when the
// backup failed, so the operation can stop instead of going on without one.
export function backupOrFail() {
  return writeBackupOrFail(backupSource());
}

async function writeBackup(source) {
  try {
    return await writeBackupOrFail(source);
  } catch (e) {
    warn('backup', e);
    return null;
  }
}

async function writeBackupOrFail(source) {
  if (source.empty) return null;
  if (!hasBridge()) return null;
  const content = source.content();
  return (await invoke('backup_data', { name: freshBackupName(source.prefix), content })) || null;
}

// Backup names count seconds, and the host replaces a file of the same name: an operation's
// backup followed within the second by the day's first backup (of the changed ledger) would lose
// the rows the operation replaced. A name this page has used already moves on by a second.
function freshBackupName(prefix) {
  let t = env.now().getTime();
  let name;
  do {
    name = `cashlark-${prefix}${stamp(new Date(t))}.csv`;
    t += 1000;
  } while (backupNames.has(name));
  backupNames.add(name);
  return name;
}
