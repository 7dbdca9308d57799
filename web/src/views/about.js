// The About dialog, the page's one settings place: wordmark, version, author and links, the
// profile list with its operations (when the host keeps profiles), and the language and currency
// switches, which change the whole page at once and are kept in the active profile's configuration.

import { state } from '../state.js';
import { L, VERSION, LANGUAGES, CURRENCIES, applyLang } from '../i18n.js';
import { esc } from '../format.js';
import { MAIN_PROFILE } from '../documents.js';
import { modal, closeModal, openExternal } from '../shell.js';
import { renderAll } from '../redraw.js';
import { saveConfig } from '../storage.js';
import { switchProfile, addProfile, renameProfile, deleteProfile } from './profiles.js';

// Author and addresses, put in by the build from package.json.
export const ABOUT = typeof __CASHLARK_ABOUT__ === 'object' ? __CASHLARK_ABOUT__ : null;

const NBSP = '\u00a0';

function profileSection() {
  const items = state.profilesMeta.profiles.map((p) => {
    const active = p.id === state.activeProfile;
    const badge = active ? ` <span class="prof-badge">${L('aktivní', 'active')}</span>` : '';
    const del = p.id === MAIN_PROFILE ? ''
      : `<button type="button" class="prof-mini" data-del="${esc(p.id)}" title="${L('odebrat', 'remove')}">✕</button>`;
    return `<div class="prof-item${active ? ' active' : ''}">`
      + `<button type="button" class="prof-name" data-switch="${esc(p.id)}">${esc(p.name)}${badge}</button>`
      + `<button type="button" class="prof-mini" data-rename="${esc(p.id)}" title="${L('přejmenovat', 'rename')}">✎</button>`
      + `${del}</div>`;
  }).join('');
  return `<div class="about-set"><div class="about-set-lbl">${L('Profil', 'Profile')}</div>`
    + `<div class="prof-list">${items}</div>`
    + `<button type="button" id="profAdd" class="prof-add">+ ${L('Nový profil', 'New profile')}</button></div>`;
}

const segButtons = (list, attr, current, text) => list.map((x) =>
  `<button type="button" data-${attr}="${esc(x.code)}"${x.code === current ? ' class="on"' : ''}>${esc(text(x))}</button>`).join('');

// The dialog's markup for the state in force; `about` holds the author and the four addresses.
export function aboutMarkup(about = ABOUT) {
  const a = about || {};
  const ext = (url) => `href="#" data-ext="${esc(url)}"`;
  return `<div class="modal about">
  <button type="button" class="about-x" title="${L('Zavřít', 'Close')}" onclick="closeModal()">✕</button>
  <div class="about-hero"><div class="about-wordmark">CASH<span>LARK</span></div><div class="about-ver">v${esc(VERSION)}</div></div>
  <div class="about-by">${L('Vytvořil', 'Created by')} <a ${ext(a.authorUrl)}>${esc(a.author)}</a></div>
  <button type="button" class="kofi-btn" data-ext="${esc(a.donate)}">☕${NBSP} Ko-fi</button>
  <div class="about-links"><a ${ext(a.website)}>${L('Web', 'Website')}</a><a ${ext(a.repository)}>GitHub</a></div>
  <div class="about-sep"></div>
  ${state.profilesSupported ? profileSection() : ''}
  <div class="about-set"><div class="about-set-lbl">${L('Jazyk', 'Language')}</div>`
    + `<div class="segbtns lang-seg">${segButtons(LANGUAGES, 'lang', state.lang, (x) => x.label)}</div></div>
  <div class="about-set"><div class="about-set-lbl">${L('Měna', 'Currency')} <span class="opt">(${L('jen zobrazení, bez přepočtu', 'display only, no conversion')})</span></div>`
    + `<div class="segbtns cur-seg">${segButtons(CURRENCIES, 'cur', state.currency, (x) => x.symbol)}</div></div>
</div>`;
}

export function openAbout() {
  modal(aboutMarkup());
  const box = document.querySelector('#modalRoot .modal.about');
  for (const el of box.querySelectorAll('[data-ext]')) {
    el.onclick = (e) => {
      e.preventDefault();
      openExternal(el.dataset.ext);
    };
  }
  for (const b of box.querySelectorAll('.cur-seg [data-cur]')) {
    b.onclick = () => {
      if (!state.config) return;
      state.currency = state.config.currency = b.dataset.cur;
      saveConfig();
      renderAll();
      for (const o of box.querySelectorAll('.cur-seg [data-cur]')) o.classList.toggle('on', o === b);
    };
  }
  for (const b of box.querySelectorAll('.lang-seg [data-lang]')) {
    b.onclick = () => {
      if (!state.config) return;
      state.lang = state.config.lang = b.dataset.lang;
      applyLang();
      saveConfig();
      renderAll();
      openAbout();
    };
  }
  for (const b of box.querySelectorAll('[data-switch]')) {
    b.onclick = () => {
      closeModal();
      switchProfile(b.dataset.switch);
    };
  }
  for (const b of box.querySelectorAll('[data-rename]')) b.onclick = () => renameProfile(b.dataset.rename, openAbout);
  for (const b of box.querySelectorAll('[data-del]')) b.onclick = () => deleteProfile(b.dataset.del, openAbout);
  const add = box.querySelector('#profAdd');
  if (add) add.onclick = () => addProfile();
}
