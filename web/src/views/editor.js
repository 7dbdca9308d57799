// The item editor (a new movement or a change of one, with the frequent items as one-click chips)
// and the day dialog (the movements of one calendar day: edit, delete, add on that day).
//
// Both dialogs may hold a ledger position. The ledger can be replaced while they are open (undo,
// an import, a profile switch), so before writing they check that the position still holds the
// very row object they showed; if not, they write nothing and show the current state instead.

import { state } from '../state.js';
import { L, fmtDate } from '../i18n.js';
import { fmt, cls, esc } from '../format.js';
import { todayISO, typedDateProblem } from '../dates.js';
import { parseAmount } from '../csv.js';
import { modal, closeModal, flash } from '../shell.js';
import { pushUndo, persist } from '../storage.js';
import { renderAll } from '../redraw.js';
import {
  modelContext, flowAccounts, cashAccounts, accountsInLedger, frequentItems, itemsOnDay, isInternalTransfer,
} from '../model/index.js';
import { catDatalist } from './categories.js';
import { amountMessage, dateMessage, elsewhereNote, markBad } from './typed.js';

export const FREQUENT_CHIPS = 6;

const listOf = (sign) => (sign === 'in' ? 'catlist-in' : 'catlist-out');
const signOf = (castka) => (castka === undefined || castka === null || castka < 0 ? 'out' : 'in');
// The amount field shows a plain magnitude; −0 and 0 both read "0".
const magnitudeText = (castka) => String(Math.abs(castka));

// The account a new item goes to unless told otherwise: the one the user's last new item went to
// in this session, else the first configured cash account. Not the first in ledger order: that
// order follows the rows, so a balance entered on another account would move the choice by itself.
export function preferredAccount(ctx, offered, lastAdded) {
  if (lastAdded && offered.includes(lastAdded)) return lastAdded;
  const first = cashAccounts(ctx).find((name) => offered.includes(name));
  return first ?? offered[0] ?? '';
}

// Everything the editor shows when it opens, from the ledger and the arguments of openAdd.
export function prepareEditor(ctx, dateISO, editIndex, preset, lastAdded = null) {
  const edited = editIndex !== undefined && editIndex !== null ? ctx.ledger[editIndex] || null : null;
  const p = edited ? {} : (preset || {});
  const offered = flowAccounts(ctx);
  const account = edited ? edited.ucet : (p.ucet ?? preferredAccount(ctx, offered, lastAdded));
  const accounts = offered.includes(account) ? offered : [account, ...offered];
  const castka = edited ? edited.castka : p.castka;
  const hasAmount = typeof castka === 'number' && Number.isFinite(castka);

  const proti = edited ? (edited.protiucet || '') : '';
  const inLedger = accountsInLedger(ctx);
  const counters = proti && !inLedger.includes(proti) ? [proti, ...inLedger] : inLedger;

  return {
    edited,
    editIndex: edited ? editIndex : null,
    datum: edited ? edited.datum : (dateISO || ctx.today || todayISO()),
    accounts,
    account,
    kategorie: (edited ? edited.kategorie : p.kategorie) ?? '',
    popis: (edited ? edited.popis : p.popis) ?? '',
    sign: signOf(hasAmount ? castka : undefined),
    amount: hasAmount ? magnitudeText(castka) : '',
    counters,
    proti,
    frequent: edited ? [] : frequentItems(ctx, FREQUENT_CHIPS),
  };
}

// The movement the editor writes from its fields, or {error}: 'date' (no date), 'year' (a year
// outside the range a budget can mean) or 'amount' (a text that does not read as a number in
// full). An edited row keeps its series identifier and its interni and plan markers.
export function buildRecord(fields, edited) {
  const dateProblem = typedDateProblem(fields.datum);
  if (dateProblem === 'missing') return { error: 'date' };
  if (dateProblem === 'range') return { error: 'year' };
  const typed = parseAmount(fields.amount);
  if (Number.isNaN(typed)) return { error: 'amount' };
  const mag = Math.abs(typed);
  const castka = (fields.sign === 'out' ? -mag : mag) + 0; // + 0: never store −0
  const proti = fields.proti && fields.proti !== fields.ucet ? fields.proti : '';
  return {
    record: {
      datum: fields.datum,
      typ: 'pohyb',
      ucet: fields.ucet,
      kategorie: String(fields.kategorie ?? '').trim(),
      popis: fields.popis ?? '',
      castka,
      interni: edited ? edited.interni : 0,
      plan: edited ? edited.plan : 0,
      protiucet: proti,
      link: edited ? (edited.link || '') : '',
    },
  };
}

const option = (value, text, selected) =>
  `<option value="${esc(value)}"${selected ? ' selected' : ''}>${esc(text)}</option>`;

