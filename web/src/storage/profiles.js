// The profile list (one document for all profiles), which profile is active, and the changes of
// the list: switching, adding, renaming and removing a profile.
//
// A change of the active profile is one step for the data: from its start until the new profile's
// ledger is in place no ledger change, undo or save is accepted (awaitLedger), and the undo stack
// is emptied, so nothing of one profile can end up in another profile's documents or local copies.

import { state } from '../state.js';
import { MAIN_PROFILE, initialProfiles, readProfiles, writeProfiles, slugifyProfile } from '../documents.js';
import { hasBridge, invoke, warn, onEnvReset } from './env.js';
import { resetUndo } from './undo.js';
import { loadConfig } from './config.js';
import { loadData, awaitLedger, ledgerReady } from './ledger.js';
import { setSyncHooks } from './sync.js';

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

const findProfile = (id) => state.profilesMeta.profiles.find((p) => p.id === id);

let changing = false; // a change of the list is under way; a second one is refused meanwhile

onEnvReset(() => { changing = false; });

// Writes the list with `id` active, then loads that profile's configuration and ledger. Also used
// to reload the active profile after another one was removed from the list.
async function activate(id) {
  awaitLedger();
  setActiveProfile(id);
  await saveProfilesMeta();
  await loadConfig();
  await loadData();
}

// Runs one change of the list; false when another is still under way or the change does not apply.
async function change(fn) {
  if (changing || !ledgerReady()) return false;
  changing = true;
  try {
    return await fn();
  } finally {
    changing = false;
  }
}

// Switches to a listed profile other than the active one; true when it did.
export function switchToProfile(id) {
  return change(async () => {
    if (id === state.activeProfile || !findProfile(id)) return false;
    await activate(id);
    return true;
  });
}

// The longest profile name, in characters. The identifier made from a name goes into the names of
// the profile's files, backups and copies, and a file name has at most 255 bytes; a name this long
// leaves every one of them room to spare.
export const PROFILE_NAME_MAX = 100;

export const profileNameTooLong = (name) => [...String(name ?? '').trim()].length > PROFILE_NAME_MAX;

// Adds a profile named `name`, makes it active and loads its documents (normally none: the
// defaults and an empty ledger). Gives the new identifier, or null when nothing was added (also
// for a name longer than PROFILE_NAME_MAX).
export function createProfile(name) {
  const display = String(name ?? '').trim();
  if (!display || profileNameTooLong(display)) return Promise.resolve(null);
  return change(async () => {
    const id = slugifyProfile(display, state.profilesMeta.profiles);
    state.profilesMeta.profiles.push({ id, name: display });
    await activate(id);
    return id;
  }).then((r) => r || null);
}

// Gives a profile another display name; its identifier, and with it every file name, stays.
export function setProfileName(id, name) {
  const display = String(name ?? '').trim();
  return change(async () => {
    const p = findProfile(id);
    if (!p || !display || profileNameTooLong(display)) return false;
    p.name = display;
    await saveProfilesMeta();
    return true;
  });
}

// Takes a profile off the list; its files stay on disk. The main profile cannot be removed. When
// the active profile goes, the main one takes its place; otherwise the active one is reloaded.
export function removeProfile(id) {
  return change(async () => {
    if (id === MAIN_PROFILE || !findProfile(id)) return false;
    const wasActive = id === state.activeProfile;
    state.profilesMeta.profiles = state.profilesMeta.profiles.filter((p) => p.id !== id);
    await activate(wasActive ? MAIN_PROFILE : state.activeProfile);
    return true;
  });
}

// The list changed on disk (another machine added or renamed a profile): take its entries, keep
// this window's active profile (listed again if the other side removed it: its files are still
// there). False when nothing changed or a change of the list is under way here.
export async function reloadProfilesList() {
  if (changing || !hasBridge() || !state.profilesSupported) return false;
  let meta;
  try {
    meta = readProfiles((await invoke('load_profiles')) ?? '');
  } catch (e) {
    warn('load_profiles', e);
    return false;
  }
  if (changing) return false;
  const profiles = meta.profiles.slice();
  const active = state.activeProfile;
  if (!profiles.some((p) => p.id === active)) {
    const mine = findProfile(active);
    if (mine) profiles.push(mine);
  }
  const same = (x, y) => x.length === y.length && x.every((p, i) => p.id === y[i].id && p.name === y[i].name);
  if (same(profiles, state.profilesMeta.profiles)) return false;
  state.profilesMeta = { ...state.profilesMeta, profiles, active };
  return true;
}

setSyncHooks({ reloadProfiles: reloadProfilesList });
