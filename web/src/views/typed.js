// What a typed field says when its text cannot be saved, and where a saved item went. A field
// that cannot be saved is marked (class `bad`, aria-invalid, the reason as its tooltip) and, in a
// dialog, has the reason written under it; the mark goes as soon as the field is typed in again.

import { L, MONTHS } from '../i18n.js';
import { YEAR_MIN, YEAR_MAX } from '../dates.js';

// The reason an amount field's text is not saved.
export function amountMessage(text) {
  const t = String(text ?? '').trim();
  if (t === '') return L('Zadej částku', 'Enter an amount');
  return L(`„${t}" není částka: jen číslice, znaménko, oddělovače a měna.`,
    `"${t}" is not an amount: digits, a sign, separators and a currency only.`);
}

// The reason a date field's value is not saved ('missing' or 'range', as typedDateProblem says,
// or 'unread' for a typed text that names no day, given as `iso`).
export function dateMessage(problem, iso) {
  if (problem === 'unread') {
    const t = String(iso ?? '').trim();
    return L(`„${t}" není datum: napiš třeba 14. 12. 2026.`, `"${t}" is not a date: type e.g. 14 Dec 2026.`);
  }
  if (problem !== 'range') return L('Vyber datum', 'Pick a date');
  const year = Number(/^\d+/.exec(String(iso))?.[0]);
  return L(`Rok ${year} je mimo rozsah ${YEAR_MIN}–${YEAR_MAX}; nic se neuložilo.`,
    `The year ${year} is outside ${YEAR_MIN}–${YEAR_MAX}; nothing was saved.`);
}

// The note after a save into a month other than the viewed one: the item left the view, so say
// where it is. Empty when it stays in view.
export function elsewhereNote(datum, viewYear, viewMonth) {
  const y = Number(String(datum).slice(0, 4));
  const m = Number(String(datum).slice(5, 7)) - 1;
  if (!(m >= 0 && m <= 11) || (y === viewYear && m === viewMonth)) return '';
  return L(`Uloženo do: ${MONTHS[m].toLocaleLowerCase('cs')} ${y}`, `Saved to ${MONTHS[m]} ${y}`);
}

const kept = new WeakMap(); // field → its own tooltip before it was marked

// Marks a field; with `inline`, the reason is also written in an element right after it.
export function markBad(field, message, { inline = false } = {}) {
  if (!field) return;
  if (!kept.has(field)) kept.set(field, field.getAttribute('title'));
  field.classList.add('bad');
  field.setAttribute('aria-invalid', 'true');
  field.title = message;
  if (inline) {
    let note = field.nextElementSibling;
    if (!note || !note.classList.contains('field-err')) {
      note = field.ownerDocument.createElement('div');
      note.className = 'field-err';
      note.setAttribute('role', 'alert');
      field.after(note);
    }
    note.textContent = message;
  }
  if (!field.dataset.badWired) {
    field.dataset.badWired = '1';
    field.addEventListener('input', () => clearBad(field));
  }
}

export function clearBad(field) {
  if (!field || !field.classList.contains('bad')) return;
  field.classList.remove('bad');
  field.removeAttribute('aria-invalid');
  const title = kept.get(field);
  if (title === null || title === undefined) field.removeAttribute('title');
  else field.title = title;
  kept.delete(field);
  const note = field.nextElementSibling;
  if (note && note.classList.contains('field-err')) note.remove();
}
