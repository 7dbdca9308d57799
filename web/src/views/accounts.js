// The Accounts tab: a form of the account list (names, kinds, today's balance and the opening
// balance of the viewed year), adding, saving and deleting accounts.
//
// An account is its name, so renaming one rewrites the ledger rows that carry it. Every path
// that collects the form into the configuration (Save, "+ account", ✕ and every way out of the
// delete dialog) carries the collected renames into the ledger in the same step, so no typed
// rename ever leaves the renamed account's rows behind under the old name. The steps that
// decide what changes are pure functions over plain data; the handlers only read the form and
// put the results in place.

import { state } from '../state.js';
import { L } from '../i18n.js';
import { esc } from '../format.js';
import { parseAmount } from '../csv.js';
import { modal, closeModal, flash } from '../shell.js';
import { pushUndo, persist, saveConfig } from '../storage.js';
import { renderAll } from '../redraw.js';
import {
  modelContext, accountsInLedger, loanAccounts, assetAccounts, accountBalance, kotvy,
} from '../model/index.js';
import { anchorRow, withAnchor, storedValue, prefill } from './reanchor.js';
import { importStatement } from './statement.js';
import { amountMessage, markBad, clearBad } from './typed.js';
import { accountMinimums, MINIMUMS_MEMBER } from '../model/outlook.js';

export const KINDS = [
  { t: 'cash', cs: 'účet', en: 'account' },
  { t: 'loan', cs: 'úvěr', en: 'loan' },
  { t: 'asset', cs: 'aktivum', en: 'asset' },
];

// Kinds other than loan and asset are cash accounts.
export const kindOf = (type) => (type === 'loan' || type === 'asset' ? type : 'cash');

const jan1Of = (year) => `${year}-01-01`;

// The account's first anchor in ledger order dated 1 January of the year, or undefined.
export function jan1Kotva(name, ctx = modelContext(state), year = state.viewYear) {
  const day = jan1Of(year);
  return kotvy(ctx, name).find((r) => r.datum === day);
}

// ───────────── What the form shows ─────────────

// One entry per form row: the configured accounts in their order, then the accounts that occur
// in the ledger without being configured (orphans), typed by what the model makes of them.
export function formRows(ctx, year) {
  const configured = (ctx.config && Array.isArray(ctx.config.accounts)) ? ctx.config.accounts : [];
  const names = new Set(configured.map((a) => a.name));
  const loans = new Set(loanAccounts(ctx));
  const assets = new Set(assetAccounts(ctx));
  const rows = configured.map((a) => ({ name: a.name, type: kindOf(a.type), orphan: false }));
  for (const name of accountsInLedger(ctx)) {
    if (names.has(name)) continue;
    rows.push({ name, type: loans.has(name) ? 'loan' : assets.has(name) ? 'asset' : 'cash', orphan: true });
  }
  // Both balance fields of a loan hold its debt as a positive number. Only a regular account has
  // a minimum: its projected balance is watched against it.
  const mins = accountMinimums(ctx.config);
  return rows.map((r) => {
    const j = jan1Kotva(r.name, ctx, year);
    const loan = r.type === 'loan';
    return {
      ...r,
      cur: prefill(accountBalance(ctx, r.name, ctx.today), loan),
      init: j ? prefill(j.castka, loan) : '',
      min: r.type === 'cash' ? String(mins[r.name] ?? 0) : '',
    };
  });
}

// An arrow into a tray: the statement action where the row has no room for its words.
const STATEMENT_ICON = '<svg class="short" width="14" height="14" viewBox="0 0 14 14" aria-hidden="true"><path d="M7 1.5v7M4 5.5l3 3 3-3M2 9.5v3h10v-3" fill="none" stroke="currentColor" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"/></svg>';

