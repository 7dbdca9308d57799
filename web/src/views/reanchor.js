// The two dialogs that write today's real balance of an account as an anchor: one account (from
// its sidebar tile) and all accounts at once (from the reminder banner). Past movements are never
// adjusted; the difference to the estimate is only reported.

import { state } from '../state.js';
import { L, fmtDate } from '../i18n.js';
import { fmt, esc } from '../format.js';
import { typedDateProblem } from '../dates.js';
import { parseAmount } from '../csv.js';
import { modal, closeModal, flash } from '../shell.js';
import { pushUndo, persist } from '../storage.js';
import { modelContext, accountBalance, loanAccounts, accountsInLedger } from '../model/index.js';
import { amountMessage, dateMessage, markBad, clearBad } from './typed.js';

// The anchor row the dialogs write.
export function anchorRow(account, datum, castka) {
  return {
    datum, typ: 'kotva', ucet: account, kategorie: '', popis: 'stav účtu',
    castka, interni: 0, plan: 0, protiucet: '', link: '',
  };
}

// A loan is typed as the positive debt and stored negative, whatever sign was typed; every other
// kind keeps its sign (an account may be overdrawn, an asset negative).
export function storedValue(value, loan) {
  return loan ? -Math.abs(value) : value;
}

// What a field shows first: the estimate in whole units (halves up), a loan as its positive debt.
export function prefill(estimate, loan) {
  const r = Math.round(estimate);
  return String(loan ? Math.abs(r) : r + 0); // + 0 turns −0 into 0
}

// The ledger with every anchor of `account` dated `datum` removed and the new one appended, so the
// latest entry of a day is the only one.
export function withAnchor(ledger, account, datum, castka) {
  const kept = ledger.filter((r) => !(r.typ === 'kotva' && r.ucet === account && r.datum === datum));
  kept.push(anchorRow(account, datum, castka));
  return kept;
}

// Message after a one-account save: the difference to the estimate is worth mentioning from one
// whole unit on.
export function balanceSetMessage(delta) {
  return Math.abs(delta) >= 1
    ? L(`Stav nastaven. Oproti odhadu o ${fmt(delta)}.`, `Balance set. Off the estimate by ${fmt(delta)}.`)
    : L('Stav nastaven.', 'Balance set.');
}

const actions = (primaryId, primaryText) =>
  `<div class="actions"><button class="toolbtn" onclick="closeModal()">${L('Zrušit', 'Cancel')}</button>`
  + `<button id="${primaryId}" class="toolbtn primary">${primaryText}</button></div>`;

function focusSelected(el) {
  if (!el) return;
  el.focus();
  el.select();
}

export function openSetBalance(account) {
  const ctx = modelContext(state);
  const today = ctx.today;
  const estimate = accountBalance(ctx, account, today);
  const loan = loanAccounts(ctx).includes(account);

  const loanHint = loan
    ? L(' <b>Úvěr:</b> zadej dluh kladně, mínus se doplní automaticky.',
      ' <b>Loan:</b> enter the debt as a positive number; the minus is added automatically.')
    : '';
  modal(`<div class="modal">
  <h3>${L('Stav účtu', 'Account balance')} — ${esc(account)}</h3>
  <p class="hint">${L(
    `Kolik na účtu reálně máš <b>dnes</b> (${fmtDate(today)}). Minulé položky se do něj nepočítají; naplánované budoucí pohyby ukážou, jak se vyvine do konce měsíce/roku.`,
    `How much you really have in this account <b>today</b> (${fmtDate(today)}). Past items do not count toward it; planned future movements show how it develops by the end of the month/year.`,
  )}${loanHint}</p>
  <label for="f_val">${loan ? L('Aktuální dluh', 'Current debt') : L('Aktuální stav', 'Current balance')}</label>
  <input id="f_val" inputmode="decimal" value="${prefill(estimate, loan)}">
  <label for="f_date">${L('Ke dni', 'As of')} <span class="opt">${L('(např. den výpisu z banky)', '(e.g. the day of a bank statement)')}</span></label>
  <input id="f_date" type="date" value="${today}">
  ${actions('save', L('Uložit', 'Save'))}
</div>`);

  const field = document.getElementById('f_val');
  const dateField = document.getElementById('f_date');
  const button = document.getElementById('save');
  // A balance from a statement of another day is entered as of that day: the estimate to compare
  // with is the one for that day, and the field follows it while the user has not typed a value.
  let day = today;
  let estimateOn = estimate;
  let shown = field.value;
  dateField.onchange = () => {
    if (typedDateProblem(dateField.value)) return;
    clearBad(dateField);
    day = dateField.value;
    estimateOn = accountBalance(modelContext(state), account, day);
    if (field.value === shown) field.value = shown = prefill(estimateOn, loan);
  };
  // One confirmation saves once, however many clicks or Enters reach the button meanwhile.
  let done = false;
  button.onclick = () => {
    if (done) return;
    const dateProblem = typedDateProblem(dateField.value);
    if (dateProblem) {
      markBad(dateField, dateMessage(dateProblem, dateField.value), { inline: true });
      dateField.focus();
      return;
    }
    if (dateField.value !== day) dateField.onchange();
    const typed = parseAmount(field.value);
    if (Number.isNaN(typed)) {
      // Nothing is written; the dialog stays with the reason under the field.
      markBad(field, amountMessage(field.value), { inline: true });
      focusSelected(field);
      return;
    }
    done = true;
    const value = storedValue(typed, loan);
    pushUndo();
    state.ledger = withAnchor(state.ledger, account, day, value);
    persist();
    closeModal();
    flash(balanceSetMessage(value - estimateOn));
  };
  focusSelected(field);
}

