// The row object each row of the Month list was drawn from, by ledger position. A row writes
// only while the ledger still holds that very object at its position (series.js checks), so an
// edit never lands on another row after an undo, an import or a reload replaced the ledger.

let shown = new Map();

export const shownRow = (idx) => shown.get(idx);

export function setShownRow(idx, row) {
  shown.set(idx, row);
}

export function forgetShownRows() {
  shown = new Map();
}