function rowMarkup(r, i, year) {
  const loan = r.type === 'loan';
  const kinds = KINDS.map((k) =>
    `<button data-t="${k.t}"${k.t === r.type ? ' class="on"' : ''}>${L(k.cs, k.en)}</button>`).join('');
  const curTip = L('aktuální stav k dnešku', 'current balance as of today') + (loan ? L(' (dluh kladně)', ' (debt, positive)') : '');
  const initTip = `${L('počáteční zůstatek k 1. 1.', 'opening balance as of Jan 1,')} ${year}` + (loan ? L(' (dluh kladně)', ' (debt, positive)') : '');
  const badge = r.orphan
    ? `<span class="badge orphan" title="${L('účet je jen v datech', 'account exists only in data')}">${L('z dat', 'from data')}</span>`
    : '';
  return `<div class="cfg-row acc" data-ai="${i}">`
    + `<input class="ai-name" value="${esc(r.name)}" data-orig="${esc(r.name)}">${badge}`
    + `<div class="segbtns ai-type" data-type="${r.type}">${kinds}</div>`
    + `<input class="ai-cur" inputmode="decimal" value="${esc(r.cur)}" data-cur0="${esc(r.cur)}" title="${curTip}">`
    + `<input class="ai-init" inputmode="decimal" value="${esc(r.init)}" data-init0="${esc(r.init)}" placeholder="—" title="${initTip}">`
    + (r.type === 'cash'
      ? `<input class="ai-min" inputmode="decimal" value="${esc(r.min)}" data-min0="${esc(r.min)}" title="${L('minimum: upozorní, když výhled účtu klesne pod tuto částku', 'minimum: warns when the account\'s outlook falls below this amount')}">`
      : '<span class="ai-min"></span>')
    // A statement goes to a regular account only: loans and assets hold a balance, not movements.
    + (r.type === 'cash'
      ? `<button class="toolbtn tiny ai-stmt" title="${L('Importovat výpis z banky do tohoto účtu', 'Import a bank statement into this account')}" aria-label="${L('Importovat výpis…', 'Import statement…')}">`
        + `<span class="long">${L('Importovat výpis…', 'Import statement…')}</span>${STATEMENT_ICON}</button>`
      : '<span class="ai-stmt"></span>')
    + `<button class="toolbtn tiny danger ai-del">✕</button></div>`;
}

export function accountsMarkup(rows, year) {
  const hint = L(
    'Tady se spravují účty. <b>Účet</b> = běžný (počítá se do Celkem). <b>Úvěr</b> = dluh (záporně; jen v „se závazky"; zadáváš kladně). <b>Aktivum</b> = majetek mimo Celkem (ukáže se jen v závorce „s aktivy"). Klik na dlaždici vlevo = rychlá změna stavu k dnešku.',
    'Accounts are managed here. <b>Account</b> = regular (counts toward Total). <b>Loan</b> = debt (negative; only in "with liabilities"; you enter it positive). <b>Asset</b> = property outside Total (shown only in the "with assets" parenthesis). Click a tile on the left = quick balance change as of today.',
  );
  return `<div class="acct-tab"><p class="hint">${hint}</p>`
    + `<div class="cfg-head"><span>${L('Název účtu', 'Account name')}</span><span class="t">${L('Typ', 'Type')}</span>`
    + `<span class="i">${L('stav dnes', 'balance today')}</span><span class="i">${L('stav 1.1.', 'balance Jan 1')}</span><span class="i m">${L('Minimum', 'Minimum')}</span><span class="s"></span><span class="x"></span></div>`
    + `<div id="accList">${rows.map((r, i) => rowMarkup(r, i, year)).join('')}</div>`
    + `<button id="addAcc" class="toolbtn tiny">+ ${L('účet', 'account')}</button>`
    + `<div class="actions"><button id="saveAcc" class="toolbtn primary">${L('Uložit změny', 'Save changes')}</button></div></div>`;
}

export function renderAccounts() {
  const ctx = modelContext(state);
  return accountsMarkup(formRows(ctx, state.viewYear), state.viewYear);
}

// ───────────── Collecting the form ─────────────

