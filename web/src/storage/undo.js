// The undo stack: snapshots of the ledger taken before each change, at most UNDO_LIMIT deep, and
// beside it the redo stack: the ledgers that undo took back, which a redo puts back in turn. Any
// new change empties the redo stack, since what it holds was built on a ledger that is gone.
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
let redoStack = [];

onEnvReset(() => { undoStack = []; redoStack = []; });

// The first step of every ledger change; false (and nothing recorded) when no change may be made
// yet, and the caller then changes nothing.
export function pushUndo() {
  if (!ledgerReady()) return false;
  redoStack = [];
  remember(undoStack, state.ledger.slice());
  return true;
}

function remember(stack, snapshot) {
  stack.push(snapshot);
  if (stack.length > UNDO_LIMIT) stack.shift();
}

// Takes the ledger off one stack, keeping the one in place on the other.
function step(from, to, nothing, done) {
  if (!ledgerReady()) return false;
  if (!from.length) {
    ui.flash(nothing);
    return false;
  }
  remember(to, state.ledger);
  state.ledger = from.pop();
  persist();
  ui.flash(done);
  return true;
}

export function undo() {
  return step(undoStack, redoStack, L('Není co vrátit.', 'Nothing to undo.'), L('Vráceno.', 'Undone.'));
}

// Puts back the ledger the last undo took back.
export function redo() {
  return step(redoStack, undoStack, L('Není co znovu provést.', 'Nothing to redo.'), L('Znovu provedeno.', 'Redone.'));
}

export function resetUndo() {
  undoStack = [];
  redoStack = [];
}

export const undoDepth = () => undoStack.length;
export const redoDepth = () => redoStack.length;

// A merge of an outside change is one undo step, like any other change; a reload ends the history.
setSyncHooks({ pushUndo, dropUndo: resetUndo });
