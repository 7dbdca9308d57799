// Reading and saving the active profile's configuration: through the host when there is a
// bridge, with a copy in local storage that stands in when the host cannot answer.

import { state, touch } from '../state.js';
import { writeConfig, parseObject, profArg, lsKey } from '../documents.js';
import { configBeyondLimits, configFromText } from './config-guard.js';
import { env, ui, hasBridge, invoke, warn, getLocal, setLocal } from './env.js';
import { forgetKeep, hasKeep, startKeep, ensureKept, keptNote, addNote } from './backups.js';
import { LS_CONFIG } from './keys.js';
import { ledgerReady } from './ledger.js';
import { setSyncHooks } from './sync.js';
import { askReadFailure, setUnread } from './unread.js';

export async function loadConfig() {
  const localKey = lsKey(LS_CONFIG);
  let text = '';
  forgetKeep('config');
  if (hasBridge()) {
    try {
      const args = profArg();
      text = (await invoke('load_config', args)) ?? '';
      // An empty answer may stand for a file the host could not read.
      setUnread('config', text === '' ? await askReadFailure('config', args) : null);
      if (text.trim() !== '' && (configBeyondLimits(text) || !parseObject(text))) {
        const k = startKeep('config', text);
        if (await k.promise) addNote(keptNote('config', k.path));
      }
    } catch (e) {
      warn('load_config', e);
      text = getLocal(localKey) ?? '';
    }
  } else {
    text = getLocal(localKey) ?? '';
  }
  state.config = configFromText(text);
  state.currency = state.config.currency;
  state.lang = state.config.lang;
  ui.applyLang();
  touch();
  return state.config;
}

// Refused while a profile change (or start-up) is under way: until the new profile is in place
// the configuration in memory and the profile the keys name may belong to different profiles.
export async function saveConfig() {
  if (!ledgerReady()) return;
  const text = writeConfig(state.config, env.now());
  touch();
  setLocal(lsKey(LS_CONFIG), text);
  if (!hasBridge()) return;
  const args = { content: text, ...profArg() };
  if (hasKeep('config')) {
    const refused = await ensureKept('config');
    if (refused !== null) { warn('save_config', refused); return; }
  }
  try {
    await invoke('save_config', args);
    // The host writes only over a file it has read: the file is readable again.
    if (setUnread('config', null)) ui.renderAll();
  } catch (e) {
    warn('save_config', e);
  }
}

setSyncHooks({ loadConfig });
