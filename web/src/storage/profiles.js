// The profile list (one document for all profiles) and which profile is active.

import { state } from '../state.js';
import { initialProfiles, readProfiles, writeProfiles } from '../documents.js';
import { hasBridge, invoke, warn } from './env.js';
import { resetUndo } from './undo.js';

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
