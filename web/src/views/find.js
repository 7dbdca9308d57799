// Ctrl+F: the focus goes to the search of the month's item list, switching to the Month tab first
// when another tab is open. With an empty ledger there is no list, and nothing happens.

import { state } from '../state.js';
import { renderAll } from '../redraw.js';
import { rerenderList } from './month.js';

export function focusListSearch() {
  if (!document.getElementById('listSearch') && state.tab !== 'month') {
    state.tab = 'month';
    renderAll();
  }
  const search = document.getElementById('listSearch');
  if (!search) return;
  rerenderList(true);
  search.select();
}
