// The storage layer, one module per job under storage/: the environment and bridge (env.js),
// the configuration (config.js) and the ledger (ledger.js), backups and kept copies (backups.js),
// undo (undo.js), the profile list (profiles.js) and start-up (boot.js). Importers use this
// module; the parts stay free to move between files.

export { setEnv, setUi, hasBridge, invoke, warn, downloadFallback } from './storage/env.js';
export { LS_CSV, LS_CONFIG, LS_LAST_BACKUP, LS_UNSAVED } from './storage/keys.js';
export { loadConfig, saveConfig } from './storage/config.js';
export { loadData, saveData, persist, saveSoon, flushSaves } from './storage/ledger.js';
export { maybeDailyBackup, backupNow, backupOrFail } from './storage/backups.js';
export { UNDO_LIMIT, pushUndo, undo, redo, resetUndo, undoDepth, redoDepth } from './storage/undo.js';
export {
  loadProfilesMeta, saveProfilesMeta, setActiveProfile,
  switchToProfile, createProfile, setProfileName, removeProfile, PROFILE_NAME_MAX, profileNameTooLong,
} from './storage/profiles.js';
export { boot } from './storage/boot.js';
export { unreadDocument } from './storage/unread.js';
export { heldLedger } from './storage/held.js';
