// The title bar's bulk operations: import of a CSV file in place of the ledger, the export dialog,
// and deleting the viewed month's movements or every row. Whatever replaces or removes rows takes
// a backup first and an undo snapshot, so it can be undone.

import { state } from '../state.js';
import { L, MONTHS, plural } from '../i18n.js';
import { modal, closeModal } from '../shell.js';
import { pushUndo, persist, invoke, backupOrFail } from '../storage.js';
import { applyImport } from './import.js';
import { offerStatement } from './statement.js';
import { exportCSV, exportPDF } from './export.js';
import { desktop, reasonText, CSV_FILTERS } from './desktop.js';

const pad2 = (n) => String(n).padStart(2, '0');

// The confirmations promise a backup: when the host cannot make it, say why and change nothing.
async function backupFirst(d) {
  try {
    await backupOrFail();
    return true;
  } catch (e) {
    d.alert(L(`Zálohu se nepodařilo vytvořit, data zůstala beze změny: ${reasonText(e)}`,
      `The backup could not be made; the data were left unchanged: ${reasonText(e)}`));
    return false;
  }
}

export async function importCSV() {
  const d = desktop();
  if (!d.confirm(L('Import přepíše VŠECHNA současná data. Před importem se udělá automatická záloha.\nPokračovat?',
    'Import overwrites ALL current data. An automatic backup is made first.\nContinue?'))) return;
  // Made before the file is chosen; it stays when the choice is cancelled.
  if (!(await backupFirst(d))) return;
  const dialogs = d.dialogs;
  // A file that is no ledger (a bank's statement, often not even UTF-8) is turned down as before,
  // then offered for a statement import.
  if (!dialogs) {
    d.pickFile((text, file) => {
      if (!applyImport(text) && file) offerStatement(file);
    });
    return;
  }
  let path;
  let text;
  try {
    path = await dialogs.open({ multiple: false, filters: CSV_FILTERS });
    if (!path) return;
    text = await invoke('read_file_at', { path });
  } catch (e) {
    d.alert(L('Import se nezdařil: ', 'Import failed: ') + reasonText(e));
    if (path && await readable(path)) await offerStatement(path);
    return;
  }
  if (!applyImport(text)) await offerStatement(path);
}

// Whether the file's bytes can be read at all: a file turned down only for its encoding.
async function readable(path) {
  try {
    await invoke('read_bytes_at', { path });
    return true;
  } catch {
    return false;
  }
}

const segButtons = (attr, items) => items.map(([value, text], i) =>
  `<button data-${attr}="${value}"${i === 0 ? ' class="on"' : ''}>${text}</button>`).join('');

export function openExport() {
  const { viewYear, viewMonth } = state;
  modal(`<div class="modal" tabindex="-1">
  <h3>Export</h3>
  <label>${L('Rozsah', 'Range')}</label>
  <div class="segbtns" id="scopeSel">${segButtons('s', [
    ['month', `${L('Měsíc', 'Month')} — ${MONTHS[viewMonth]} ${viewYear}`],
    ['year', `${L('Rok', 'Year')} ${viewYear}`],
    ['all', L('Vše', 'All')],
  ])}</div>
  <label>${L('Formát', 'Format')}</label>
  <div class="segbtns" id="fmtSel">${segButtons('f', [
    ['csv', 'CSV — data'],
    ['pdf', L('PDF — přehled (tisk)', 'PDF — overview (print)')],
  ])}</div>
  <div class="actions"><button class="toolbtn" onclick="closeModal()">${L('Zrušit', 'Cancel')}</button>`
  + `<button id="doExport" class="toolbtn primary">${L('Exportovat', 'Export')}</button></div>
</div>`);
  const root = document.getElementById('modalRoot');
  for (const group of root.querySelectorAll('#scopeSel, #fmtSel')) {
    for (const b of group.querySelectorAll('button')) {
      b.onclick = () => {
        for (const o of group.querySelectorAll('button')) o.classList.toggle('on', o === b);
      };
    }
  }
  // The focus inside the dialog, so Enter exports what is selected; on the dialog itself, not on a
  // choice button, whose own action Enter would do instead.
  root.querySelector('.modal').focus();
  root.querySelector('#doExport').onclick = () => {
    const scope = root.querySelector('#scopeSel .on').dataset.s;
    const format = root.querySelector('#fmtSel .on').dataset.f;
    closeModal();
    if (format === 'pdf') exportPDF(scope);
    else exportCSV(scope);
  };
}

// The movements of the viewed month on every account; anchors and other rows stay.
const isMonthMovement = (prefix) => (r) => r.typ === 'pohyb' && String(r.datum).startsWith(prefix);

export async function deleteMonth() {
  const d = desktop();
  const { viewYear, viewMonth } = state;
  const isGone = isMonthMovement(`${viewYear}-${pad2(viewMonth + 1)}`);
  const n = state.ledger.filter(isGone).length;
  const month = `${MONTHS[viewMonth]} ${viewYear}`;
  if (!n) {
    d.alert(L(`${month}: žádné položky ke smazání.`, `${month}: no items to delete.`));
    return;
  }
  const what = plural(n, [`Smazat ${n} položku`, `Smazat všechny ${n} položky`, `Smazat všech ${n} položek`],
    [`Delete the ${n} item`, `Delete all ${n} items`]);
  if (!d.confirm(L(`${what} za ${month}?\n(Zůstatky zůstanou. Udělá se záloha, jde vrátit přes Zpět.)`,
    `${what} for ${month}?\n(Balances stay. A backup is made; you can undo via Undo.)`))) return;
  if (!(await backupFirst(d))) return;
  if (!pushUndo()) return;
  state.ledger = state.ledger.filter((r) => !isGone(r));
  persist();
}

export async function deleteAll() {
  const d = desktop();
  if (!state.ledger.length) {
    d.alert(L('Není co mazat.', 'Nothing to delete.'));
    return;
  }
  const n = state.ledger.length;
  const records = `${n} ${plural(n, ['záznam', 'záznamy', 'záznamů'], ['record', 'records'])}`;
  if (!d.confirm(L(`Smazat úplně všechna data (${records})?\nUdělá se záloha a jde to vrátit přes Zpět.`,
    `Delete absolutely all data (${records})?\nA backup is made and you can undo via Undo.`))) return;
  if (!(await backupFirst(d))) return;
  if (!pushUndo()) return;
  // The header alone goes to the file and the mirror, so the next start does not restore the rows.
  state.ledger = [];
  persist({ whole: true });
}