// The all-balances dialog's fields read: {values: [{field, value}], bad: [field]}; an empty field
// skips its account.
export function readBalances(fields) {
  const values = [];
  const bad = [];
  for (const field of fields) {
    const text = field.value.trim();
    if (text === '') continue;
    const value = parseAmount(text);
    if (Number.isNaN(value)) bad.push(field);
    else values.push({ field, value });
  }
  return { values, bad };
}

export function openSetAllBalances() {
  const ctx = modelContext(state);
  const today = ctx.today;
  const loans = new Set(loanAccounts(ctx));
  const rows = accountsInLedger(ctx).map((name) => {
    const loan = loans.has(name);
    const note = loan ? `<small>${L('dluh (kladně)', 'debt (positive)')}</small>` : '';
    const value = prefill(accountBalance(ctx, name, today), loan);
    return `<div class="sab-row"><span class="sab-name">${esc(name)}${note}</span>`
      + `<input class="sab-val" inputmode="decimal" data-acct="${esc(name)}" data-loan="${loan ? 1 : 0}" value="${value}"></div>`;
  }).join('');

  modal(`<div class="modal wide">
  <h3>${L('Aktuální stav účtů', 'Current account balances')} — ${fmtDate(today)}</h3>
  <p class="hint">${L(
    'Napiš, kolik na účtech <b>reálně</b> máš teď. Uloží se jako dnešní ruční stav; minulost se neřeší, naplánované budoucí pohyby ukážou výhled. Úvěr zadej kladně, prázdné pole účet přeskočí.',
    'Enter how much you <b>really</b> have in your accounts now. It is saved as todays manual balance; the past is ignored, planned future movements show the outlook. Enter a loan as positive; an empty field skips the account.',
  )}</p>
  <div class="sab-list">${rows}</div>
  ${actions('sabSave', L('Uložit stavy', 'Save balances'))}
</div>`);

  const fields = Array.from(document.querySelectorAll('#modalRoot .sab-val'));
  let done = false;
  document.getElementById('sabSave').onclick = () => {
    if (done) return;
    // The balances are saved together or not at all: while one field does not read as a number,
    // nothing is written and every such field says why.
    const typed = readBalances(fields);
    if (typed.bad.length) {
      for (const f of fields) if (!typed.bad.includes(f)) clearBad(f);
      for (const f of typed.bad) markBad(f, amountMessage(f.value), { inline: true });
      focusSelected(typed.bad[0]);
      return;
    }
    done = true;
    pushUndo();
    let ledger = state.ledger;
    for (const { field: f, value } of typed.values) {
      ledger = withAnchor(ledger, f.dataset.acct, today, storedValue(value, f.dataset.loan === '1'));
    }
    const n = typed.values.length;
    state.ledger = ledger;
    state.reanchorDismissed = false;
    persist();
    closeModal();
    flash(L(`Uloženo ${n} stavů k dnešku.`, `Saved ${n} balances as of today.`));
  };
  focusSelected(fields[0]);
}