export function editorMarkup(e) {
  const editing = !!e.edited;
  const chips = e.frequent.length
    ? `<div class="quickrow"><span class="ql">${L('Časté:', 'Frequent:')}</span>`
      + e.frequent.map((f, i) => `<button type="button" class="qchip" data-i="${i}">${esc(f.popis)}</button>`).join('')
      + `</div>`
    : '';
  const signBtn = (sign, text) =>
    `<button type="button" data-sign="${sign}"${e.sign === sign ? ' class="on"' : ''}>${text}</button>`;
  const counters = option('', L('— žádný —', '— none —'), !e.proti)
    + e.counters.map((a) => option(a, a, a === e.proti)).join('');

  return `<div class="modal">
  <h3>${editing ? L('Upravit položku', 'Edit item') : L('Nová položka', 'New item')}</h3>
  ${chips}
  <div class="row">
    <div><label for="f_datum">${L('Datum', 'Date')}</label><input id="f_datum" type="date" value="${esc(e.datum)}"></div>
    <div><label for="f_ucet">${L('Účet', 'Account')}</label><select id="f_ucet">${e.accounts.map((a) => option(a, a, a === e.account)).join('')}</select></div>
  </div>
  <label for="f_popis">${L('Popis', 'Description')}</label>
  <input id="f_popis" value="${esc(e.popis)}" placeholder="${L('např. nájem', 'e.g. rent')}">
  <div class="row">
    <div><label>${L('Typ', 'Type')}</label><div class="segbtns wrap" id="signSel">${signBtn('out', L('Výdaj', 'Expense'))}${signBtn('in', L('Příjem', 'Income'))}</div></div>
    <div><label for="f_castka">${L('Částka', 'Amount')}</label><input id="f_castka" inputmode="decimal" value="${esc(e.amount)}" placeholder="1200"></div>
  </div>
  <label for="f_kat">${L('Kategorie', 'Category')} <span class="opt">(${L('nepovinné — napiš novou nebo vyber použitou', 'optional — type a new one or pick an existing one')})</span></label>
  <input id="f_kat" list="${listOf(e.sign)}" value="${esc(e.kategorie)}" placeholder="${L('napiš / vyber', 'type / pick')}">
  ${e.withLists ? catDatalist('catlist-out', 'expense') + catDatalist('catlist-in', 'income') : ''}
  <label for="f_proti">${L('Protiúčet', 'Counter-account')} <span class="opt">(${L('převod / splátka úvěru — nepovinné: částka se opačně připíše sem', 'transfer / loan payment — optional: the amount is added here with the opposite sign')})</span></label>
  <select id="f_proti">${counters}</select>
  <div class="actions"><button class="toolbtn" onclick="closeModal()">${L('Zrušit', 'Cancel')}</button><button id="save" class="toolbtn primary">${editing ? L('Uložit změny', 'Save changes') : L('Uložit', 'Save')}</button></div>
</div>`;
}

// The ledger was replaced under an open dialog: write nothing, show what is there now.
function staleDialog() {
  closeModal();
  renderAll();
  flash(L('Položka se mezitím změnila; nic se neuložilo.', 'The item changed meanwhile; nothing was saved.'));
}

// The account of the last item added through the editor in this session (never stored).
let lastAddedAccount = null;

