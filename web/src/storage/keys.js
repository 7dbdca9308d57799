// Local-storage base keys; lsKey (documents.js) makes them per profile.

export const LS_CSV = 'cashlark_csv';
// The changes saved since the mirror's text was written whole (see mirror.js).
export const LS_CHANGES = 'cashlark_changes';
export const LS_CONFIG = 'cashlark_config';
export const LS_LAST_BACKUP = 'cashlark_last_backup';
// Set while the mirror may hold changes that the ledger file does not (a save not yet confirmed
// or failed); cleared by a confirmed save of the mirror's text.
export const LS_UNSAVED = 'cashlark_unsaved';
// Names of the synchronisation clients' conflict copies already offered for merging.
export const LS_CONFLICTS_OFFERED = 'cashlark_conflicts_offered';
