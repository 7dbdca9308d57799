// Language and currency tables, the text picker L and applyLang.
// Everything the user reads exists in Czech and English; the pair is picked at render time.
// No DOM access at module level: applyLang touches the document only when it is called.

import { state } from './state.js';

export const VERSION = '0.9';

export const MONTHS_CS = ['Leden', 'Únor', 'Březen', 'Duben', 'Květen', 'Červen',
  'Červenec', 'Srpen', 'Září', 'Říjen', 'Listopad', 'Prosinec'];
export const MONTHS_EN = ['January', 'February', 'March', 'April', 'May', 'June',
  'July', 'August', 'September', 'October', 'November', 'December'];

// Monday first, like the calendar.
export const DOW_CS = ['Po', 'Út', 'St', 'Čt', 'Pá', 'So', 'Ne'];
export const DOW_EN = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];

// Tables of the language in force; applyLang switches them. Live bindings, so importers always
// see the current table.
export let MONTHS = MONTHS_CS;
export let DOW = DOW_CS;

// Display currencies. Amounts are never converted: the currency only decides symbol and position.
// The first entry is the fallback for an unknown code.
export const CURRENCIES = [
  { code: 'CZK', symbol: 'Kč', pos: 'after' },
  { code: 'EUR', symbol: '€', pos: 'after' },
  { code: 'USD', symbol: '$', pos: 'before' },
];

// Languages offered by the switch in the About dialog, in this order.
export const LANGUAGES = [
  { code: 'cs', label: 'CZ' },
  { code: 'en', label: 'EN' },
];

// Title-bar buttons whose texts follow the language. The static document carries the Czech
// texts. A button with a keyboard shortcut names it in its tooltip.
export const TITLE_BUTTONS = [
  { id: 'btnAdd', cs: '+ Položka', en: '+ Item', tipCs: 'Nová položka (Ctrl+N)', tipEn: 'New item (Ctrl+N)' },
  { id: 'btnUndo', cs: '↶ Zpět', en: '↶ Undo',
    tipCs: 'Vrátit poslední změnu (Ctrl+Z) · znovu provést: Ctrl+Shift+Z nebo Ctrl+Y',
    tipEn: 'Undo last change (Ctrl+Z) · redo: Ctrl+Shift+Z or Ctrl+Y' },
  { id: 'btnImport', cs: 'Import CSV', en: 'Import CSV',
    tipCs: 'Načíst data z CSV souboru', tipEn: 'Load data from a CSV file' },
  { id: 'btnExport', cs: 'Export', en: 'Export',
    tipCs: 'Export CSV nebo PDF, měsíc/rok/vše', tipEn: 'Export CSV or PDF — month/year/all' },
  { id: 'btnDelMonth', cs: 'Smazat měsíc', en: 'Delete month',
    tipCs: 'Smazat položky zobrazeného měsíce', tipEn: 'Delete items of the shown month' },
  { id: 'btnDelAll', cs: 'Smazat vše', en: 'Delete all',
    tipCs: 'Smazat všechna data', tipEn: 'Delete all data' },
  { id: 'btnAbout', cs: 'ⓘ O aplikaci', en: 'ⓘ About',
    tipCs: 'O aplikaci · měna · jazyk', tipEn: 'About · currency · language' },
];

const MONTHS_EN_SHORT = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

function dateParts(iso) {
  const [y, m, d] = String(iso).split('-');
  return [y, parseInt(m, 10), parseInt(d, 10)];
}

// A whole date as the language writes it: "15. 12. 2026" / "15 Dec 2026".
export function fmtDate(iso) {
  const [y, m, d] = dateParts(iso);
  return state.lang === 'en' ? `${d} ${MONTHS_EN_SHORT[m - 1]} ${y}` : `${d}. ${m}. ${y}`;
}

// A day of the year without the year: "15. 12." / "15 Dec".
export function fmtDay(iso) {
  const [, m, d] = dateParts(iso);
  return state.lang === 'en' ? `${d} ${MONTHS_EN_SHORT[m - 1]}` : `${d}. ${m}.`;
}

// The form of a counted noun: Czech has one for 1, one for 2–4 and one for 5 and more (and 0);
// English one for 1 and one for the rest.
export function plural(n, [cs1, cs2, cs5], [en1, enN]) {
  const a = Math.abs(n);
  if (state.lang === 'en') return a === 1 ? en1 : enN;
  return a === 1 ? cs1 : a >= 2 && a <= 4 ? cs2 : cs5;
}

// Picks the English text when the language is English, the Czech one otherwise.
export function L(cs, en) {
  return state.lang === 'en' ? en : cs;
}

// The currency entry in force; CZK when the code is unknown.
export function getCur() {
  return CURRENCIES.find((c) => c.code === state.currency) || CURRENCIES[0];
}

// Switches the month and weekday tables, the document's language attribute and the title-bar
// texts to the language in force. Re-renders nothing; the caller does that when it needs to.
export function applyLang() {
  const en = state.lang === 'en';
  MONTHS = en ? MONTHS_EN : MONTHS_CS;
  DOW = en ? DOW_EN : DOW_CS;
  if (typeof document === 'undefined') return;
  document.documentElement.lang = en ? 'en' : 'cs';
  for (const b of TITLE_BUTTONS) {
    const el = document.getElementById(b.id);
    if (!el) continue;
    el.textContent = en ? b.en : b.cs;
    if (b.tipCs !== null) el.title = en ? b.tipEn : b.tipCs;
  }
  tellHost(en ? 'en' : 'cs');
}

// The host shows the page's alert and confirm as message boxes of its own, with buttons in the
// page's language.
function tellHost(language) {
  if (typeof window === 'undefined') return;
  try {
    const win = window.__HOST__?.window?.getCurrentWindow?.();
    if (win && typeof win.setLanguage === 'function') {
      Promise.resolve(win.setLanguage(language)).catch((err) => console.warn('setLanguage', err));
    }
  } catch (err) {
    console.warn('setLanguage', err);
  }
}
