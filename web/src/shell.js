// The page shell: the one dialog at a time, the flash message, the drawn option list that stands
// in for every select's native drop-down, the global keys, external links and the window buttons.
// Nothing here runs at import time; every function touches the document only when called.

// ───────────── Dialogs ─────────────

function modalRoot() {
  return document.getElementById('modalRoot');
}

// What a dismissal (Escape, a click on the dimmed area) does besides closing: most dialogs
// nothing, a dialog that holds unfinished work its own Cancel.
let onDismiss = null;

// Opens a dialog with the given markup (a div.modal), replacing any dialog that is open.
export function modal(html, { dismiss = null } = {}) {
  const root = modalRoot();
  closeSelPopWithin(root);
  root.innerHTML = `<div class="overlay">${html}</div>`;
  onDismiss = dismiss;
  setBehindInert(true);
  const overlay = root.firstElementChild;

  // Only a click that both starts and ends on the dimmed area dismisses: a text selection dragged
  // out of a field must not throw the dialog away.
  let pressedOnOverlay = false;
  overlay.onmousedown = (e) => { pressedOnOverlay = e.target === overlay; };
  overlay.onclick = (e) => {
    if (e.target === overlay && pressedOnOverlay) dismissModal();
    pressedOnOverlay = false;
  };

  overlay.onkeydown = (e) => {
    if (e.key !== 'Enter' || e.isComposing) return;
    // A field that handled Enter itself (and may have confirmed, closed or replaced this dialog)
    // already had its say: one Enter confirms at most once.
    if (e.defaultPrevented || !overlay.isConnected) return;
    if (!enterConfirms(e.target)) return;
    const primary = overlay.querySelector('.actions .primary');
    if (!primary || primary.disabled) return;
    e.preventDefault();
    primary.click();
  };

  enhanceSelects();

  // The dialog takes the focus, so that keys reach it and not the button behind that opened it.
  // A dialog that wants a particular field focused moves the focus on from here.
  const box = overlay.querySelector('.modal');
  if (box) {
    if (!box.hasAttribute('tabindex')) box.setAttribute('tabindex', '-1');
    box.focus({ preventScroll: true });
  }
}

// The groups of choice and toggle buttons (a month of the repeat dialog, a scope, a sign, a
// frequent-item chip): clicking one only chooses, so Enter after the click means "done".
const CHOICE_BUTTONS = '.segbtns button, .mgrid button, .mquick button, .qchip';

// Whether Enter with the focus on `target` confirms the dialog. A multi-line field takes Enter as
// a line break, and a focused button with an action of its own (Cancel, a delete cross, the
// confirming button itself) does that action, which the key's default action triggers; a choice
// or toggle button confirms.
export function enterConfirms(target) {
  if (!target || !target.tagName) return true;
  const tag = target.tagName.toUpperCase();
  if (tag === 'BUTTON') return typeof target.matches === 'function' && target.matches(CHOICE_BUTTONS);
  if (tag === 'TEXTAREA' || tag === 'A') return false;
  if (tag === 'INPUT') return !['button', 'submit', 'reset'].includes(String(target.type).toLowerCase());
  return true;
}

// Closes the open dialog. Re-renders nothing.
export function closeModal() {
  onDismiss = null;
  const root = modalRoot();
  if (!root) return;
  closeSelPopWithin(root);
  root.innerHTML = '';
  setBehindInert(false);
}

// While a dialog is open the title bar and the sidebar behind it take no focus and no clicks:
// a Tab that wandered behind the editor could reach "+ Item", and Enter there would replace the
// half-filled editor. The main area is left as it is: the dimmed layer takes its clicks and Tab
// goes round inside the dialog, and making the Month list inert restyles every one of its fields
// (about 0.2 s on a ten-year ledger) at each opening and closing of a dialog.
const BEHIND = ['titlebar', 'side'];
function setBehindInert(on) {
  for (const id of BEHIND) {
    const el = document.getElementById(id);
    if (!el) continue;
    if (on) el.setAttribute('inert', '');
    else el.removeAttribute('inert');
  }
}

