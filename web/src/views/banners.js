// Banners at the very top of the main area, above the top bar: the warning when no account can
// carry income and expenses, then the reminder to re-enter account balances.
//
// NOT BUILT YET: the re-anchoring work fills mainBanners() (noCashBanner() + reanchorBanner()) and
// wireBanners() (raBtn opens the all-balances dialog). The shell already wires the banner's close
// button raX itself, because it only touches view state.

// Markup of the banners; empty text when none applies (always empty while the ledger is empty).
export function mainBanners() {
  return '';
}

// Wires the buttons of the banners inside the freshly rendered main area.
export function wireBanners(_main) {}