// The form's rows as plain data: {orig, name (as typed), type, cur, cur0, init, init0, last}, where
// `last` is the balance field ("cur" or "init") typed in last, when either was.
function readForm(root = document) {
  return Array.from(root.querySelectorAll('#accList .cfg-row')).map((row) => {
    const q = (c) => row.querySelector(c);
    return {
      last: (row.dataset && row.dataset.last) || '',
      orig: q('.ai-name').dataset.orig ?? '',
      name: q('.ai-name').value,
      type: q('.ai-type').dataset.type,
      cur: q('.ai-cur').value,
      cur0: q('.ai-cur').dataset.cur0 ?? '',
      init: q('.ai-init').value,
      init0: q('.ai-init').dataset.init0 ?? '',
      min: q('.ai-min')?.value ?? '',
      min0: q('.ai-min')?.dataset?.min0 ?? '',
    };
  });
}

// The account list the form describes and the renames it asks for, as [former, new] pairs.
// An emptied name keeps the former one. A former name that some row of the form still carries
// lives on (the same name may be listed twice), so its rows are not renamed; of two rows that
// both give up one name, the first decides.
export function collectForm(rows, lang = state.lang) {
  const fallback = lang === 'en' ? 'account' : 'účet';
  const accounts = rows.map((r) => ({
    name: r.name.trim() || r.orig || fallback,
    type: kindOf(r.type),
  }));
  const kept = new Set(rows.filter((r, i) => r.orig && accounts[i].name === r.orig).map((r) => r.orig));
  const seen = new Set();
  const renames = [];
  rows.forEach((r, i) => {
    const to = accounts[i].name;
    if (!r.orig || to === r.orig || kept.has(r.orig) || seen.has(r.orig)) return;
    seen.add(r.orig);
    renames.push([r.orig, to]);
  });
  return { accounts, renames };
}

// The ledger with every account name of `ucet` and `protiucet` mapped by the renames at once,
// from the names before the change: swaps and chains give every row the new name of the account
// it belonged to. Always a new array; renamed rows are new objects, the others are shared.
export function applyRenames(ledger, renames) {
  if (!renames.length) return ledger.slice();
  const map = new Map(renames);
  return ledger.map((r) => {
    const u = map.get(r.ucet);
    const p = r.protiucet ? map.get(r.protiucet) : undefined;
    if (u === undefined && p === undefined) return r;
    const out = { ...r };
    if (u !== undefined) out.ucet = u;
    if (p !== undefined) out.protiucet = p;
    return out;
  });
}

// Copies the form's names and kinds into the configuration (when the form has rows); returns the
// renames [former, new].
export function collectAccountsForm(root = document) {
  const rows = readForm(root);
  const { accounts, renames } = collectForm(rows);
  if (rows.length) state.config.accounts = accounts;
  renameMinimums(state.config, renames);
  return renames;
}

// A renamed account keeps its minimum under its new name.
export function renameMinimums(config, renames) {
  const m = config && config[MINIMUMS_MEMBER];
  if (!renames.length || !m || typeof m !== 'object' || Array.isArray(m)) return;
  const out = {};
  const map = new Map(renames);
  for (const [k, v] of Object.entries(m)) out[map.has(k) ? map.get(k) : k] = v;
  config[MINIMUMS_MEMBER] = out;
}

// The minimums after a Save: a changed field that reads as a number sets the account's minimum;
// 0 is the default and is not stored. Minimums of accounts not in the form stay.
export function savedMinimums(config, rows) {
  const m = config && config[MINIMUMS_MEMBER];
  const out = m && typeof m === 'object' && !Array.isArray(m) ? { ...m } : {};
  for (const r of rows) {
    const name = r.name.trim() || r.orig;
    if (!name || kindOf(r.type) !== 'cash' || !changed(r.min, r.min0)) continue;
    const v = parseAmount(r.min);
    if (Number.isNaN(v)) continue;
    if (v === 0) delete out[name];
    else out[name] = v;
  }
  return out;
}

// ───────────── Saving ─────────────

const changed = (text, shown) => text.trim() !== '' && text.trim() !== shown;

