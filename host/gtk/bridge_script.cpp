/*
 * Builds the JavaScript that gives the page its `__HOST__` object, from a constant template into
 * which the run's key is written. A page call is turned into a small object with an `op` name, its
 * arguments are copied to plain data, the key is added, and the message is posted to the bridge's
 * handler; the handler's reply settles the promise the page holds. The op names and field names
 * used here are the ones Bridge::handle compares, so both sides have to change together. The same
 * script also posts the first-screen reports and turns mouse events into window and link calls.
 */
#include "bridge_script.hpp"

namespace cashlark {

namespace {

// The first test leaves subframes and other origins without `__HOST__`. `build` runs inside the
// try of `call`, so a refused argument rejects the promise instead of throwing at the caller;
// `key` is spread last, so no field from `build` can replace it. Undefined is dropped from an
// object but refused in an array: invoke('x', {a: [1, undefined]}) rejects with "command `x`:
// arguments.a[1] cannot be sent to the host: it is undefined". Containers pass at depths 0 to 63,
// and a plain value may still sit at 64. defineProperty keeps a member called `__proto__` as
// ordinary data. The raw string ends at its delimiter, so that sequence must not occur in the
// script.
const char* const kScript = R"JS((() => {
  'use strict';
  if (window.top !== window || location.protocol !== 'cashlark:' || location.host !== 'app') return;
  const key = '@KEY@';
  const handler = window.webkit.messageHandlers.cashlark;
  const post = handler.postMessage.bind(handler);

  // Only what JSON can carry is sent: a function, a symbol, a getter that throws, a proxy whose
  // traps throw, a cycle or deep nesting would otherwise leave the call unanswered for ever, so
  // such arguments are refused here at once with a text naming the argument. The copy is made of
  // plain data, so nothing of the page's objects runs later.
  const MAX_DEPTH = 64;
  const refuse = (where, what) => { throw `${where} cannot be sent to the host: ${what}`; };
  const read = (object, key, where) => {
    try { return object[key]; } catch (e) { return refuse(where, 'reading it failed'); }
  };
  const plain = (value, where, depth) => {
    if (value === null || typeof value === 'string' || typeof value === 'boolean') return value;
    if (typeof value === 'number') return Number.isFinite(value) ? value : refuse(where, 'not a finite number');
    if (typeof value !== 'object') return refuse(where, `it is ${value === undefined ? 'undefined' : 'a ' + typeof value}`);
    if (depth >= MAX_DEPTH) return refuse(where, 'nested too deeply');
    let array, keys;
    try {
      array = Array.isArray(value);
      keys = array ? null : Object.keys(value);
    } catch (e) {
      return refuse(where, 'its members cannot be listed');
    }
    if (array) {
      const length = read(value, 'length', where);
      const out = [];
      for (let i = 0; i < length; i++) out.push(plain(read(value, i, `${where}[${i}]`), `${where}[${i}]`, depth + 1));
      return out;
    }
    const out = {};
    for (const key of keys) {
      const member = read(value, key, `${where}.${key}`);
      if (member === undefined) continue;  // as JSON leaves it out
      Object.defineProperty(out, key, { value: plain(member, `${where}.${key}`, depth + 1), enumerable: true, writable: true, configurable: true });
    }
    return out;
  };

  // Every rejection reaches the page as a plain text, never as an Error object.
  const call = async (build) => {
    try {
      const value = await post({ ...build(), key });
      return value === undefined ? null : value;
    } catch (error) {
      throw error !== null && typeof error === 'object' && 'message' in error ? String(error.message) : String(error);
    }
  };
  const invoke = (name, args) => call(() => {
    if (typeof name !== 'string') throw 'command name must be a text';
    try {
      return { op: 'invoke', name, args: plain(args === undefined ? {} : args, 'arguments', 0) };
    } catch (problem) {
      throw `command \`${name}\`: ${problem}`;
    }
  });

  const windowCall = (op) => () => call(() => ({ op: 'window.' + op }));
  const currentWindow = Object.freeze({
    minimize: windowCall('minimize'),
    close: windowCall('close'),
    maximize: windowCall('maximize'),
    unmaximize: windowCall('unmaximize'),
    isMaximized: windowCall('isMaximized'),
    startDragging: windowCall('startDragging'),
    // The language of the program's own message boxes (the page's alert and confirm).
    setLanguage: (language) => call(() => ({ op: 'window.setLanguage', language: plain(language, 'language', 0) })),
  });

