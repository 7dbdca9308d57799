// Title-bar actions and the welcome panel's "add item".
//
// NOT BUILT YET: the item editor, CSV import, export, deletion and the About dialog arrive with
// their own work and replace these placeholders. Each one tells the user the feature is coming
// instead of silently doing nothing.

import { L } from './i18n.js';
import { flash } from './shell.js';

function comingSoon() {
  flash(L('Připravujeme.', 'Coming soon.'));
}

export function openAdd() { comingSoon(); }
export function importCSV() { comingSoon(); }
export function openExport() { comingSoon(); }
export function deleteMonth() { comingSoon(); }
export function deleteAll() { comingSoon(); }
export function openAbout() { comingSoon(); }