const FOCUSABLE = 'button, [href], input, select, textarea, [tabindex]:not([tabindex="-1"])';

// The elements of the open dialog that Tab visits, in document order.
function dialogStops(overlay) {
  return Array.from(overlay.querySelectorAll(FOCUSABLE)).filter((el) =>
    !el.disabled && el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden');
}

// Tab and Shift+Tab go round within the open dialog: from its last stop back to its first and
// the other way, and from anywhere outside it into it.
function keepTabInDialog(e) {
  const overlay = modalRoot()?.firstElementChild;
  if (!overlay) return;
  const stops = dialogStops(overlay);
  if (!stops.length) { e.preventDefault(); return; }
  const first = stops[0];
  const last = stops[stops.length - 1];
  const at = document.activeElement;
  if (!overlay.contains(at) || at === overlay.querySelector('.modal')) {
    e.preventDefault();
    (e.shiftKey ? last : first).focus();
  } else if (!e.shiftKey && at === last) {
    e.preventDefault();
    first.focus();
  } else if (e.shiftKey && at === first) {
    e.preventDefault();
    last.focus();
  }
}

// Closes the open dialog as a dismissal: Escape or a click on the dimmed area.
export function dismissModal() {
  const then = onDismiss;
  closeModal();
  if (then) then();
}

export function isModalOpen() {
  const root = modalRoot();
  return !!(root && root.firstElementChild);
}

// ───────────── Flash message ─────────────

let flashTimer = null;
let flashesShown = 0;

// Shows a short message at the bottom of the window for 1800 ms; a new message replaces the old
// one and starts the time again.
export function flash(msg) {
  flashesShown++;
  let el = document.getElementById('flash');
  if (!el) {
    el = document.createElement('div');
    el.id = 'flash';
    document.body.appendChild(el);
  }
  el.textContent = msg;
  el.classList.add('show');
  if (flashTimer) clearTimeout(flashTimer);
  flashTimer = setTimeout(() => {
    flashTimer = null;
    el.classList.remove('show');
  }, 1800);
}

// How many messages were flashed so far: a caller compares two readings to learn whether
// something in between had a message of its own.
export const flashCount = () => flashesShown;

// ───────────── Drawn option list ─────────────

// The native list of a select cannot be styled in the web view: the select keeps the value and
// its change event, and a list of our own is drawn instead.
let _selPop = null;
let _selSrc = null;
let _selCleanup = null;
const enhanced = new WeakSet();
const OPEN_KEYS = new Set(['Enter', ' ', 'ArrowDown', 'ArrowUp']);

// Gives every select (within `root`, the whole page by default) that does not have it yet the
// drawn option list. Idempotent per element.
export function enhanceSelects(root = document) {
  for (const sel of root.querySelectorAll('select')) {
    if (enhanced.has(sel)) continue;
    enhanced.add(sel);
    sel.addEventListener('mousedown', (e) => {
      if (e.button !== 0) return;
      e.preventDefault();
      // The press is on a select in view: focusing it must not scroll anything, since any scroll
      // closes the list that is about to open.
      sel.focus({ preventScroll: true });
      openSelPop(sel);
    });
    sel.addEventListener('keydown', (e) => {
      if (_selPop && _selSrc === sel && listKey(e)) {
        e.preventDefault();
        e.stopPropagation();
        return;
      }
      if (!OPEN_KEYS.has(e.key)) return;
      e.preventDefault();
      e.stopPropagation();
      openSelPop(sel);
    });
  }
}

export function isSelPopOpen() {
  return _selPop !== null;
}

// Opens the list of a select, or closes it when it is this select's list that is open.
export function openSelPop(sel) {
  if (_selPop && _selSrc === sel) {
    closeSelPop();
    return;
  }
  closeSelPop();

  const pop = document.createElement('div');
  pop.className = 'sel-pop';
  const opts = Array.from(sel.options);
  opts.forEach((o, i) => {
    const item = document.createElement('div');
    item.className = 'sel-pop-opt' + (o.value === sel.value ? ' sel' : '');
    item.textContent = o.text;
    item.onmousedown = (e) => {
      e.preventDefault(); // keep the focus where it is
      if (_selSrc === sel) pickOption(sel, i);
      closeSelPop();
    };
    pop.appendChild(item);
  });

  const r = sel.getBoundingClientRect();
  pop.style.left = `${r.left}px`;
  pop.style.top = `${r.bottom + 2}px`;
  pop.style.minWidth = `${r.width}px`;
  document.body.appendChild(pop);
  _selPop = pop;
  _selSrc = sel;

  // Not enough room below: open above the select, but never off the top of the window.
  const pr = pop.getBoundingClientRect();
  if (pr.bottom > window.innerHeight - 8) {
    pop.style.top = `${Math.max(8, r.top - pr.height - 2)}px`;
  }

  // Bring the current entry into view inside the list only (the list scrolls by itself).
  const cur = pop.querySelector('.sel-pop-opt.sel');
  if (cur) {
    const top = cur.offsetTop;
    const bottom = top + cur.offsetHeight;
    if (top < pop.scrollTop) pop.scrollTop = top;
    else if (bottom > pop.scrollTop + pop.clientHeight) pop.scrollTop = bottom - pop.clientHeight;
  }

  // A re-render that takes the select off the page takes its list with it.
  const gone = new MutationObserver(() => {
    if (_selPop === pop && !sel.isConnected) closeSelPop();
  });
  gone.observe(document.body, { childList: true, subtree: true });
  _selCleanup = () => gone.disconnect();

  // Listen only after the event that opened the list has finished, so it does not count.
  setTimeout(() => {
    if (_selPop !== pop) return;
    const onDown = (e) => {
      const t = e.target;
      if (pop.contains(t) || t === sel || sel.contains(t)) return;
      closeSelPop();
    };
    const onScroll = (e) => {
      if (e.target === pop || pop.contains(e.target)) return;
      closeSelPop();
    };
    const onResize = () => closeSelPop();
    document.addEventListener('mousedown', onDown, true);
    document.addEventListener('scroll', onScroll, true);
    window.addEventListener('resize', onResize);
    _selCleanup = () => {
      gone.disconnect();
      document.removeEventListener('mousedown', onDown, true);
      document.removeEventListener('scroll', onScroll, true);
      window.removeEventListener('resize', onResize);
    };
  }, 0);
}

// The open list is worked from the keyboard while its select keeps the focus: the arrows, Home
// and End move the highlight, Enter and Space pick the highlighted entry, and a typed letter moves
// to the next entry that begins with it (accents and case aside). Tells whether it took the key.
function listKey(e) {
  const items = Array.from(_selPop.querySelectorAll('.sel-pop-opt'));
  if (!items.length) return false;
  let at = items.findIndex((it) => it.classList.contains('hl'));
  if (at < 0) at = items.findIndex((it) => it.classList.contains('sel'));
  const move = (i) => highlight(items, Math.max(0, Math.min(items.length - 1, i)));
  switch (e.key) {
    case 'ArrowDown': move(at + 1); return true;
    case 'ArrowUp': move(at < 0 ? items.length - 1 : at - 1); return true;
    case 'Home': move(0); return true;
    case 'End': move(items.length - 1); return true;
    case 'Enter':
    case ' ': {
      const sel = _selSrc;
      if (at >= 0) pickOption(sel, at);
      closeSelPop();
      return true;
    }
    case 'Tab': closeSelPop(); return false;
    default: break;
  }
  if (e.key.length !== 1 || e.ctrlKey || e.metaKey || e.altKey) return false;
  const letter = fold(e.key);
  for (let k = 1; k <= items.length; k++) {
    const i = (Math.max(at, 0) + k) % items.length;
    if (fold(items[i].textContent.trim()).startsWith(letter)) {
      highlight(items, i);
      return true;
    }
  }
  return true;
}

const fold = (t) => t.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();

function highlight(items, i) {
  for (const it of items) it.classList.remove('hl');
  const it = items[i];
  it.classList.add('hl');
  const pop = _selPop;
  const top = it.offsetTop;
  const bottom = top + it.offsetHeight;
  if (top < pop.scrollTop) pop.scrollTop = top;
  else if (bottom > pop.scrollTop + pop.clientHeight) pop.scrollTop = bottom - pop.clientHeight;
}

// Applies a pick from the drawn list to its select: the value changes and a bubbling change event
// follows, unless the entry is the current value or the select has left the page meanwhile (its
// region was re-rendered), in which case nothing fires. Tells whether the value changed.
export function pickOption(sel, index) {
  if (!sel.isConnected) return false;
  const o = sel.options[index];
  if (!o || o.value === sel.value) return false;
  sel.selectedIndex = index;
  sel.dispatchEvent(new Event('change', { bubbles: true }));
  return true;
}

export function closeSelPop() {
  if (_selCleanup) _selCleanup();
  _selCleanup = null;
  if (_selPop) _selPop.remove();
  _selPop = null;
  _selSrc = null;
}

// A list whose select is about to disappear with its dialog goes with it.
function closeSelPopWithin(root) {
  if (_selSrc && root && root.contains(_selSrc)) closeSelPop();
}

// ───────────── Keyboard ─────────────

// Pasted text can hold a lone UTF-16 surrogate, which no file can store: every typed or pasted
// value is made well-formed (U+FFFD in its place) as it arrives, before any dialog reads it.
export function installTypedTextRepair(doc = document) {
  doc.addEventListener('input', (e) => {
    const field = e.target;
    if (typeof field?.value === 'string' && !field.value.isWellFormed()) {
      field.value = field.value.toWellFormed();
    }
  }, true);
}

// Text fields the user has typed into since they took the focus, with the text they held then:
// there Ctrl+Z belongs to the field, which takes back the typing, not to the ledger.
const typedInto = new WeakSet();
const heldAtFocus = new WeakMap();

export function fieldOwnsUndo(target) {
  if (!target || !target.tagName || !typedInto.has(target)) return false;
  const tag = target.tagName.toUpperCase();
  return tag === 'TEXTAREA' || tag === 'INPUT';
}

// Puts back the text the field held when it took the focus. The engine keeps no undo history of
// its own for a field here, so this is the field's undo: one step, all of the typing.
function takeBackTyping(field) {
  const held = heldAtFocus.get(field);
  typedInto.delete(field);
  if (held === undefined || field.value === held) return;
  field.value = held;
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

// The document's one key handler: Escape closes the option list first, the dialog second.
// Ctrl+Z / Cmd+Z undoes the last change of the ledger, except in a text field the user has typed
// into (the field's own undo) and while a dialog is open: the dialog holds work on rows that the
// undo would change or move under it, out of sight. Ctrl+Shift+Z and Ctrl+Y redo under the same
// rules; Ctrl+N opens a new item and Ctrl+F goes to the search of the month's list, neither of
// them while a dialog is open. Tab stays within an open dialog, and an element that stands for a
// button (an account tile, a day of the calendar) opens with Enter or Space.
export function installKeyboard(onUndo, { onRedo = null, onNew = null, onFind = null } = {}) {
  document.addEventListener('focusin', (e) => {
    const f = e.target;
    // The main area behind an open dialog is not inert (see setBehindInert): a focus that still
    // wanders there, by a Tab the engine moved past the dialog's last field, goes back into it.
    const main = document.getElementById('main');
    if (isModalOpen() && main && main.contains(f)) {
      const overlay = modalRoot().firstElementChild;
      const to = dialogStops(overlay)[0] || overlay.querySelector('.modal');
      if (to) to.focus({ preventScroll: true });
      return;
    }
    typedInto.delete(f);
    if (f && typeof f.value === 'string') heldAtFocus.set(f, f.value);
  }, true);
  document.addEventListener('input', (e) => { if (e.isTrusted) typedInto.add(e.target); }, true);
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') {
      if (_selPop) closeSelPop();
      else if (isModalOpen()) dismissModal();
      return;
    }
    if (e.key === 'Tab' && isModalOpen()) {
      keepTabInDialog(e);
      return;
    }
    if ((e.key === 'Enter' || e.key === ' ') && !e.ctrlKey && !e.metaKey && !e.altKey
        && actsAsButton(e.target)) {
      e.preventDefault();
      e.target.click();
      return;
    }
    if (!(e.ctrlKey || e.metaKey) || e.altKey || typeof e.key !== 'string') return;
    const k = e.key.toLowerCase();
    if ((k === 'z' && e.shiftKey) || (k === 'y' && !e.shiftKey)) {
      e.preventDefault();
      if (fieldOwnsUndo(e.target) || isModalOpen() || !onRedo) return;
      onRedo();
    } else if (k === 'z') {
      e.preventDefault();
      if (fieldOwnsUndo(e.target)) {
        takeBackTyping(e.target);
        return;
      }
      if (isModalOpen()) return;
      onUndo();
    } else if (k === 'n' && !e.shiftKey && onNew) {
      e.preventDefault();
      if (!isModalOpen()) onNew();
    } else if (k === 'f' && !e.shiftKey && onFind) {
      e.preventDefault();
      if (!isModalOpen()) onFind();
    }
  });
}