  const host = Object.freeze({
    core: Object.freeze({
      invoke,
    }),
    dialog: Object.freeze({
      open: (options) => call(() => ({ op: 'dialog.open', options: plain(options ?? {}, 'options', 0) })),
      save: (options) => call(() => ({ op: 'dialog.save', options: plain(options ?? {}, 'options', 0) })),
    }),
    shell: Object.freeze({ open: (url) => call(() => ({ op: 'shell.open', url: plain(url, 'url', 0) })) }),
    window: Object.freeze({ getCurrentWindow: () => currentWindow }),
  });
  Object.defineProperty(window, '__HOST__', { value: host, enumerable: true });

  // Drag regions: only the element directly under the pointer counts, not its ancestors.
  window.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute('data-drag-region')) return;
    if (target.getAttribute('data-drag-region') === 'false') return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (event.detail === 2) {
      currentWindow.isMaximized()
        .then((maximized) => (maximized ? currentWindow.unmaximize() : currentWindow.maximize()))
        .catch(() => {});
    } else if (event.detail === 1) {
      currentWindow.startDragging().catch(() => {});
    }
  }, true);

  // The host keeps a picture of the page's first screen for the next start, and shows it while
  // that start draws the same screen: it needs to know when the page's own first frame is on the
  // screen, and when the screen has settled after it. The page marks the frame that shows its
  // first render, in that frame's animation callbacks; this observer hears of the mark in a task
  // after them, and the next frame's callbacks run once that frame has been drawn. Half a second
  // later the screen as it stands is the next start's first screen, unless a message, a dialog or
  // a field in use is on it: those belong to this start alone.
  const afterTwoFrames = (fn) => requestAnimationFrame(() => requestAnimationFrame(fn));
  const atRest = () => !document.querySelector('#flash.show, #modalRoot > *')
    && (!document.activeElement || document.activeElement === document.body);
  if (typeof PerformanceObserver === 'function') {
    const FIRST_FRAME = 'cashlark:first render frame';
    const observer = new PerformanceObserver((list) => {
      if (!list.getEntriesByName(FIRST_FRAME).length) return;
      observer.disconnect();
      requestAnimationFrame(() => {
        post({ op: 'page.shown', key }).catch(() => {});
        setTimeout(() => afterTwoFrames(() => {
          post({ op: 'page.settled', key, keep: atRest() }).catch(() => {});
        }), 500);
      });
    });
    try { observer.observe({ type: 'mark' }); } catch (e) { /* no timeline: no first screen kept */ }
  }

  // Links meant for a new window open in the desktop's browser, mail or phone program.
  window.addEventListener('click', (event) => {
    const link = event.target instanceof Element ? event.target.closest('a') : null;
    if (!link || link.getAttribute('target') !== '_blank') return;
    const address = link.href;
    if (!/^(https?:\/\/|mailto:|tel:)/.test(address)) return;
    event.preventDefault();
    host.shell.open(address).catch(() => {});
  }, true);
})();
)JS";

}  // namespace

// Returns a complete script that holds its own copy of the key, so a later change of the key would
// not reach a script already installed. The bridge compares each message with the key it passed
// here, which is why install_script must be given the same `key_` that on_message checks.
std::string bridge_script(std::string_view key) {
  // The template is constant and shared, so the key goes into a fresh copy and every call finds
  // the placeholder still in place.
  std::string script(kScript);
  // The 5 is the length of `@KEY@` and must follow any renaming of it. Only the first occurrence
  // is replaced, so the placeholder must not appear earlier in the template, for instance in a
  // script comment; if it were absent, find would give npos and replace would throw
  // std::out_of_range. The key lands unescaped between single quotes: "0af3" gives const key =
  // '0af3'. It therefore must hold no quote, backslash or line break, which the hexadecimal digits
  // from random_key satisfy.
  script.replace(script.find("@KEY@"), 5, key);
  return script;
}

}  // namespace cashlark
