// The fields of a Month list row in their two forms. At rest a row is drawn with light cells:
// spans that look exactly like the fields (same box, same text) but cost the engine a fraction
// of a form field to style and lay out. A row turns into real fields when it is pressed or
// focused, and back into light cells when the focus leaves it with nothing left unsaved. The date
// is a text field in the page's language with a drawn month grid (datepick.js); the accounts are
// selects with the page's drawn option list.
//
// Every cell, light or real, keeps the class of its field (`ie-datum`, `ie-popis`, `ie-castka`,
// `ie-ucet`, `ie-kat`, `ie-proti`); a light cell holds its field's value in `data-v`.

import { state } from '../state.js';
import { L, fmtDate } from '../i18n.js';
import { esc } from '../format.js';
import { parseAmount } from '../csv.js';
import { readTypedDate } from '../model/datetext.js';
import { enhanceSelects } from '../shell.js';

// The accounts the rows offer, set with each list: { flow, all } (see month.js).
let choices = { flow: [], all: [] };
export function setRowChoices(next) {
  choices = next;
}

const noProti = () => L('— bez protiúčtu —', '— no counter-account —');
const protiTip = () => L('protiúčet (převod / splátka úvěru)', 'counter-account (transfer / loan payment)');
export const FIELDS = ['ie-datum', 'ie-popis', 'ie-castka', 'ie-ucet', 'ie-kat', 'ie-proti'];
const SELECTS = new Set(['ie-ucet', 'ie-proti']);

const groupers = new Map();
function grouper(cents) {
  const locale = state.lang === 'en' ? 'en-US' : 'cs-CZ';
  const key = `${locale}${cents ? ':cents' : ''}`;
  let g = groupers.get(key);
  if (!g) {
    g = new Intl.NumberFormat(locale, { minimumFractionDigits: cents ? 2 : 0, maximumFractionDigits: 2, useGrouping: true });
    groupers.set(key, g);
  }
  return g;
}

// An amount field's text at rest, as the page's other amounts read: grouped, with the minus sign
// of an expense ("−16 500"); an amount with cents shows both digits ("706,40", not "706,4"). A
// text that is not a number stays as typed.
export function restingAmount(text, sign) {
  const n = parseAmount(text);
  if (!Number.isFinite(n)) return String(text ?? '');
  const abs = Math.abs(n);
  return (sign === 'out' && abs !== 0 ? '\u2212' : '') + grouper(!Number.isInteger(abs)).format(abs);
}

// The texts a row's fields hold for a stored row: { datum, popis, castka, ucet, kategorie,
// protiucet }, the date and the amount as their fields show them.
export function cellTexts(r, plain) {
  return {
    datum: r.datum ? fmtDate(r.datum) : '',
    popis: r.popis ?? '',
    castka: plain,
    ucet: r.ucet ?? '',
    kategorie: r.kategorie ?? '',
    protiucet: r.protiucet || '',
  };
}

const KEY = {
  'ie-datum': 'datum', 'ie-popis': 'popis', 'ie-castka': 'castka', 'ie-ucet': 'ucet', 'ie-kat': 'kategorie', 'ie-proti': 'protiucet',
};

function lightCell(c, v, sign, list) {
  const value = v[KEY[c]];
  let shown = value;
  let extra = '';
  let data = value;
  if (c === 'ie-datum') {
    // A date typed in any of the accepted forms rests in the page's language.
    data = readTypedDate(value) || '';
    if (data) shown = fmtDate(data);
  }
  else if (c === 'ie-popis') extra = ` data-ph="${L('popis', 'description')}"`;
  else if (c === 'ie-kat') extra = ` list="${list}" data-ph="${L('kategorie', 'category')}"`;
  else if (c === 'ie-castka') {
    shown = restingAmount(value, sign);
    extra = ` data-ph="${L('částka', 'amount')}"`;
  } else if (c === 'ie-proti') {
    shown = value || noProti();
    extra = ` title="${protiTip()}"`;
  }
  return `<span class="${c} lt${SELECTS.has(c) ? ' lt-sel' : ''}" tabindex="0" data-v="${esc(data)}"${extra}>${esc(shown)}</span>`;
}

const option = (value, text, selected) =>
  `<option value="${esc(value)}"${selected ? ' selected' : ''}>${esc(text)}</option>`;

