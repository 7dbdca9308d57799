// The sidebar: one tile per account with its balance today, the totals, the flow of the viewed
// month, the liquidity outlook and the items still to come. It keeps no state: every render
// recomputes it from the ledger through the model.

import { state } from '../state.js';
import { L, MONTHS, VERSION, fmtDate, fmtDay, plural } from '../i18n.js';
import { fmt, cls, esc } from '../format.js';
import { modelContext, sidebarFigures } from '../model/index.js';
import { cashOutlook, minimumWarnings } from '../model/outlook.js';
import { openSetBalance } from './reanchor.js';
import { placeParts } from '../place.js';

// Coming-up rows shown before the "+N more…" line.
export const UPCOMING_SHOWN = 8;

const heading = (text) => `<div class="side-h">${text}</div>`;
const flowRow = (label, value, valueClass = '', rowClass = 'flow-row') =>
  `<div class="${rowClass}"><span>${label}</span><b${valueClass ? ` class="${valueClass}"` : ''}>${value}</b></div>`;

// One account tile. `note` is the small line under the name; `valueClass` the colour of an
// anchored value. An account whose balance was never entered shows no amount at all, so a zero
// is never mistaken for a real balance.
function tile(t, note, valueClass) {
  const value = t.anchored
    ? `<span class="vl ${valueClass}">${fmt(t.balance)}</span>`
    : `<span class="vl unset">${L('stav nezadán', 'not set')}</span>`;
  return `<div class="acct${t.anchored ? '' : ' unanch'}" data-acct="${esc(t.name)}" tabindex="0" role="button">`
    + `<span class="nm">${esc(t.name)}<small>${note}</small></span>${value}</div>`;
}


function totals(fig) {
  const withAssets = (v) => (fig.assetsWorth !== 0
    ? `<div class="total-sub">(${L('s aktivy', 'with assets')} ${fmt(v + fig.assetsWorth)})</div>`
    : '');
  return `<div class="tot total">`
    + `<div class="total-h">${L('Celkem', 'Total')}</div>`
    + `<div class="total-row"><span>${L('se závazky', 'with liabilities')}</span><b class="${cls(fig.netWorth)}">${fmt(fig.netWorth)}</b></div>`
    + withAssets(fig.netWorth)
    + `<div class="total-row"><span>${L('bez závazků', 'without liabilities')}</span><b class="${cls(fig.withoutLiab)}">${fmt(fig.withoutLiab)}</b></div>`
    + withAssets(fig.withoutLiab)
    + `</div>`;
}

// The coming-up list, an element per part.
function upcoming(rows) {
  if (!rows.length) return [];
  const shown = rows.slice(0, UPCOMING_SHOWN).map((r) => {
    const text = r.popis || r.kategorie || '—';
    return `<div class="upc"><span class="ud">${fmtDay(r.datum)}</span>`
      + `<span class="up-p">${esc(text)}</span>`
      + `<span class="up-a ${cls(r.castka)}">${fmt(r.castka)}</span></div>`;
  });
  const rest = rows.length - UPCOMING_SHOWN;
  const more = rest > 0 ? [`<div class="flow-row sub">+${rest} ${L('dalších', 'more')}…</div>`] : [];
  return [heading(L('Co mě čeká', 'Coming up')), ...shown, ...more];
}

// The whole sidebar as markup, from the figures of the model and the viewed month. Texts follow
// the language in force.
export function sideMarkup(fig, view) {
  return sideParts(fig, view).join('');
}

