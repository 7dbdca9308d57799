// Import, export and deletion of ledger rows, and the printed reports.
// NOT BUILT YET: arrives with the import and export work.

import { comingSoon } from './soon.js';

export function importCSV() { comingSoon(); }
export function openExport() { comingSoon(); }
export function deleteMonth() { comingSoon(); }
export function deleteAll() { comingSoon(); }