// The item editor: a new item (dated dateISO or today, pre-filled from preset), or the ledger row
// at editIndex.
export function openAdd(dateISO, editIndex, preset) {
  const e = prepareEditor(modelContext(state), dateISO, editIndex, preset, lastAddedAccount);
  // The month list carries the same two suggestion lists; one copy of each id on the page.
  e.withLists = !document.getElementById('catlist-out');
  modal(editorMarkup(e));

  const $ = (id) => document.getElementById(id);
  const kat = $('f_kat');
  const ucet = $('f_ucet');
  let sign = e.sign;
  const signButtons = Array.from(document.querySelectorAll('#signSel button'));
  const setSign = (s) => {
    sign = s;
    for (const b of signButtons) b.classList.toggle('on', b.dataset.sign === s);
    kat.setAttribute('list', listOf(s));
  };
  for (const b of signButtons) b.onclick = () => setSign(b.dataset.sign);

  for (const chip of document.querySelectorAll('#modalRoot .qchip')) {
    chip.onclick = () => {
      const f = e.frequent[Number(chip.dataset.i)];
      if (!f) return;
      setSign(signOf(f.castka));
      $('f_popis').value = f.popis;
      $('f_castka').value = magnitudeText(f.castka);
      if (f.ucet && e.accounts.includes(f.ucet)) ucet.value = f.ucet;
      kat.value = f.kategorie || '';
    };
  }

  // One confirmation saves once, however many clicks or Enters reach the button meanwhile.
  let done = false;
  $('save').onclick = () => {
    if (done) return;
    const built = buildRecord({
      datum: $('f_datum').value,
      ucet: ucet.value,
      popis: $('f_popis').value,
      kategorie: kat.value,
      amount: $('f_castka').value,
      sign,
      proti: $('f_proti').value,
    }, e.edited);
    if (built.error === 'date') { window.alert(L('Vyber datum', 'Pick a date')); return; }
    if (built.error === 'year') { refuse($('f_datum'), dateMessage('range', $('f_datum').value)); return; }
    if (built.error === 'amount') {
      const amount = $('f_castka');
      if (amount.value.trim() === '') window.alert(L('Zadej částku', 'Enter an amount'));
      else refuse(amount, amountMessage(amount.value));
      return;
    }
    done = true;
    if (e.edited && state.ledger[e.editIndex] !== e.edited) { staleDialog(); return; }
    if (!pushUndo()) { done = false; return; }
    if (e.edited) state.ledger[e.editIndex] = built.record;
    else {
      state.ledger.push(built.record);
      lastAddedAccount = built.record.ucet;
    }
    persist();
    closeModal();
    const where = elsewhereNote(built.record.datum, state.viewYear, state.viewMonth);
    if (where) flash(where);
  };
  // A field that cannot be saved is marked with the reason under it, and keeps the focus.
  const refuse = (field, message) => {
    markBad(field, message, { inline: true });
    field.focus();
  };
  $('f_popis').focus();
}

// ───────────── Day dialog ─────────────

// The movements of a day that the calendar shows (flow accounts, transfers included), in ledger
// order, each with its ledger position.
export function dayItems(ctx, dateISO) {
  const rows = itemsOnDay(ctx, dateISO);
  if (!rows.length) return [];
  const wanted = new Set(rows);
  const pos = new Map();
  const ledger = ctx.ledger;
  for (let i = 0; i < ledger.length && pos.size < wanted.size; i++) {
    if (wanted.has(ledger[i])) pos.set(ledger[i], i);
  }
  return rows.map((row) => ({ row, index: pos.get(row), transfer: isInternalTransfer(ctx, row) }));
}

export function dayMarkup(dateISO, items, today) {
  const list = items.length
    ? items.map(({ row, index, transfer }) => {
      const label = (transfer ? '⇄ ' : '') + (row.popis || row.kategorie || '—');
      const badges = (transfer ? `<span class="badge">${L('převod', 'transfer')}</span>` : '')
        + (row.datum > today ? `<span class="badge">${L('budoucí', 'future')}</span>` : '');
      return `<div class="di" data-edit="${index}"><span>${esc(label)}${badges}</span>`
        + `<span><b class="${transfer ? 'mut' : cls(row.castka)}">${fmt(row.castka)}</b>`
        + `<button class="x" data-i="${index}">✕</button></span></div>`;
    }).join('')
    : `<div class="empty-note">${L('žádné položky', 'no items')}</div>`;
  return `<div class="modal wide">
  <h3>${fmtDate(dateISO)}</h3>
  <div class="hint">${L('klik na položku = upravit · ✕ = smazat', 'click an item = edit · ✕ = delete')}</div>
  <div class="daylist">${list}</div>
  <div class="actions"><button class="toolbtn" onclick="closeModal()">${L('Zavřít', 'Close')}</button><button id="addHere" class="toolbtn primary">+ ${L('Přidat na tento den', 'Add on this day')}</button></div>
</div>`;
}

export function openDay(dateISO) {
  const ctx = modelContext(state);
  const items = dayItems(ctx, dateISO);
  modal(dayMarkup(dateISO, items, ctx.today));

  const byIndex = new Map(items.map((it) => [it.index, it.row]));
  // The row shown at a position is still the one there, or the list is shown afresh.
  const stillThere = (i) => {
    if (state.ledger[i] === byIndex.get(i)) return true;
    openDay(dateISO);
    return false;
  };

  const addHere = document.getElementById('addHere');
  addHere.onclick = () => openAdd(dateISO);
  for (const el of document.querySelectorAll('#modalRoot .di')) {
    const i = Number(el.dataset.edit);
    el.onclick = () => { if (stillThere(i)) openAdd(dateISO, i); };
  }
  for (const x of document.querySelectorAll('#modalRoot .di .x')) {
    const i = Number(x.dataset.i);
    x.onclick = (ev) => {
      ev.stopPropagation();
      if (!stillThere(i) || !pushUndo()) return;
      state.ledger.splice(i, 1);
      persist();
      openDay(dateISO);
    };
  }
  // Enter adds an item on this day: the key reaches the dialog only with the focus inside it.
  addHere.focus();
}