// The balance fields of the form that were changed but do not read as numbers, as
// [{row (position), field ("cur" or "init")}]. A Save writes nothing while there is one.
export function badAmounts(rows) {
  const out = [];
  rows.forEach((r, row) => {
    if (changed(r.init, r.init0) && Number.isNaN(parseAmount(r.init))) out.push({ row, field: 'init' });
    if (changed(r.cur, r.cur0) && Number.isNaN(parseAmount(r.cur))) out.push({ row, field: 'cur' });
    if (changed(r.min ?? '', r.min0 ?? '') && Number.isNaN(parseAmount(r.min))) out.push({ row, field: 'min' });
  });
  return out;
}

// On 1 January of the viewed year both balance fields name the same day, and the day holds one
// balance: of two changed fields the one typed in last is kept. The accounts where that happened,
// as [{name, kept ("cur" or "init")}].
export function sameDayChoices(rows, { year, today }) {
  if (jan1Of(year) !== today) return [];
  return rows.filter((r) => r.name.trim() && changed(r.init, r.init0) && changed(r.cur, r.cur0))
    .map((r) => ({ name: r.name.trim(), kept: r.last === 'init' ? 'init' : 'cur' }));
}

// The ledger after a Save of the form: the renames, then per row (with a non-empty name) the
// opening balance and today's balance where their fields were changed and read as numbers. A
// loan's fields both hold the debt as a positive number and are stored negative.
export function savedLedger(ledger, rows, renames, { year, today }) {
  let out = applyRenames(ledger, renames);
  const day = jan1Of(year);
  const keptOnly = new Map(sameDayChoices(rows, { year, today }).map((c) => [c.name, c.kept]));
  for (const r of rows) {
    const name = r.name.trim();
    if (!name) continue;
    const loan = kindOf(r.type) === 'loan';
    const kept = keptOnly.get(name);
    const init = r.init.trim();
    if (kept !== 'cur' && changed(r.init, r.init0)) {
      const v = parseAmount(init);
      if (!Number.isNaN(v)) {
        const value = storedValue(v, loan);
        if (kept === 'init') {
          // The day's one balance: any other anchor of the day makes way.
          out = withAnchor(out, name, day, value);
          out[out.length - 1] = { ...out[out.length - 1], popis: 'počáteční zůstatek' };
        } else {
          const i = out.findIndex((x) => x.typ === 'kotva' && x.ucet === name && x.datum === day);
          if (i >= 0) out[i] = { ...out[i], castka: value };
          else out.push({ ...anchorRow(name, day, value), popis: 'počáteční zůstatek' });
        }
      }
    }
    const cur = r.cur.trim();
    if (kept !== 'init' && changed(r.cur, r.cur0)) {
      const v = parseAmount(cur);
      if (!Number.isNaN(v)) out = withAnchor(out, name, today, storedValue(v, loan));
    }
  }
  return out;
}

// The flash after a Save; on 1 January it says which field's balance each account kept.
export function savedMessage(choices) {
  const field = (k) => (k === 'init' ? L('„stav 1.1."', '"balance Jan 1"') : L('„stav dnes"', '"balance today"'));
  const notes = choices.map((c) => L(`${c.name}: dnes je 1. 1., platí ${field(c.kept)} (změněno naposled).`,
    `${c.name}: today is Jan 1, ${field(c.kept)} applies (changed last).`));
  return [L('Účty uloženy.', 'Accounts saved.'), ...notes].join(' ');
}

export function saveAccounts(root = document) {
  const rows = readForm(root);
  // A balance typed wrong saves nothing at all: a partial save would look like a whole one.
  const bad = badAmounts(rows);
  markAmounts(root, bad);
  if (bad.length) {
    const first = bad[0];
    flash(amountMessage(rows[first.row][first.field]));
    return;
  }
  if (!pushUndo()) return; // the ledger is not loaded yet: nothing may change
  const renames = collectAccountsForm(root);
  const opts = { year: state.viewYear, today: modelContext(state).today };
  const choices = sameDayChoices(rows, opts);
  state.ledger = savedLedger(state.ledger, rows, renames, opts);
  const mins = savedMinimums(state.config, rows);
  if (Object.keys(mins).length || state.config[MINIMUMS_MEMBER] !== undefined) state.config[MINIMUMS_MEMBER] = mins;
  saveConfig();
  persist();
  flash(savedMessage(choices));
}

