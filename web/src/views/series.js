// The month list's row operations: repeat an item into months of the viewed year as a linked
// series, delete a row (one or its whole series), and save an edited row (asking one or all for a
// series row). Each holds a ledger position; before it writes it checks that the ledger still
// holds, at that position, the very row it showed — Ctrl+Z, an import or a profile switch may have
// replaced the ledger meanwhile — and otherwise changes nothing and draws the page afresh.

import { state } from '../state.js';
import { L, MONTHS } from '../i18n.js';
import { fmt, esc } from '../format.js';
import { modal, closeModal, flash } from '../shell.js';
import { pushUndo, persist, saveSoon } from '../storage.js';
import { renderAll, renderMain } from '../redraw.js';
import { renderSide } from './side.js';
import {
  newLinkId, seriesIndices, repeatPreselect, monthsFrom, readRowEdit, rowEditProblem, rowChanged,
  editedRow, applySeriesEdit, removeRows, nextMonths, applyRepeatTo, followingIndices,
} from '../model/series.js';
import { shownRow, setShownRow } from './listed.js';
import { rowFields } from './rowcells.js';
import { amountMessage, dateMessage, elsewhereNote, markBad, clearBad } from './typed.js';

const rowLabel = (popis, kategorie) => popis || kategorie || L('položka', 'item');

// The row at idx, if it is still the one the list showed; otherwise null (and a redraw when the
// list is out of date).
function listedRow(idx) {
  const row = state.ledger[idx];
  if (!row) return null;
  const seen = shownRow(idx);
  if (seen !== undefined && seen !== row) {
    renderAll();
    return null;
  }
  return row;
}

// A dialog's confirmation: go on only while the position still holds the row the dialog showed.
function stillThere(idx, row) {
  if (state.ledger[idx] === row) return true;
  closeModal();
  renderAll();
  return false;
}

// A series dialog's choice: while the position still holds the row the dialog showed, one undo
// step replaces the ledger by change(ledger), which is then saved and drawn afresh.
const choice = (idx, row, change) => () => {
  if (!stillThere(idx, row)) return;
  closeModal();
  if (!pushUndo()) return;
  state.ledger = change(state.ledger);
  persist();
};

const seriesHint = (label, n) =>
  `<b>${esc(label)}</b> ${L('je v sérii o', 'is in a series of')} <b>${n}</b> ${L('položkách.', 'items.')}`;

// ───────────── Repeat into months ─────────────

