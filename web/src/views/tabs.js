// Content of the four tabs below the top bar, and the month strip inside the top bar.
//
// NOT BUILT YET: the Month (calendar, expense panel, item list, month strip), Year (table and
// chart), Categories and Accounts views arrive with their own work. Until then each tab renders an
// empty content area; the shell around them (month bar, tabs, welcome panel) is complete.

// Markup of the month strip that follows the month bar in the Month tab (non-empty ledger only).
export function monthStrip() {
  return '';
}

// Markup of the open tab's content for a non-empty ledger (and of the Accounts tab always).
export function tabContent(_tab) {
  return '';
}

// Wires the freshly rendered content of the open tab.
export function wireTabContent(_tab, _main) {}