// Marks the form's balance fields that do not read as numbers, and unmarks the others.
function markAmounts(root, bad) {
  if (typeof root.querySelectorAll !== 'function') return;
  const rows = Array.from(root.querySelectorAll('#accList .cfg-row'));
  rows.forEach((row, i) => {
    for (const field of ['cur', 'init', 'min']) {
      const input = row.querySelector(`.ai-${field}`);
      if (!input || !input.classList) continue;
      const isBad = bad.some((b) => b.row === i && b.field === field);
      if (isBad) markBad(input, amountMessage(input.value));
      else clearBad(input);
    }
  });
}

// Renames carried into the ledger as one undo step, with the configuration they belong to.
// False when there are none, or when the ledger may not change yet.
function commitRenames(renames) {
  if (!renames.length || !pushUndo()) return false;
  state.ledger = applyRenames(state.ledger, renames);
  saveConfig();
  persist();
  return true;
}

export function addAccount(root = document) {
  const rows = readForm(root);
  const { accounts, renames } = collectForm(rows);
  if (renames.length && !pushUndo()) return;
  if (rows.length) state.config.accounts = accounts;
  renameMinimums(state.config, renames);
  state.config.accounts.push({ name: L('nový účet', 'new account'), type: 'cash' });
  if (!renames.length) {
    // The new entry itself waits for the next configuration save.
    renderAll();
    return;
  }
  state.ledger = applyRenames(state.ledger, renames);
  saveConfig();
  persist();
}

// ───────────── Deleting ─────────────

// The rows an account deletion concerns: every row, of any kind, booked on the account.
export const itemsOf = (ledger, name) => ledger.filter((r) => r.ucet === name);

// The ledger after each of the delete dialog's choices ("items", "move", "keep").
export function ledgerAfterDelete(ledger, name, choice, target) {
  if (choice === 'items') return ledger.filter((r) => r.ucet !== name);
  // Moving is a rename onto the target: rows that name the account as their counter-account
  // follow too, or their transfers would point at an account that no longer exists.
  if (choice === 'move') return applyRenames(ledger, [[name, target]]);
  return ledger.slice();
}

export const withoutAccount = (accounts, name) => accounts.filter((a) => a.name !== name);

// The deletion of the account `name` as the dialog offers it. `renames` are the form's renames
// collected with it: they reach the ledger with whatever the user chooses, Cancel and dismissal
// included, in the same undo step. The count and the targets are those of the ledger as it was
// when the deletion started; should the ledger have been replaced since (undo), a choice would act
// on rows the user never saw, so it deletes nothing and only the renames are kept.
//   count, targets             what the dialog shows
//   choose(choice, target)     "items", "move" (to target) or "keep"; → "done", "stale" or null
//                              when the deletion already ended
//   cancel()                   the renames only
export function deleteSession(name, renames = []) {
  const opened = state.ledger;
  const view = renames.length ? applyRenames(opened, renames) : opened;
  const count = itemsOf(view, name).length;
  const ctx = { ...modelContext(state), ledger: view };
  const targets = accountsInLedger(ctx).filter((n) => n !== name);
  let ended = false;
  return {
    count,
    targets,
    choose(choice, target) {
      if (ended) return null;
      ended = true;
      if (state.ledger !== opened) {
        commitRenames(renames);
        return 'stale';
      }
      if (!pushUndo()) return null;
      state.ledger = ledgerAfterDelete(applyRenames(state.ledger, renames), name, choice, target);
      state.config.accounts = withoutAccount(state.config.accounts, name);
      saveConfig();
      persist();
      return 'done';
    },
    cancel() {
      if (ended) return;
      ended = true;
      commitRenames(renames);
    },
  };
}