// A focusable element drawn as a tile or a cell that does what a button does on a click.
function actsAsButton(t) {
  return !!(t && t.getAttribute && t.getAttribute('role') === 'button'
    && t.tagName.toUpperCase() !== 'BUTTON' && t.hasAttribute('tabindex'));
}

// ───────────── Host: links and window ─────────────

function host() {
  return typeof window !== 'undefined' ? window.__HOST__ : undefined;
}

// Opens a web address in the system's browser; without the host, in a new browser window.
export function openExternal(url) {
  try {
    const h = host();
    if (h && h.shell && typeof h.shell.open === 'function') {
      Promise.resolve(h.shell.open(url)).catch((err) => console.warn('openExternal', err));
    } else {
      window.open(url, '_blank', 'noopener');
    }
  } catch (err) {
    console.warn('openExternal', err);
  }
}

// How long closing waits for the last change to reach the file before it closes anyway (the
// mirror in local storage already holds it).
const CLOSE_WAIT_MS = 1500;

// Connects the minimise and close buttons; hides them when there is no window to operate.
// `beforeClose` (optional) runs first and may return a promise that closing waits for, briefly.
export function wireWindow(beforeClose) {
  const group = document.querySelector('.wbtns');
  const h = host();
  let win = null;
  if (h && h.window && typeof h.window.getCurrentWindow === 'function') {
    try {
      win = h.window.getCurrentWindow();
    } catch (err) {
      console.warn('getCurrentWindow', err);
    }
  }
  if (!win) {
    if (group) group.classList.add('hidden');
    return;
  }
  const call = (op) => () => {
    Promise.resolve()
      .then(() => win[op]())
      .catch((err) => console.warn(op, err));
  };
  const min = document.getElementById('wMin');
  const close = document.getElementById('wClose');
  if (min) min.onclick = call('minimize');
  if (close) {
    close.onclick = () => {
      const last = Promise.resolve().then(() => beforeClose && beforeClose()).catch(() => {});
      const limit = new Promise((r) => setTimeout(r, CLOSE_WAIT_MS));
      Promise.race([last, limit]).then(call('close'));
    };
  }
}
