// Content of the four tabs below the top bar, and the month strip inside the top bar. Each tab
// lives in a module of its own; this one only dispatches to them.

import { monthStrip as stripOf, monthParts, wireMonth } from './month.js';
import { renderYear, wireYear } from './year.js';
import { renderCat, wireCat } from './categories.js';
import { renderAccounts, wireAccounts } from './accounts.js';

// Markup of the month strip that follows the month bar in the Month tab (non-empty ledger only).
export function monthStrip() {
  return stripOf();
}

// Markup of the open tab's content for a non-empty ledger (and of the Accounts tab always), in
// parts, each one or more whole elements in document order: the Month tab's calendar with its
// panel and its list are two, every other tab's content is one.
export function tabContentParts(tab) {
  switch (tab) {
    case 'year': return [renderYear()];
    case 'cat': return [renderCat()];
    case 'acct': return [renderAccounts()];
    default: return monthParts();
  }
}

// Wires the freshly rendered content of the open tab.
export function wireTabContent(tab, main) {
  switch (tab) {
    case 'year': wireYear(main); break;
    case 'cat': wireCat(main); break;
    case 'acct': wireAccounts(main); break;
    default: wireMonth(main);
  }
}
