// Keeping the window and the ledger file in step when the file changes on disk while the program
// runs: a synchronisation client brings another machine's edits, or the user edits the file in a
// spreadsheet.
//
// Every save names the text it expects to replace (its fingerprint); the host writes only over
// exactly that text. The page remembers the text it last read from or confirmed to the file (the
// base both sides started from). When a save is refused, or the host reports that the file
// changed, the page reads the file again and
//   - ignores it when it is a text the page wrote itself;
//   - loads it when the window has no change of its own;
//   - otherwise merges the window's rows into the file's rows against the base (one undo step),
//     keeps the window's version of rows changed on both sides in a copy, and saves the result.
// A reload is no undo step (the history ends there); a merge is one.
// While that runs, saves only update the mirror; one save of the whole ledger follows at the end.

import { state, touch } from '../state.js';
import { parseCSV, serializeCSV } from '../csv.js';
import { stamp } from '../dates.js';
import { MAIN_PROFILE, profArg, lsKey, normaliseConfig } from '../documents.js';
import { L } from '../i18n.js';
import { env, ui, invoke, warn, errText, onEnvReset, getLocal, setLocal } from './env.js';
import { LS_CONFLICTS_OFFERED } from './keys.js';
import { profilePrefix, takeNotes } from './backups.js';
import { configBeyondLimits, configFromText } from './config-guard.js';
import { mergeLedgers, rowKey, shareRows } from '../sync/merge.js';
import { contentHash } from '../sync/hash.js';
import { endsMidRow } from '../sync/complete.js';

// The host's answer to a save whose file no longer holds the expected text.
export const CHANGED_ON_DISK = 'the file changed on disk';

// How many of the page's own recent texts are recognised when the file reports a change.
const OWN_TEXTS = 8;

// A fingerprint below is its hex text, or a function giving it (see laterHash); such a function
// may carry `wire()`, what the host knows that text by without the fingerprint being worked out.
// What the page knows of each profile's ledger file, by profile: a save still under way when the
// active profile changes is answered for the file it was sent to, and the other profile's file
// starts from what its own load and saves told.
//   confirmed   { text, hash } the file holds as far as the page knows (text: or a function
//               giving it, so a save of a few rows never writes the ledger as text)
//   expectNext  fingerprint for the next save: the text of the last save sent
//   own         fingerprints of the texts the page sent recently
//   keptUnsettled  the window's text last kept in a copy because the file would not settle
let files = new Map();
let running = null;    // the promise of a reload or merge under way
let again = false;     // another check was asked for while one was running
let deferred = false;  // a save was asked for while one was running
let early = new Map(); // reports that came before the ledger was read, by name
let knownPath = null;  // { profile, path } of the ledger, once the host has reported it
let hooks = {
  save: async () => false,
  pushUndo() {},
  dropUndo() {},
  ready: () => true,
  ledgerNo: () => 0,
  loadConfig: async () => {},
  reloadProfiles: async () => false,
};

onEnvReset(() => {
  files = new Map();
  running = null;
  again = false;
  deferred = false;
  early = new Map();
  knownPath = null;
  copyQueue = [];
  copyRun = null;
});

// The ledger module's save and readiness, the undo module's pushUndo and the configuration's
// loader (they import this module, not the other way round).
export function setSyncHooks(h) {
  hooks = { ...hooks, ...h };
}

const hexOf = (hash) => (typeof hash === 'function' ? hash() : hash);

function fileOf(profile = state.activeProfile) {
  let f = files.get(profile);
  if (!f) {
    f = { confirmed: null, expectNext: null, own: [], keptUnsettled: null };
    files.set(profile, f);
  }
  return f;
}

const confirmedHash = (f) => (f.confirmed ? hexOf(f.confirmed.hash) : null);

function confirmedText(f) {
  if (typeof f.confirmed.text === 'function') f.confirmed.text = f.confirmed.text();
  return f.confirmed.text;
}

