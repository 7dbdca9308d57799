// The desktop facilities that import, export and printing reach beyond the page: the web view's
// message and confirmation boxes, the host's native open and save dialogs (or, in an ordinary
// browser, its file chooser), the flash message, a timer and the print function.
//
// Everything defaults to the page's window and can be replaced (setDesktop), so the operations run
// under node, and so the end-to-end tests can answer the native file dialogs with a path of their
// own: a real dialog waits for a person.

import { flash } from '../shell.js';

// The one file-type choice both native dialogs offer.
export const CSV_FILTERS = [{ name: 'CSV', extensions: ['csv'] }];

function defaults() {
  const g = globalThis;
  return {
    confirm: (msg) => g.confirm(msg),
    alert: (msg) => g.alert(msg),
    flash: (msg) => flash(msg),
    setTimeout: (fn, ms) => g.setTimeout(fn, ms),
    print: () => g.print(),
    // The host's dialogs, or null in an ordinary browser.
    get dialogs() {
      const d = g.__HOST__ && g.__HOST__.dialog;
      return d && typeof d.open === 'function' && typeof d.save === 'function' ? d : null;
    },
    // The browser's file chooser for one CSV file; calls onText with the chosen file's text and
    // the file itself. Choosing nothing calls nothing.
    pickFile: (onText) => {
      const input = g.document.createElement('input');
      input.type = 'file';
      input.accept = '.csv,text/csv';
      input.onchange = async () => {
        const file = input.files && input.files[0];
        if (file) onText(await file.text(), file);
      };
      input.click();
    },
    // The browser's file chooser for a bank statement: resolves to {bytes, name}, undecoded.
    // A chooser closed without a choice fires no event, so that promise never settles; nothing
    // waits on it but the import that was not made.
    pickBytes: () => new Promise((resolve) => {
      const input = g.document.createElement('input');
      input.type = 'file';
      input.accept = '.csv,.txt,text/csv,text/plain';
      input.onchange = async () => {
        const file = input.files && input.files[0];
        resolve(file ? { bytes: new Uint8Array(await file.arrayBuffer()), name: file.name } : null);
      };
      input.click();
    }),
  };
}

let desk = defaults();

// Replace some facilities ({confirm, alert, flash, setTimeout, print, dialogs, pickFile,
// pickBytes}); the rest stay the page's own. setDesktop() with nothing restores all of them.
export function setDesktop(parts = {}) {
  const next = defaults();
  for (const k of Object.keys(parts)) {
    Object.defineProperty(next, k, { value: parts[k], enumerable: true, configurable: true });
  }
  desk = next;
}

export const desktop = () => desk;

// A rejection as text: the host rejects with texts, a script error is an Error.
export const reasonText = (e) => (typeof e === 'string' ? e : e && e.message ? e.message : String(e));
