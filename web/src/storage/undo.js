// The undo stack: snapshots of the ledger taken before each change, at most UNDO_LIMIT deep.

import { state } from '../state.js';
import { L } from '../i18n.js';
import { ui, onEnvReset } from './env.js';
import { persist } from './ledger.js';

export const UNDO_LIMIT = 50;

let undoStack = [];

onEnvReset(() => { undoStack = []; });

export function pushUndo() {
  undoStack.push(JSON.stringify(state.ledger));
  if (undoStack.length > UNDO_LIMIT) undoStack.shift();
}

export function undo() {
  if (!undoStack.length) {
    ui.flash(L('Není co vrátit.', 'Nothing to undo.'));
    return false;
  }
  state.ledger = JSON.parse(undoStack.pop());
  persist();
  ui.flash(L('Vráceno.', 'Undone.'));
  return true;
}

export function resetUndo() {
  undoStack = [];
}

export const undoDepth = () => undoStack.length;