// Whether a fingerprint is one of the page's own recent texts. Its own entry is found without
// working anything out.
function isOwn(f, hash) {
  if (f.own.includes(hash)) return true;
  const hex = hexOf(hash);
  return f.own.some((h) => hexOf(h) === hex);
}

// The file was read (start-up, profile switch) or a save of this text was confirmed.
export function fileHolds(text, hash = contentHash(typeof text === 'function' ? text() : text),
  profile = state.activeProfile) {
  const f = fileOf(profile);
  f.confirmed = { text, hash };
  if (f.expectNext === null || !isOwn(f, hash)) f.expectNext = hash;
}

// Forget the file: the next save writes without a condition (no bridge, or a new profile).
export function forgetFile(profile = state.activeProfile) {
  const f = fileOf(profile);
  f.confirmed = null;
  f.expectNext = null;
}

// The fingerprint to send with a save of the text whose fingerprint is `hash`; the save after it
// will expect this text.
export function expectationFor(hash, profile = state.activeProfile) {
  const f = fileOf(profile);
  const expect = f.expectNext;
  f.expectNext = hash;
  f.own.push(hash);
  if (f.own.length > OWN_TEXTS) f.own.shift();
  if (expect === null) return null;
  return typeof expect === 'function' && expect.wire ? expect.wire() : hexOf(expect);
}

// A save failed for another reason: the file still holds what it held before.
export function saveNotWritten(profile = state.activeProfile) {
  const f = fileOf(profile);
  f.expectNext = f.confirmed ? f.confirmed.hash : null;
}

export const isChangedOnDisk = (err) => errText(err).startsWith(CHANGED_ON_DISK);
export const isResolving = () => running !== null;

// A save asked for while a check runs: the check ends with a save of the whole ledger.
export function deferSave() {
  deferred = true;
}

// A save was refused, or the host saw the file change: read it and bring both sides together.
// Resolves when done; calls made meanwhile run once more afterwards.
export function checkFile(path = null) {
  if (path) knownPath = { profile: state.activeProfile, path };
  if (running) {
    again = true;
    return running;
  }
  running = (async () => {
    try {
      do {
        again = false;
        await resolveOnce();
      } while (again);
    } finally {
      running = null;
    }
    if (deferred) {
      deferred = false;
      await hooks.save();
    }
  })();
  return running;
}

// The active profile's document as the host reads it now; null when it cannot be asked.
async function readDocument(command) {
  try {
    return (await invoke(command, profArg())) ?? '';
  } catch (e) {
    warn(command, e);
    return null;
  }
}

// True while the ledger that was in place when `ledgerNo` was taken still is, and may change.
const stillInPlace = (ledgerNo) => hooks.ready() && hooks.ledgerNo() === ledgerNo;

// How long the ledger file must stay unchanged (size, times and inode) before a text read from it
// counts as finished, how often it is looked at meanwhile, and how long the page waits at most.
export const SETTLE_QUIET_MS = 2000;
const SETTLE_STEP_MS = 250;
export const SETTLE_LIMIT_MS = 30000;

const sleep = (ms) => new Promise((resolve) => env.setTimeout(resolve, ms));
const clock = () => env.now().getTime();

// The host's description of the ledger file; undefined when the host cannot give one.
async function ledgerMark() {
  try {
    return await invoke('ledger_state', profArg());
  } catch {
    return undefined;
  }
}

// The ledger's text once no program is writing it: read when the file has not changed for
// SETTLE_QUIET_MS and still unchanged after the read, and not ending in the middle of a row.
// { text, settled } — settled false when that did not happen within SETTLE_LIMIT_MS (the text is
// then the last one read); null when the ledger in place was replaced meanwhile or the file
// cannot be read.
async function settledText(ledgerNo) {
  const start = clock();
  let mark = await ledgerMark();
  if (mark === undefined) {
    // A host that cannot tell: the text as it reads now.
    const text = await readDocument('load_data');
    return text === null ? null : { text, settled: true };
  }
  let since = clock();
  let text = null;
  for (;;) {
    if (clock() - since >= SETTLE_QUIET_MS) {
      text = await readDocument('load_data');
      if (text === null) return null;
      const after = await ledgerMark();
      if (after === mark && !endsMidRow(text)) return { text, settled: true };
      // Changed during the read, or cut short and still waiting for its writer: look again after
      // another quiet time.
      mark = after;
      since = clock();
    }
    if (clock() - start >= SETTLE_LIMIT_MS) {
      if (text === null) text = await readDocument('load_data');
      return text === null ? null : { text, settled: false };
    }
    await sleep(SETTLE_STEP_MS);
    if (!stillInPlace(ledgerNo)) return null;
    const now = await ledgerMark();
    if (now !== mark) {
      mark = now;
      since = clock();
    }
  }
}

