// Title-bar actions and the welcome panel's "add item": each lives with the view it opens.

export { openAdd } from './views/editor.js';
export { openAbout } from './views/about.js';
export { importCSV, openExport, deleteMonth, deleteAll } from './views/transfer.js';
