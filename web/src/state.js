// The page-wide state: the active profile's documents, the profile list and the view state.
// One mutable object so that every module sees the same values; nothing here touches the DOM.

const now = new Date();

export const state = {
  // documents
  ledger: [],
  config: null,
  profilesMeta: { active: 'default', profiles: [{ id: 'default', name: 'Hlavní' }] },
  activeProfile: 'default',
  profilesSupported: false,

  // language and currency in force (set from the configuration)
  lang: 'cs',
  currency: 'CZK',

  // view state, never stored
  viewYear: now.getFullYear(),
  viewMonth: now.getMonth(),
  tab: 'month',
  listFilter: '',
  listSign: 'all',
  catPeriod: 'year',
  yearLiab: 'without',
  reanchorDismissed: false,

  // Revision of ledger + configuration. Every path that changes either (saveData, loadData, undo,
  // loadConfig, saveConfig) calls touch(), so derived data can be cached between renders.
  rev: 0,
};

export function touch() {
  state.rev++;
}