async function resolveOnce() {
  // A profile change (or a reload) replaces the ledger: what was read for the old one is dropped.
  const ledgerNo = hooks.ledgerNo();
  if (!stillInPlace(ledgerNo)) return;
  let text = await readDocument('load_data');
  if (text === null || !stillInPlace(ledgerNo)) return;
  const f = fileOf();
  let hash = contentHash(text);
  // A text the page knows (its own, or the one it last read) needs no waiting: it is no other
  // program's work in progress.
  const known = () => (f.confirmed && hash === confirmedHash(f)) || isOwn(f, hash);
  if (!known()) {
    // Another program's text: it may still be writing it in place. Only a finished file is a
    // base for loading or merging; a half-written one would read as rows deleted.
    const got = await settledText(ledgerNo);
    if (got === null || !stillInPlace(ledgerNo)) return;
    if (!got.settled) {
      await keepWhileUnsettled(f);
      return;
    }
    text = got.text;
    hash = contentHash(text);
  }
  if (f.confirmed && hash === confirmedHash(f)) {
    // Nothing new on disk; a refused save only needs sending again.
    if (serializeCSV(state.ledger) !== text) await resave(f, hash);
    return;
  }
  if (isOwn(f, hash)) {
    // One of the page's own saves, seen late.
    fileHolds(text, hash);
    return;
  }

  const theirs = parseCSV(text);
  if (text.trim() === '' || (!theirs.length && theirs.skipped === 0)) {
    if (!state.ledger.length) { fileHolds(text, hash); return; }
    // A file the host cannot read (a folder in its place, no permission) also reads as empty; its
    // saves fail and say so. Only a file that is really gone or empty is announced here.
    if (!(await goneOrEmpty())) return;
    // Deleted or emptied outside: the window still has every row; the next save writes them
    // again (the host writes a missing file whatever it expected).
    f.expectNext = hash;
    ui.flash(L('Soubor s daty zmizel z disku — při příští změně se zapíše znovu z okna.',
      'The data file disappeared from disk — the next change writes it again from the window.'));
    return;
  }
  if (theirs.skipped > 0 || !['datum', 'typ', 'castka'].every((c) => theirs.header.includes(c))) {
    // Not a ledger this page can read whole; leave the file alone until a save must go through.
    warn('outside change', 'unreadable ledger on disk');
    return;
  }

  const mineText = serializeCSV(state.ledger);
  const unchangedHere = f.confirmed !== null && mineText === confirmedText(f);
  if (unchangedHere) {
    // Not a step to undo into: every earlier snapshot lacks the file's change, and undoing to one
    // would save over it. The history ends here, and the old ledger's rows are not kept alive.
    hooks.dropUndo();
    state.ledger = shareRows(theirs, state.ledger);
    fileHolds(text, hash);
    touch();
    ui.renderAll();
    ui.flash(L('Soubor se změnil na disku — načteno znovu.', 'The file changed on disk — reloaded.'));
    return;
  }

  // The merge is one undo step back to the window's rows; the merged ledger shares every row it
  // has in common with them, so the step costs the new rows only.
  hooks.pushUndo();
  const base = f.confirmed ? parseCSV(confirmedText(f)) : commonRows(state.ledger, theirs);
  const merged = mergeLedgers(Array.from(base), state.ledger, Array.from(theirs));
  let copyPath = null;
  let rows = shareRows(merged.rows, state.ledger);
  if (merged.conflicts.length) {
    copyPath = await keepWindowVersion(merged.conflicts);
    // Without the copy the window's version must stay somewhere: in the ledger, beside the file's.
    if (copyPath === null) rows = rows.concat(merged.conflicts);
  }
  if (!stillInPlace(ledgerNo)) return;
  state.ledger = rows;
  fileHolds(text, hash);
  touch();
  ui.renderAll();
  await resave(f, hash);
  let msg = L(`Soubor se změnil na disku — sloučeno se změnami v okně (${merged.taken}).`,
    `The file changed on disk — merged with the changes in the window (${merged.taken}).`);
  if (merged.conflicts.length) {
    const n = merged.conflicts.length;
    msg += copyPath
      ? L(` ${n} řádků změněných na obou stranách: verze z okna je v ${copyPath}.`,
        ` ${n} rows changed on both sides: the window's version is in ${copyPath}.`)
      : L(` ${n} řádků změněných na obou stranách je v datech dvakrát.`,
        ` ${n} rows changed on both sides are in the data twice.`);
  }
  ui.flash(msg);
}

