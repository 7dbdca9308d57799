// Entry of the page script: runs once at the end of the document's body.

import { applyLang } from './i18n.js';
import { closeModal, flash, installKeyboard, wireWindow } from './shell.js';
import { renderAll } from './render.js';
import { boot, setUi, undo } from './storage.js';
import { openAdd, importCSV, openExport, deleteMonth, deleteAll, openAbout } from './actions.js';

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

installKeyboard(undo);
wireWindow();

// The storage layer reaches the shell only through these hooks.
setUi({ renderAll, flash, applyLang });
boot();
