// Writing the rows of a scope as a CSV file, and printing the report of a scope.

import { state } from '../state.js';
import { L } from '../i18n.js';
import { serializeCSV } from '../csv.js';
import { scopeRows, exportFileName } from '../scope.js';
import { invoke, downloadFallback } from '../storage.js';
import { modelContext } from '../model/index.js';
import { buildReport } from './report.js';
import { paginate } from './print-pages.js';
import { desktop, reasonText, CSV_FILTERS } from './desktop.js';

const viewOf = (s) => ({ viewYear: s.viewYear, viewMonth: s.viewMonth });

// The native save dialog proposes the name and asks before replacing a file; the host writes it.
// In an ordinary browser the text is downloaded under the proposed name. Gives true when written.
export async function exportCSV(scope = 'all') {
  const view = viewOf(state);
  const text = serializeCSV(scopeRows(state.ledger, scope, view));
  const name = exportFileName(scope, view);
  const d = desktop();
  const dialogs = d.dialogs;
  if (!dialogs) {
    globalThis._allowDownload = true;
    return downloadFallback(text, name);
  }
  try {
    const path = await dialogs.save({ defaultPath: name, filters: CSV_FILTERS });
    if (!path) return false;
    await invoke('write_file_at', { path, content: text });
  } catch (e) {
    d.alert(L('Export se nezdařil: ', 'Export failed: ') + reasonText(e));
    return false;
  }
  d.flash(L('Exportováno.', 'Exported.'));
  return true;
}

// The print area: created on first use at the end of the body, hidden on screen, the only thing
// shown in print.
function printArea() {
  let area = document.getElementById('printArea');
  if (!area) {
    area = document.createElement('div');
    area.id = 'printArea';
    document.body.appendChild(area);
  }
  return area;
}

// The report goes into the print area; the print function follows once the web view has laid it
// out. The system print dialog prints it or saves it as PDF.
export function exportPDF(scope) {
  const area = printArea();
  area.innerHTML = buildReport(modelContext(state), scope, viewOf(state));
  paginate(area);
  const d = desktop();
  d.setTimeout(() => d.print(), 50);
}
