// The render cycle: renderAll rebuilds the sidebar and the main area from the state. The main
// area is composed as one markup text, put in place in one assignment and then wired.

import { state } from './state.js';
import { L, MONTHS } from './i18n.js';
import { renderSide } from './views/side.js';
import { mainBanners, wireBanners, unreadBanner, ledgerUnread } from './views/banners.js';
import { monthStrip, tabContentParts, wireTabContent } from './views/tabs.js';
import { openAdd } from './actions.js';

export const TABS = [
  { id: 'month', cs: 'Měsíc', en: 'Month' },
  { id: 'year', cs: 'Rok', en: 'Year' },
  { id: 'cat', cs: 'Kategorie', en: 'Categories' },
  { id: 'acct', cs: 'Účty', en: 'Accounts' },
];

// Title of the main area for the open tab.
export function mainTitle() {
  switch (state.tab) {
    case 'year': return `${L('Roční přehled', 'Yearly overview')} ${state.viewYear}`;
    case 'cat': return `${L('Kategorie', 'Categories')} ${state.viewYear}`;
    case 'acct': return L('Účty', 'Accounts');
    default: return `${MONTHS[state.viewMonth]} ${state.viewYear}`;
  }
}

// Accounts can be managed without any items, so only the other tabs count as empty.
export function ledgerIsEmpty() {
  return state.ledger.length === 0 && state.tab !== 'acct';
}

// The viewed month or year one step back (d = −1) or forward (d = +1): months in the Month tab,
// wrapping over the year's end; years in every other tab, leaving the month as it was.
export function steppedView(tab, viewYear, viewMonth, d) {
  if (tab !== 'month') return { viewYear: viewYear + d, viewMonth };
  const m = viewMonth + d;
  if (m < 0) return { viewYear: viewYear - 1, viewMonth: 11 };
  if (m > 11) return { viewYear: viewYear + 1, viewMonth: 0 };
  return { viewYear, viewMonth: m };
}

export function step(d) {
  Object.assign(state, steppedView(state.tab, state.viewYear, state.viewMonth, d));
  renderAll();
}

export function emptyHero() {
  return `<div class="empty-hero">
  <div class="eh-title">${L('Vítej v Cashlark', 'Welcome to Cashlark')}</div>
  <p>${L(
    'Začni tím, že zadáš, kolik teď reálně máš na účtech. Minulost neřešíš — jen dnešní stav a co plánuješ. Budoucnost je odhad; když tě realita zaskočí, prostě zadáš nový dnešní stav.',
    'Start by entering how much you really have in your accounts right now. You do not deal with the past — just the state today and what you plan. The future is an estimate; when reality catches you off guard, just enter a new current state.',
  )}</p>
  <div class="eh-actions">
    <button id="ehAcct" class="toolbtn primary">${L('Zadat stavy účtů', 'Enter account balances')}</button>
    <button id="ehItem" class="toolbtn">${L('Přidat položku', 'Add item')}</button>
  </div>
</div>`;
}

function monthBar() {
  const withArrows = state.tab === 'month' || state.tab === 'year';
  const nav = withArrows ? '<button id="prev">‹</button><button id="next">›</button>' : '';
  const tabs = TABS.map((t) =>
    `<button data-tab="${t.id}"${t.id === state.tab ? ' class="on"' : ''}>${L(t.cs, t.en)}</button>`).join('');
  return `<div class="monthbar"><div class="nav">${nav}</div><h2>${mainTitle()}</h2><div class="tabs">${tabs}</div></div>`;
}

// The markup of the main area for the current state, in parts in document order: the banners,
// the top bar, then the content (see tabContentParts).
export function mainParts() {
  // A ledger file that could not be read is not an empty budget: no welcome, and the notice first.
  const empty = ledgerIsEmpty() && !ledgerUnread();
  const strip = state.tab === 'month' && !empty ? monthStrip() : '';
  const topbar = `<div class="topbar">${monthBar()}${strip}</div>`;
  const content = empty ? [emptyHero()] : tabContentParts(state.tab);
  const banners = unreadBanner() + (state.ledger.length === 0 ? '' : mainBanners());
  return [banners, topbar, ...content];
}

// The full markup of the main area for the current state.
export function mainMarkup() {
  return mainParts().join('');
}

// The parts the main area holds: the markup of each and the nodes made from it. A render whose
// part comes out exactly the same keeps that part's elements, unless the user has worked in them
// since (typed, changed a field, pressed a button): a balance saved in the Month tab then rebuilds
// the banner and leaves the calendar and the list of hundreds of fields in place.
let placed = [];
const touched = new WeakSet();

function topLevel(main, node) {
  let n = node;
  while (n && n.parentNode !== main) n = n.parentNode;
  return n;
}