// The sidebar's markup as a list of parts, each one element.
function sideParts(fig, { viewYear, viewMonth }) {
  const parts = [heading(L('Účty', 'Accounts'))];
  for (const t of fig.regular) parts.push(tile(t, L('klik = upravit zůstatek', 'click = edit balance'), cls(t.balance)));
  // A loan is a debt whatever sign was entered, so it always reads red.
  for (const t of fig.loans) parts.push(tile(t, L('dluh', 'debt'), 'neg'));
  if (fig.assets.length) {
    parts.push(heading(L('Aktiva', 'Assets')));
    for (const t of fig.assets) parts.push(tile(t, L('aktivum', 'asset'), cls(t.balance)));
  }

  parts.push(totals(fig));
  if (fig.unanchored > 0) {
    const accounts = plural(fig.unanchored, ['účet', 'účty', 'účtů'], ['account', 'accounts']);
    parts.push(`<div class="tot-warn">⚠ ${fig.unanchored} ${accounts} ${L('bez zadaného stavu', 'with no balance set')}`
      + ` — ${L('Celkem je neúplné', 'Total is incomplete')}</div>`);
  }

  const tip = L(
    'součet zadaných položek za měsíc (plán i minulé); skutečný stav drží ručně zadané stavy účtů (kotvy)',
    'sum of entered items for the month (planned + past); the real state is held by the manually entered account balances (anchors)',
  );
  parts.push(heading(`${L('Tok', 'Flow')} — ${MONTHS[viewMonth]} ${viewYear} <span class="opt" title="${tip}">(${L('plán', 'plan')})</span>`));
  parts.push(flowRow(L('Příjmy', 'Income'), fmt(fig.flow.inc), 'pos'));
  parts.push(flowRow(L('Výdaje', 'Expenses'), fmt(fig.flow.exp), 'neg'));
  parts.push(flowRow(L('Saldo', 'Balance'), fmt(fig.flow.net), cls(fig.flow.net)));

  parts.push(heading(`${L('Výhled likvidity', 'Liquidity outlook')} <span class="opt">(${L('odhad, bez závazků', 'estimate, excl. liabilities')})</span>`));
  parts.push(flowRow(L('Konec měsíce', 'End of month'), fmt(fig.endMonth), cls(fig.endMonth)));
  parts.push(flowRow(L('Konec roku', 'End of year'), fmt(fig.endYear), cls(fig.endYear)));
  if (fig.hasLoan) {
    parts.push(flowRow(L('… se závazky (konec roku)', '… incl. liabilities (year end)'),
      fmt(fig.endYearWithLiab), cls(fig.endYearWithLiab), 'flow-row sub'));
  }
  if (fig.firstNegative) {
    parts.push(flowRow(`⚠ ${L('Pod nulou', 'Below zero')}`, fmtDate(fig.firstNegative), '', 'flow-row warn'));
  }
  // Each account on its own: the sum may stay above zero while one account is overdrawn.
  for (const w of fig.minWarnings || []) {
    parts.push(`<div class="flow-row warn below-min" data-acct="${esc(w.name)}">`
      + `<span>⚠ ${L('Pod minimem', 'Below minimum')}<small>${esc(w.name)}</small></span>`
      + `<b>${fmtDate(w.datum)}<small>${fmt(w.balance)}</small></b></div>`);
  }

  parts.push(...upcoming(fig.upcoming));
  parts.push(`<div class="side-foot">Cashlark v${VERSION}${profileNote()}</div>`);
  return parts;
}

// With more than one profile, the foot names the one in use: its documents are the ones shown.
function profileNote() {
  const { profiles } = state.profilesMeta;
  if (!Array.isArray(profiles) || profiles.length < 2) return '';
  const active = profiles.find((p) => p.id === state.activeProfile);
  return active ? ` · <span class="side-profile">${esc(active.name)}</span>` : '';
}

// The parts the sidebar holds: a render leaves every part whose markup is the same as it is (a tab
// switch leaves all of them, a saved amount most), instead of laying out and painting the whole
// sidebar again.
let placed = null;

// Rebuilds the sidebar and wires its tiles: a click on any tile opens that account's balance.
export function renderSide() {
  const side = document.getElementById('side');
  if (!side) return;
  const view = { viewYear: state.viewYear, viewMonth: state.viewMonth };
  const ctx = modelContext(state);
  const fig = { ...sidebarFigures(ctx, view), minWarnings: minimumWarnings(cashOutlook(ctx)) };
  placed = placeParts(side, sideParts(fig, view), placed);
  for (const el of side.querySelectorAll('.acct')) {
    el.onclick = () => openSetBalance(el.dataset.acct);
  }
}