export function openMakeRegular(idx) {
  const src = listedRow(idx);
  if (!src) return;
  const year = state.viewYear;
  const day = Number(String(src.datum).slice(8, 10));
  const srcMonth = Number(String(src.datum).slice(5, 7)) - 1;
  const on = new Set(repeatPreselect(state.ledger, idx));
  const next = nextMonths(src.datum, 12);
  const nextNote = L(
    `${MONTHS[next[0].month0]} ${next[0].year} – ${MONTHS[next[11].month0]} ${next[11].year}: dvanáct měsíců po měsíci položky, i do dalšího roku.`,
    `${MONTHS[next[0].month0]} ${next[0].year} – ${MONTHS[next[11].month0]} ${next[11].year}: the twelve months after the item's month, into the next year too.`,
  );
  const buttons = MONTHS.map((name, m) =>
    `<button type="button" class="mbtn${on.has(m) ? ' on' : ''}" data-m="${m}">${name}</button>`).join('');
  modal(`<div class="modal">
  <h3>${L('Zopakovat do měsíců', 'Repeat into months')}</h3>
  <div class="hint"><b>${esc(rowLabel(src.popis, src.kategorie))}</b> · ${fmt(src.castka)} · ${L('den', 'day')} ${day}.<br>${L(
    `Zmáčkni měsíce, ve kterých má platba být (roku ${year}). Existující se jen připojí, duplikát nevznikne.`,
    `Pick the months the payment should occur in (year ${year}). Existing ones are just linked in, no duplicate is created.`,
  )}</div>
  <div class="segbtns wrap mrange" id="mRange"><button type="button" data-r="year" class="on">${L(`měsíce roku ${year}`, `months of ${year}`)}</button><button type="button" data-r="next">${L('na dalších 12 měsíců', 'for the next 12 months')}</button></div>
  <div class="mgrid">${buttons}</div>
  <div class="mquick"><button type="button" id="mAll" class="toolbtn tiny">${L('vybrat vše', 'select all')}</button><button type="button" id="mRest" class="toolbtn tiny">${L('od tohoto měsíce dál', 'from this month on')}</button></div>
  <div class="mnext hidden" id="mNextNote">${nextNote}</div>
  <label>${L('Když vyjde na víkend nebo svátek', 'When it falls on a weekend or holiday')}</label>
  <div class="segbtns wrap mshift" id="mShift"><button type="button" data-s="none" class="on">${L('nechat', 'keep the date')}</button><button type="button" data-s="before">${L('pracovní den před', 'working day before')}</button><button type="button" data-s="after">${L('pracovní den po', 'working day after')}</button></div>
  <div class="actions"><button type="button" class="toolbtn" onclick="closeModal()">${L('Zrušit', 'Cancel')}</button><button type="button" id="save" class="toolbtn primary">${L('Vytvořit', 'Create')}</button></div>
</div>`);

  const root = document.getElementById('modalRoot');
  const monthButtons = [...root.querySelectorAll('.mbtn')];
  const setOn = (pick) => { for (const b of monthButtons) b.classList.toggle('on', pick(Number(b.dataset.m))); };
  for (const b of monthButtons) b.onclick = () => b.classList.toggle('on');
  root.querySelector('#mAll').onclick = () => setOn(() => true);
  root.querySelector('#mRest').onclick = () => {
    const from = new Set(monthsFrom(srcMonth));
    setOn((m) => from.has(m));
  };
  // The range and the move off days off hold for this run of the dialog only.
  let range = 'year';
  let shift = 'none';
  const segment = (id, key, set) => {
    for (const b of root.querySelectorAll(`#${id} button`)) {
      b.onclick = () => {
        for (const o of root.querySelectorAll(`#${id} button`)) o.classList.toggle('on', o === b);
        set(b.dataset[key]);
      };
    }
  };
  segment('mRange', 'r', (r) => {
    range = r;
    for (const el of root.querySelectorAll('.mgrid, .mquick')) el.classList.toggle('hidden', r === 'next');
    root.querySelector('#mNextNote').classList.toggle('hidden', r !== 'next');
  });
  segment('mShift', 's', (v) => { shift = v; });
  root.querySelector('#save').onclick = () => {
    const months = monthButtons.filter((b) => b.classList.contains('on')).map((b) => Number(b.dataset.m));
    if (range === 'year' && !months.length) {
      alert(L('Vyber aspoň jeden měsíc.', 'Pick at least one month.'));
      return;
    }
    if (!stillThere(idx, src) || !pushUndo()) return;
    const targets = range === 'next' ? next : months.map((month0) => ({ year, month0 }));
    const r = applyRepeatTo(state.ledger, idx, targets, newLinkId(Date.now()), shift);
    state.ledger = r.ledger;
    persist();
    closeModal();
    flash(L(`Série: ${r.added} nových, ${r.adopted} připojeno (bez duplikátů).`,
      `Series: ${r.added} new, ${r.adopted} linked (no duplicates).`));
  };
}

// ───────────── Delete ─────────────

export function delItem(idx) {
  const row = listedRow(idx);
  if (!row) return;
  if (!row.link) {
    if (!pushUndo()) return;
    state.ledger = removeRows(state.ledger, idx, 'one');
    persist();
    return;
  }
  const n = seriesIndices(state.ledger, row.link).length;
  const following = followingIndices(state.ledger, idx).length;
  modal(`<div class="modal">
  <h3>${L('Smazat opakovanou položku', 'Delete recurring item')}</h3>
  <div class="hint">${seriesHint(rowLabel(row.popis, row.kategorie), n)}</div>
  <div class="del-opts">
    <button type="button" id="delOne" class="toolbtn danger">${L('Smazat jen tuto', 'Delete just this one')}</button>
    <button type="button" id="delFrom" class="toolbtn danger">${L('Smazat tento a další', 'Delete this and following')} (${following})</button>
    <button type="button" id="delAllS" class="toolbtn danger">${L('Smazat celou sérii', 'Delete the whole series')} (${n})</button>
  </div>
  <div class="actions"><button type="button" class="toolbtn" onclick="closeModal()">${L('Zrušit', 'Cancel')}</button></div>
</div>`);
  const root = document.getElementById('modalRoot');
  root.querySelector('#delOne').onclick = choice(idx, row, (ledger) => removeRows(ledger, idx, 'one'));
  root.querySelector('#delFrom').onclick = choice(idx, row, (ledger) => removeRows(ledger, idx, 'following'));
  root.querySelector('#delAllS').onclick = choice(idx, row, (ledger) => removeRows(ledger, idx, 'all'));
}