// Deletes the account `name`, asking first when rows are booked on it.
export function openDeleteAccount(name, renames = []) {
  const session = deleteSession(name, renames);
  if (session.count === 0) {
    session.choose('keep');
    return;
  }
  const options = session.targets.length
    ? session.targets.map((n) => `<option value="${esc(n)}">${esc(n)}</option>`).join('')
    : `<option value="">${L('— žádný jiný účet —', '— no other account —')}</option>`;
  modal(`<div class="modal">
  <h3>${L('Smazat účet', 'Delete account')} — ${esc(name)}</h3>
  <p class="hint">${L('Účet má', 'The account has')} <b>${session.count}</b> ${L('položek/zůstatků. Co s nimi?', 'items/balances. What to do with them?')}</p>
  <div class="del-opts">
    <button id="delItems" class="toolbtn danger">${L('Smazat účet i jeho položky', 'Delete account and its items')}</button>
    <div><label for="moveTo">${L('Přesunout položky na', 'Move items to')}</label>
      <div class="row"><select id="moveTo">${options}</select>
      <button id="moveBtn" class="toolbtn">${L('Přesunout a smazat', 'Move and delete')}</button></div></div>
    <button id="keepOrphan" class="toolbtn">${L('Smazat účet, položky ponechat (osiřelé)', 'Delete account, keep items (orphaned)')}</button>
  </div>
  <div class="actions"><button id="delCancel" class="toolbtn">${L('Zrušit', 'Cancel')}</button></div>
</div>`, { dismiss: () => session.cancel() });

  const choose = (choice, target) => {
    closeModal();
    if (session.choose(choice, target) === 'stale') {
      flash(L('Data se mezitím změnila, účet nebyl smazán. Zkus to znovu.',
        'The data changed meanwhile; the account was not deleted. Please try again.'));
    }
  };
  const byId = (id) => document.getElementById(id);
  byId('delItems').onclick = () => choose('items');
  byId('keepOrphan').onclick = () => choose('keep');
  byId('moveBtn').onclick = () => {
    const target = byId('moveTo').value;
    if (!target) {
      alert(L('Žádný cílový účet.', 'No target account.'));
      return;
    }
    choose('move', target);
  };
  byId('delCancel').onclick = () => {
    closeModal();
    session.cancel();
  };
}

// ───────────── Wiring ─────────────

export function wireAccounts(main) {
  for (const group of main.querySelectorAll('#accList .ai-type')) {
    for (const b of group.querySelectorAll('button')) {
      b.onclick = () => {
        group.dataset.type = b.dataset.t;
        for (const o of group.querySelectorAll('button')) o.classList.toggle('on', o === b);
      };
    }
  }
  for (const row of main.querySelectorAll('#accList .cfg-row')) {
    const stmt = row.querySelector('button.ai-stmt');
    // The account as it is stored: a name typed into the form but not saved is no account yet.
    if (stmt) stmt.onclick = () => importStatement(row.querySelector('.ai-name').dataset.orig);
    row.querySelector('.ai-del').onclick = () => {
      const i = Number(row.dataset.ai);
      const renames = collectAccountsForm(main);
      openDeleteAccount(state.config.accounts[i].name, renames);
    };
  }
  const add = main.querySelector('#addAcc');
  if (add) {
    add.onclick = () => {
      addAccount(main);
      // The new row's name is the next thing to type: focus it with the placeholder name selected.
      const names = main.querySelectorAll('#accList .ai-name');
      const last = names[names.length - 1];
      if (last) {
        last.focus();
        last.select();
      }
    };
  }
  // Which balance field was typed in last decides the one balance of 1 January when it is today.
  for (const row of main.querySelectorAll('#accList .cfg-row')) {
    row.querySelector('.ai-cur').addEventListener('input', () => { row.dataset.last = 'cur'; });
    row.querySelector('.ai-init').addEventListener('input', () => { row.dataset.last = 'init'; });
  }
  const save = main.querySelector('#saveAcc');
  if (save) save.onclick = () => saveAccounts(main);
}