// Marks the part holding `node` as drawn since, by a view that changed it in place.
export function changedInPlace(node) {
  const main = document.getElementById('main');
  const n = main && topLevel(main, node);
  if (n) touched.add(n);
}

// Marks the part an event happened in as worked in. Installed once per main element.
const watched = new WeakSet();
function watchTouches(main) {
  if (watched.has(main)) return;
  watched.add(main);
  const mark = (e) => {
    const n = topLevel(main, e.target);
    if (n) touched.add(n);
  };
  main.addEventListener('input', mark, true);
  main.addEventListener('change', mark, true);
  main.addEventListener('click', (e) => {
    if (e.target && e.target.closest && e.target.closest('button')) mark(e);
  }, true);
}

function placeMain(main, parts) {
  watchTouches(main);
  const next = parts.map((html, i) => {
    const old = placed[i];
    const same = old && old.html === html && old.nodes.length > 0
      && old.nodes.every((n) => n.parentNode === main && !touched.has(n));
    return same ? old : { html, nodes: null };
  });
  const kept = new Set(next.flatMap((p) => p.nodes || []));
  if (kept.size === 0) main.textContent = '';
  else for (const child of [...main.childNodes]) if (!kept.has(child)) child.remove();
  const range = document.createRange();
  range.selectNodeContents(main);
  let ref = main.firstChild;
  for (const p of next) {
    if (p.nodes) {
      for (const n of p.nodes) {
        if (n === ref) ref = n.nextSibling;
        else main.insertBefore(n, ref);
      }
      continue;
    }
    const frag = range.createContextualFragment(p.html);
    p.nodes = [...frag.childNodes];
    main.insertBefore(frag, ref);
  }
  placed = next;
}

// Sticky elements further down (the list's search bar, the year table's header) stop below the
// top bar, whose height changes with the language and the window width. Its height is taken once
// the frame's layout is done, not right after the markup is placed: reading it there lays out the
// whole area at once, and changing the property then lays it out a second time. The property is
// only written when the height differs. The Month tab's bar is taller than the others' (it holds
// the month strip): the height last measured for the same kind of bar, language and window width
// is written with the markup, so switching tabs lays the area out once, not a second time in the
// frame after.
let topbarWatch = null;
const topbarHeights = new Map();
const topbarKey = (topbar) => `${!!topbar.querySelector('.mstrip')}|${state.lang}|${window.innerWidth}`;
function rememberTopbar(topbar, px) {
  // A window dragged to many widths leaves many keys; the recent ones are enough.
  if (topbarHeights.size >= 32) topbarHeights.clear();
  topbarHeights.set(topbarKey(topbar), px);
}
function setTopbarHeight(main, px) {
  const value = `${px}px`;
  if (main.style.getPropertyValue('--topbar-h') !== value) main.style.setProperty('--topbar-h', value);
}
function watchTopbar(main) {
  const topbar = main.querySelector('.topbar');
  if (typeof ResizeObserver !== 'function' || !topbar) {
    topbarWatch?.disconnect();
    setTopbarHeight(main, topbar ? topbar.offsetHeight : 0);
    return;
  }
  const known = topbarHeights.get(topbarKey(topbar));
  if (known !== undefined) setTopbarHeight(main, known);
  topbarWatch ??= new ResizeObserver((entries) => {
    for (const e of entries) {
      if (!e.target.isConnected) continue;
      const px = e.target.offsetHeight;
      rememberTopbar(e.target, px);
      setTopbarHeight(main, px);
    }
  });
  topbarWatch.disconnect();
  topbarWatch.observe(topbar);
}

export function renderMain() {
  const main = document.getElementById('main');
  if (!main) return;
  placeMain(main, mainParts());

  watchTopbar(main);

  wireBanners(main);
  const raX = main.querySelector('#raX');
  if (raX) {
    raX.onclick = () => {
      state.reanchorDismissed = true;
      renderMain();
    };
  }

  const prev = main.querySelector('#prev');
  const next = main.querySelector('#next');
  if (prev) prev.onclick = () => step(-1);
  if (next) next.onclick = () => step(1);
  for (const b of main.querySelectorAll('.tabs button')) {
    b.onclick = () => {
      // Another tab opens at its top, not at the scroll position the previous tab was left at.
      if (b.dataset.tab !== state.tab) main.scrollTop = 0;
      state.tab = b.dataset.tab;
      renderAll();
    };
  }

  if (ledgerIsEmpty()) {
    const ehAcct = main.querySelector('#ehAcct');
    const ehItem = main.querySelector('#ehItem');
    if (ehAcct) {
      ehAcct.onclick = () => {
        state.tab = 'acct';
        renderAll();
      };
    }
    if (ehItem) ehItem.onclick = () => openAdd();
    return;
  }

  wireTabContent(state.tab, main);
}

// The single entry point after every change of data or view state.
export function renderAll() {
  renderSide();
  renderMain();
}