// ───────────── Save an edited row ─────────────

// Reads the row's editor and saves a real change. A one-off row takes the light path: the row is
// written, the ledger saved and only the sidebar redrawn, so the list — and the field the user is
// in — stays as it is until the next full render; true then, and the caller redraws the calendar
// and its panel, whose sums changed.
export function saveRow(idx) {
  const el = document.querySelector(`#main .erow[data-idx="${idx}"]`);
  if (!el) return;
  const row = listedRow(idx);
  if (!row) return;
  const typed = rowFields(el);
  if (refusedRow(el, typed)) return;
  const v = readRowEdit(typed);
  if (!v || !rowChanged(row, v)) return;
  if (row.link) {
    confirmSeriesEdit(idx, v.datum, v.ucet, v.kategorie, v.popis, v.castka, v.protiucet);
    return;
  }
  if (!pushUndo()) return;
  const next = editedRow(row, v);
  state.ledger[idx] = next;
  setShownRow(idx, next);
  saveSoon();
  renderSide();
  flashWhereTo(v.datum);
  return true;
}

// A row that cannot be saved says why on the field at fault (and in a flash, as the row has no
// room for a note); true when it was refused. An emptied date field is left to the user to fill;
// a date text that names no day is marked.
function refusedRow(el, typed) {
  const date = el.querySelector('.ie-datum');
  const amount = el.querySelector('.ie-castka');
  const p = typed.dateUnread ? { field: 'datum', problem: 'unread' } : rowEditProblem(typed);
  if (!p || p.field !== 'datum') clearBad(date);
  if (!p || p.field !== 'castka') clearBad(amount);
  if (!p) return false;
  if (p.field === 'datum' && p.problem === 'missing') return true;
  const message = p.field === 'datum' ? dateMessage(p.problem, typed.datum) : amountMessage(typed.castka);
  markBad(p.field === 'datum' ? date : amount, message);
  flash(message);
  return true;
}

const flashWhereTo = (datum) => {
  const where = elsewhereNote(datum, state.viewYear, state.viewMonth);
  if (where) flash(where);
};

export function confirmSeriesEdit(idx, datum, ucet, kategorie, popis, castka, protiucet) {
  const row = state.ledger[idx];
  if (!row || !row.link) return;
  const v = { datum, ucet, kategorie, popis, castka, protiucet };
  const n = seriesIndices(state.ledger, row.link).length;
  modal(`<div class="modal">
  <h3>${L('Změnit opakovanou položku', 'Edit recurring item')}</h3>
  <div class="hint">${seriesHint(rowLabel(popis, kategorie), n)} ${L('Kam má změna platit?', 'Where should the change apply?')}</div>
  <div class="del-opts">
    <button type="button" id="seJen" class="toolbtn primary">${L('Jen tento měsíc', 'Just this month')}</button>
    <button type="button" id="seVse" class="toolbtn">${L('Celá série', 'The whole series')} (${n})</button>
  </div>
  <div class="actions"><button type="button" id="seCancel" class="toolbtn">${L('Zrušit', 'Cancel')}</button></div>
</div>`);
  const root = document.getElementById('modalRoot');
  // A saved change that took the item out of the viewed month says where it went.
  const thenFlash = (run) => () => {
    const before = state.ledger;
    run();
    if (state.ledger !== before) flashWhereTo(datum);
  };
  root.querySelector('#seJen').onclick = thenFlash(choice(idx, row, (ledger) => applySeriesEdit(ledger, idx, v, 'one')));
  root.querySelector('#seVse').onclick = thenFlash(choice(idx, row, (ledger) => applySeriesEdit(ledger, idx, v, 'all')));
  // The row still shows the typed values: draw it again from the stored row.
  root.querySelector('#seCancel').onclick = () => {
    closeModal();
    renderMain();
  };
}