async function goneOrEmpty() {
  if (!knownPath || knownPath.profile !== state.activeProfile) return true;
  try {
    return (await invoke('read_file_at', { path: knownPath.path })).trim() === '';
  } catch (e) {
    return /\(os error 2\)$/.test(errText(e));
  }
}

async function resave(f, fileHash) {
  f.expectNext = fileHash;
  await hooks.save();
}

// The file kept changing, or stayed cut short, for longer than the page waits: nothing is merged
// and the file is left to its writer. The window's rows, when it has changes the file may lack,
// are kept whole in a copy (once per distinct text), so that neither side's rows are lost; the
// next report of the file, or the next save, tries again.
async function keepWhileUnsettled(f) {
  const mine = serializeCSV(state.ledger);
  if (f.confirmed && mine === confirmedText(f)) return;
  let path = null;
  if (f.keptUnsettled !== mine) {
    path = await keepWindowVersion(state.ledger);
    if (path !== null) f.keptUnsettled = mine;
  }
  ui.flash(path
    ? L(`Soubor s daty se stále mění (zapisuje do něj jiný program) — nic se neslučuje; data z okna jsou v ${path}.`,
      `The data file keeps changing (another program is writing it) — nothing is merged; the window's data is in ${path}.`)
    : L('Soubor s daty se stále mění (zapisuje do něj jiný program) — nic se neslučuje, zkusí se to znovu.',
      'The data file keeps changing (another program is writing it) — nothing is merged, it will be tried again.'));
}

// The window's versions of rows both sides changed, as a CSV copy beside the backups; its ".txt"
// ending keeps it out of the backup retention. Resolves to its path, or null when not written.
async function keepWindowVersion(rows) {
  const name = `cashlark-${profilePrefix()}conflict-${stamp(env.now())}.csv.txt`;
  try {
    return (await invoke('backup_data', { name, content: serializeCSV(rows) })) || name;
  } catch (e) {
    warn('conflict copy', e);
    return null;
  }
}

// The rows of `a` that `b` holds too (`shared`), and the others (`only`), in the order of `a`;
// each copy of a row counts once per side.
function splitRows(a, b) {
  const counts = new Map();
  for (const r of b) {
    const k = rowKey(r);
    counts.set(k, (counts.get(k) || 0) + 1);
  }
  const shared = [];
  const only = [];
  for (const r of a) {
    const k = rowKey(r);
    const n = counts.get(k) || 0;
    if (n > 0) {
      counts.set(k, n - 1);
      shared.push(r);
    } else only.push(r);
  }
  return { shared, only };
}

// The base when the window's own base is unknown: what both hold, so nothing either side holds
// counts as deleted.
export const commonRows = (a, b) => splitRows(a, b).shared;

// The rows of `a` that `b` does not hold.
export const rowsNotIn = (a, b) => splitRows(a, b).only;

