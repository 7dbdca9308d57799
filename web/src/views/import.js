// Making an imported CSV text the whole ledger of the active profile. The configuration is not
// touched: accounts that occur only in the imported rows show up as orphan accounts, categories
// through their use.

import { state } from '../state.js';
import { L } from '../i18n.js';
import { parseCSV, validCSV } from '../csv.js';
import { pushUndo, persist } from '../storage.js';
import { desktop } from './desktop.js';

// Gives true when the text replaced the ledger; a text that is no ledger changes nothing and adds
// no undo step.
export function applyImport(text) {
  const d = desktop();
  const rows = parseCSV(text);
  if (!validCSV(rows)) {
    d.alert(L('Tohle nevypadá jako cashlark CSV (chybí sloupce datum/typ/castka).',
      'This does not look like a cashlark CSV (missing datum/typ/castka columns).'));
    return false;
  }
  if (!pushUndo()) return false;
  state.ledger = Array.from(rows);
  persist({ whole: true });
  const n = rows.length;
  const sk = rows.skipped;
  d.alert(sk
    ? L(`Importováno ${n} řádků (${sk} přeskočeno — nečitelné datum).`, `Imported ${n} rows (${sk} skipped — unreadable date).`)
    : L(`Importováno ${n} řádků.`, `Imported ${n} rows.`));
  return true;
}
