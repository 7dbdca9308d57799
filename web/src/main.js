// Entry of the page script: runs once at the end of the document's body.

import { mark, markFirst } from './marks.js';
import { applyLang } from './i18n.js';
import { closeModal, enhanceSelects, flash, installKeyboard, installTypedTextRepair, modal, wireWindow } from './shell.js';
import { state } from './state.js';
import { renderAll, renderMain, emptyHero, changedInPlace } from './render.js';
import { setRedraw } from './redraw.js';
import { focusListSearch } from './views/find.js';
import { openDay } from './views/editor.js';
import { boot, setUi, undo, redo, flushSaves, heldLedger, undoDepth } from './storage.js';
import { openAdd, importCSV, openExport, deleteMonth, deleteAll, openAbout } from './actions.js';
import { setDesktop } from './views/desktop.js';
import { prepareFaces } from './fonts.js';

mark('script start');

// The Cancel and Close buttons of dialogs call closeModal from inline handlers.
window.closeModal = closeModal;

const TITLE_ACTIONS = {
  btnAdd: openAdd,
  btnUndo: undo,
  btnImport: importCSV,
  btnExport: openExport,
  btnDelMonth: deleteMonth,
  btnDelAll: deleteAll,
  btnAbout: openAbout,
};
for (const [id, action] of Object.entries(TITLE_ACTIONS)) {
  const b = document.getElementById(id);
  if (b) b.onclick = () => action();
}

installKeyboard(undo, { onRedo: redo, onNew: openAdd, onFind: focusListSearch });
installTypedTextRepair();
// A change is saved right after the frame that shows it; closing within that frame must not lose
// it, whether by the close button or by the page ending otherwise.
wireWindow(flushSaves);
window.addEventListener('pagehide', () => { flushSaves(); });

// When start-up fails before anything was drawn, the main area shows the welcome panel.
function renderWelcome() {
  const main = document.getElementById('main');
  if (main && !main.children.length) main.innerHTML = emptyHero();
}

// For the end-to-end tests only: under WebDriver automation (navigator.webdriver is true there and
// false in ordinary use) expose the dialog, option-list and flash functions, so the dialog rules
// can be exercised before any dialog of the page has a drop-down field, the day dialog (reachable
// by script while no calendar is drawn), a read-only copy of the loaded rows, so a test can check
// what a start-up actually read, and setDesktop, so a test can answer the native file dialogs
// (which wait for a person) with a path of its own; and what the page holds, for the benchmark's
// memory breakdown.
if (navigator.webdriver === true) {
  window.__cashlarkTest = {
    modal,
    closeModal,
    enhanceSelects,
    flash,
    openDay,
    rows: () => JSON.parse(JSON.stringify(state.ledger)),
    setDesktop,
    held: () => ({ ledger: heldLedger(), domNodes: document.getElementsByTagName('*').length, undo: undoDepth() }),
  };
}

// Views and the storage layer reach the render cycle and the shell only through these hooks.
setRedraw({ renderAll, renderMain, changedInPlace });
// The first full render, and the frame that shows it, are marked for the start-up timeline.
setUi({ renderAll: markFirst('first render', renderAll), flash, applyLang, renderWelcome });
if (document.fonts && document.fonts.ready) document.fonts.ready.then(() => mark('fonts ready'), () => {});
// The faces are prepared while the host reads the ledger.
boot(() => prepareFaces());