// ---------------------------------------------------------------------------------------------
// What the host reports of the data folder

// File names of the active profile's documents.
function ownNames() {
  const p = state.activeProfile === MAIN_PROFILE ? '' : `-${state.activeProfile}`;
  return { ledger: `cashlark${p}.csv`, config: `cashlark-config${p}.json` };
}

// A copy a synchronisation client made of the ledger when both machines changed it: its name
// begins with the ledger's name (without ".csv") and tells it is a conflict ("conflicted copy",
// "sync-conflict", "Konflikt", ...).
export function isConflictCopyOf(name, ledgerName) {
  const stem = ledgerName.replace(/\.csv$/, '');
  if (!name.startsWith(stem) || name === ledgerName) return false;
  const rest = name.slice(stem.length);
  // The ledger's name ends where a character that a profile key may hold cannot follow:
  // "cashlark-firma2…", "cashlark-ab…" and "cashlark-config…" belong to other documents, not to
  // "cashlark-firma.csv", "cashlark-a.csv" or "cashlark.csv".
  if (/^[A-Za-z0-9_-]/.test(rest)) return false;
  return /conflict|konflikt/i.test(rest) && /\.csv$/i.test(rest);
}

// The host tells of a document of the data folder that changed, appeared or went away:
// { name, path } of the file.
export async function onFileEvent(detail) {
  const name = detail && typeof detail.name === 'string' ? detail.name : '';
  if (!name) return;
  if (!hooks.ready()) {
    // Start-up (or a profile change) is reading the documents; what it reads is the newest, but a
    // copy left by a synchronisation client still needs offering afterwards.
    early.set(name, detail);
    return;
  }
  const names = ownNames();
  if (name === names.ledger) {
    await checkFile(typeof detail.path === 'string' ? detail.path : null);
  } else if (name === names.config) {
    await reloadConfigIfChanged();
  } else if (name === 'cashlark-profiles.json') {
    if (await hooks.reloadProfiles()) {
      ui.renderAll();
      ui.flash(L('Seznam profilů se změnil na disku — načteno znovu.', 'The profile list changed on disk — reloaded.'));
    }
  } else if (isConflictCopyOf(name, names.ledger)) {
    await queueConflictCopy(name);
  }
}

// After the ledger was read: the reports held back meanwhile.
export async function replayFileEvents() {
  const held = Array.from(early.values());
  early = new Map();
  const names = ownNames();
  // Started together, so that the copies among them are offered in one question.
  await Promise.all(held.filter((d) => d.name !== names.ledger && d.name !== names.config).map(onFileEvent));
}

async function reloadConfigIfChanged() {
  const text = await readDocument('load_config');
  if (text === null || text.trim() === '') return;
  const beyond = configBeyondLimits(text) !== null;
  if (!beyond) {
    const outside = configFromText(text);
    const same = (c) => JSON.stringify(normaliseConfig(c));
    if (state.config && same(outside) === same(state.config)) return;
  }
  await hooks.loadConfig();
  ui.renderAll();
  // A configuration beyond what the page reads was kept as a copy: say where.
  const notes = beyond ? takeNotes() : [];
  ui.flash([L('Nastavení se změnilo na disku — načteno znovu.', 'The settings changed on disk — reloaded.'), ...notes].join(' '));
}

// Copies reported and not yet offered; all that arrive together are offered in one question.
let copyQueue = [];
let copyRun = null;

function queueConflictCopy(name) {
  if (!copyQueue.includes(name)) copyQueue.push(name);
  if (!copyRun) {
    copyRun = (async () => {
      // The host reports the copies it found in one go: let the rest of them arrive first.
      await null;
      try {
        while (copyQueue.length) {
          const names = copyQueue;
          copyQueue = [];
          await offerConflictCopies(names);
        }
      } finally {
        copyRun = null;
      }
    })();
  }
  return copyRun;
}

