// The Accounts tab: names, kinds and balances of the configured accounts.
// NOT BUILT YET: arrives with the accounts tab's work.

export function renderAccounts() { return ''; }
export function wireAccounts(_main) {}
