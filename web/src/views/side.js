// TEMPORARY sidebar: the real one (account tiles, totals, flow, outlook, coming-up items) is being
// built separately and replaces this file. Until then the sidebar stays empty, which is also what
// it shows before the ledger has been loaded.

export function renderSide() {
  const side = document.getElementById('side');
  if (side) side.innerHTML = '';
}