// The copies already offered (accepted or declined), per profile, as "name" + "\n" + the
// fingerprint of the content then offered: the same copy is never asked about again, a copy whose
// content changed since is. Every answer is kept, however many.
function offeredCopies() {
  let list;
  try { list = JSON.parse(getLocal(lsKey(LS_CONFLICTS_OFFERED)) ?? '[]'); } catch { list = []; }
  return Array.isArray(list) ? list.filter((e) => typeof e === 'string') : [];
}

// Entries written before fingerprints were kept hold the name alone and match any content.
const wasOffered = (list, name, hash) => list.includes(`${name}\n${hash}`) || list.includes(name);

const NAMES_SHOWN = 10;

async function offerConflictCopies(names) {
  const ledgerNo = hooks.ledgerNo();
  const offered = offeredCopies();
  const fresh = [];
  for (const name of names) {
    let text;
    try {
      // Read by name from the data folder: the host reads only a regular file there, so a link
      // to a ledger elsewhere (another user's, another folder's) is never merged.
      text = await invoke('read_data_copy', { name });
    } catch (e) {
      warn('conflict copy', e);
      continue;
    }
    const hash = contentHash(text);
    if (!wasOffered(offered, name, hash)) fresh.push({ name, text, hash });
  }
  if (!fresh.length || !stillInPlace(ledgerNo)) return;
  for (const c of fresh) offered.push(`${c.name}\n${c.hash}`);
  setLocal(lsKey(LS_CONFLICTS_OFFERED), JSON.stringify(offered));

  const w = env.window;
  const one = fresh.length === 1 ? fresh[0].name : null;
  let question;
  if (one) {
    question = L(
      `Synchronizace vytvořila kopii dat „${one}". Sloučit ji s daty v okně? Nic se neztratí: řádky, které jsou jen v kopii, se přidají.`,
      `The synchronisation made a copy of the data, "${one}". Merge it into the data in the window? Nothing is lost: rows found only in the copy are added.`);
  } else {
    const n = fresh.length;
    const shown = fresh.slice(0, NAMES_SHOWN).map((c) => c.name).join(', ');
    const more = n > NAMES_SHOWN ? L(` a ${n - NAMES_SHOWN} dalších`, ` and ${n - NAMES_SHOWN} more`) : '';
    question = L(
      `Synchronizace vytvořila ${n} kopií dat: ${shown}${more}. Sloučit je s daty v okně? Nic se neztratí: řádky, které jsou jen v kopiích, se přidají.`,
      `The synchronisation made ${n} copies of the data: ${shown}${more}. Merge them into the data in the window? Nothing is lost: rows found only in the copies are added.`);
  }
  const ok = w && typeof w.confirm === 'function' && w.confirm(question);
  if (!ok || !stillInPlace(ledgerNo)) return;

  // Without a common history nothing can count as deleted: the rows only a copy holds are added,
  // each once however many copies hold it.
  let ledger = state.ledger;
  for (const c of fresh) {
    const copy = parseCSV(c.text);
    if (copy.length) ledger = ledger.concat(rowsNotIn(copy, ledger));
  }
  const added = ledger.length - state.ledger.length;
  if (!added) {
    ui.flash(one
      ? L(`Kopie ${one} nepřináší nic nového.`, `The copy ${one} holds nothing new.`)
      : L('Kopie nepřinášejí nic nového.', 'The copies hold nothing new.'));
    return;
  }
  if (hooks.pushUndo() === false) return;
  state.ledger = ledger;
  touch();
  ui.renderAll();
  await hooks.save();
  ui.flash(one
    ? L(`Sloučeno: ${added} řádků z kopie ${one}.`, `Merged: ${added} rows from the copy ${one}.`)
    : L(`Sloučeno: ${added} řádků z ${fresh.length} kopií.`, `Merged: ${added} rows from ${fresh.length} copies.`));
}

// The text the page holds as the file's content for a profile (the merge base), or null; for
// the benchmark's count of the ledger's copies.
export function heldBase(profile = state.activeProfile) {
  const f = files.get(profile);
  return f && f.confirmed ? f.confirmed.text : null;
}