function realCell(c, v, list) {
  const value = v[KEY[c]];
  switch (c) {
    case 'ie-datum':
      return `<input class="ie-datum" value="${esc(value)}" autocomplete="off" spellcheck="false" title="${L('datum (Alt+↓ kalendář)', 'date (Alt+↓ calendar)')}">`;
    case 'ie-popis':
      return `<input class="ie-popis" value="${esc(value)}" placeholder="${L('popis', 'description')}">`;
    case 'ie-castka':
      return `<input class="ie-castka" inputmode="decimal" value="${esc(value)}" placeholder="${L('částka', 'amount')}">`;
    case 'ie-kat':
      return `<input class="ie-kat" list="${list}" value="${esc(value)}" placeholder="${L('kategorie', 'category')}">`;
    case 'ie-ucet': {
      // An account the list does not offer (the row was drawn before it left the configuration)
      // is still shown, so the row keeps it.
      const names = value && !choices.flow.includes(value) ? [value, ...choices.flow] : choices.flow;
      return `<select class="ie-ucet">${names.map((a) => option(a, a, a === value)).join('')}</select>`;
    }
    default: {
      // A counter-account that is no longer a known account is still offered, so the row shows it
      // and a save of another field keeps it.
      const names = value && !choices.all.includes(value) ? [value, ...choices.all] : choices.all;
      return `<select class="ie-proti" title="${protiTip()}">${option('', noProti(), !value)}`
        + `${names.map((a) => option(a, a, a === value)).join('')}</select>`;
    }
  }
}

// The markup of one field cell, light or real, from the texts of the row's fields.
export function fieldCell(c, texts, sign, real) {
  const list = sign === 'out' ? 'catlist-out' : 'catlist-in';
  return real ? realCell(c, texts, list) : lightCell(c, texts, sign, list);
}

const isLight = (cell) => cell.classList.contains('lt');

// The texts a row's cells hold now, light or real.
export function rowTexts(el) {
  const out = {};
  for (const c of FIELDS) {
    const cell = el.querySelector(`.${c}`);
    if (!cell) continue;
    const k = KEY[c];
    if (!isLight(cell)) out[k] = cell.value;
    else if (c === 'ie-datum') out[k] = cell.dataset.v ? fmtDate(cell.dataset.v) : '';
    else out[k] = cell.dataset.v ?? '';
  }
  return out;
}

// What a row's fields say, for a save: the date as an ISO date (a text that is no date stays as
// typed, and `dateUnread` says so), the amount as typed, the sign from the sign switch.
export function rowFields(el) {
  const t = rowTexts(el);
  const date = el.querySelector('.ie-datum');
  const iso = date && isLight(date) ? date.dataset.v : readTypedDate(t.datum);
  return {
    datum: iso ?? t.datum,
    dateUnread: iso === null,
    popis: t.popis,
    sign: el.querySelector('.ie-sign').dataset.sign,
    castka: t.castka,
    ucet: t.ucet,
    kategorie: t.kategorie,
    protiucet: t.protiucet,
  };
}

const listOf = (el) => (el.querySelector('.ie-sign')?.dataset.sign === 'out' ? 'catlist-out' : 'catlist-in');

function fromMarkup(doc, html) {
  const t = doc.createElement('template');
  t.innerHTML = html;
  return t.content.firstElementChild;
}

// Turns a row's light cells into real fields, in place; the other elements of the row (the sign
// switch, the tags, the buttons) stay. Does nothing to a row that is already real.
export function realizeRow(el) {
  const cells = el.querySelectorAll('.lt');
  if (!cells.length) return;
  const texts = rowTexts(el);
  const sign = el.querySelector('.ie-sign').dataset.sign;
  for (const cell of cells) {
    const c = FIELDS.find((f) => cell.classList.contains(f));
    const real = fromMarkup(el.ownerDocument, realCell(c, texts, c === 'ie-kat' ? (cell.getAttribute('list') || listOf(el)) : listOf(el)));
    cell.replaceWith(real);
  }
  enhanceSelects(el);
}

// Turns a row's real fields back into light cells showing what they hold.
export function lightenRow(el) {
  const texts = rowTexts(el);
  const sign = el.querySelector('.ie-sign').dataset.sign;
  for (const c of FIELDS) {
    const cell = el.querySelector(`.${c}`);
    if (!cell || isLight(cell)) continue;
    const html = lightCell(c, texts, sign, c === 'ie-kat' ? (cell.getAttribute('list') || listOf(el)) : listOf(el));
    cell.replaceWith(fromMarkup(el.ownerDocument, html));
  }
}

export const isLightRow = (el) => !!el.querySelector('.lt');
