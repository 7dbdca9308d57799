// The undo stack: snapshots of the ledger taken before each change, at most UNDO_LIMIT deep.
//
// A change never alters a row object in place: it puts a new object (or none) at the row's place in
// the ledger array. A snapshot is therefore a copy of the array alone, sharing every row with the
// ledger and with the other snapshots, instead of 50 serialised copies of every row.

import { state } from '../state.js';
import { L } from '../i18n.js';
import { ui, onEnvReset } from './env.js';
import { persist, ledgerReady } from './ledger.js';
import { setSyncHooks } from './sync.js';

export const UNDO_LIMIT = 50;

let undoStack = [];

onEnvReset(() => { undoStack = []; });

// The first step of every ledger change; false (and nothing recorded) when no change may be made
// yet, and the caller then changes nothing.
export function pushUndo() {
  if (!ledgerReady()) return false;
  undoStack.push(state.ledger.slice());
  if (undoStack.length > UNDO_LIMIT) undoStack.shift();
  return true;
}

export function undo() {
  if (!ledgerReady()) return false;
  if (!undoStack.length) {
    ui.flash(L('Není co vrátit.', 'Nothing to undo.'));
    return false;
  }
  state.ledger = undoStack.pop();
  persist();
  ui.flash(L('Vráceno.', 'Undone.'));
  return true;
}

export function resetUndo() {
  undoStack = [];
}

export const undoDepth = () => undoStack.length;

// A merge of an outside change is one undo step, like any other change; a reload ends the history.
setSyncHooks({ pushUndo, dropUndo: resetUndo });
