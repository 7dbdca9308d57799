// Banners at the very top of the main area, above the top bar: the notice that the ledger or the
// configuration file could not be read, the warning when no account can carry income and
// expenses, then the reminder to re-enter account balances. The shell wires the
// reminder's close button itself, because closing only touches view state.

import { state } from '../state.js';
import { L, fmtDate } from '../i18n.js';
import { modelContext, reanchorBannerState, noCashBannerShown, daysWord } from '../model/index.js';
import { openSetAllBalances } from './reanchor.js';
import { esc } from '../format.js';
import { unreadDocument } from '../storage.js';

// The file of the ledger or of the configuration exists but could not be read. What the window
// shows is then not what the file holds: say so for as long as it lasts, with the file and the
// reason, so nobody takes an empty window for an empty budget and starts over.
export function unreadBanner() {
  const parts = [
    ['data', L('Soubor s daty nejde přečíst', 'The data file cannot be read')],
    ['config', L('Soubor s nastavením nejde přečíst', 'The settings file cannot be read')],
  ].map(([doc, head]) => {
    const f = unreadDocument(doc);
    if (!f) return '';
    return `<div class="unread-doc" data-doc="${doc}" role="alert">⚠ <b>${head}:</b> <span class="ud-path">${esc(f.path)}</span>`
      + ` (${esc(f.message)}). ${L(
        'Nic se v něm nezměnilo. Změny, které teď uděláš, zůstanou v záložní kopii programu a přes soubor se nezapíšou.',
        'Nothing in it was changed. Changes you make now stay in the program\'s recovery copy and are not written over the file.',
      )}</div>`;
  });
  return parts.join('');
}

// Whether the ledger's file could not be read: an empty ledger is then no invitation to start.
export const ledgerUnread = () => !!unreadDocument('data');

// The reminder to enter real balances: shown from a week after the latest anchor, and always when
// there is none; hidden while the ledger is empty or after ✕ in this run of the program.
export function reanchorBanner(ctx = modelContext(state)) {
  const s = reanchorBannerState(ctx, state.reanchorDismissed);
  if (!s) return '';
  let text;
  if (s.last === null) {
    text = L('Ještě jsi nezadal aktuální stav účtů. Napiš, kolik teď reálně máš — zbytek se dopočítá.',
      'You have not entered a current account balance yet. Enter how much you really have — the rest is calculated.');
  } else {
    const age = `${s.days} ${daysWord(s.days, state.lang)}`;
    text = L(`Naposledy jsi zapsal stav účtů před <b>${age}</b> (${fmtDate(s.last)}). Kolik teď reálně máš?`,
      `You last recorded account balances <b>${age} ago</b> (${fmtDate(s.last)}). How much do you really have now?`);
  }
  return `<div class="reanchor"><div class="ra-txt">💡 ${text}</div>`
    + `<button id="raBtn" class="toolbtn primary">${L('Zadat stavy účtů', 'Enter account balances')}</button>`
    + `<button id="raX" class="ra-x" title="${L('skrýt do příště', 'hide until next time')}">✕</button></div>`;
}

// The warning that no account can carry income and expenses; it cannot be dismissed.
export function noCashBanner(ctx = modelContext(state)) {
  if (!noCashBannerShown(ctx)) return '';
  return `<div class="tot-warn" style="margin:0 0 16px">⚠ ${L(
    'Žádný běžný účet — příjmy a výdaje se nikde nezobrazí (aktiva a úvěry drží jen zůstatek). V záložce Účty přepni aspoň jeden účet na běžný typ (účet).',
    'No regular account — income and expenses won\'t show anywhere (assets and loans only hold a balance). In the Accounts tab, switch at least one account to the regular type.',
  )}</div>`;
}

// Markup of the banners; empty text when none applies (always empty while the ledger is empty).
export function mainBanners() {
  const ctx = modelContext(state);
  return noCashBanner(ctx) + reanchorBanner(ctx);
}

// Wires the banner's button inside the freshly rendered main area: it opens the dialog for all
// accounts' balances.
export function wireBanners(main) {
  const raBtn = main.querySelector('#raBtn');
  if (raBtn) raBtn.onclick = () => openSetAllBalances();
}
