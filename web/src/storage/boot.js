// Start-up: profiles, then configuration, then the ledger (which ends with the first render). The
// main profile's configuration and ledger are asked for together with the profile list; each is
// read once the one before is in place.

import { detectBridge, env, ui, warn, errText, sendEarly, dropEarly } from './env.js';
import { L } from '../i18n.js';
import { onFileEvent, replayFileEvents } from './sync.js';
import { loadProfilesMeta } from './profiles.js';
import { loadConfig } from './config.js';
import { loadData, awaitLedger, requestLedger } from './ledger.js';
import { mark } from '../marks.js';
import { MAIN_PROFILE } from '../documents.js';
import { newTextId } from './patch.js';

// `whileReading` runs once the documents have been asked for: work the page needs before its
// first layout (preparing the fonts) is done while the host reads them.
export async function boot(whileReading = null) {
  awaitLedger();
  listenForFileEvents();
  try {
    detectBridge();
    // Most starts open the main profile: its configuration and ledger are asked for with the
    // profile list, and taken when the list names it active. They are asked for without a profile
    // argument, which means the main profile to every host, also to one without profiles.
    mark('profiles asked');
    const main = [{}, { profile: MAIN_PROFILE }];
    // The host keeps the ledger it read under the name the read went with.
    const ledgerId = newTextId();
    sendEarly('load_profiles');
    sendEarly('load_config', main);
    sendEarly('load_data', main.map((args) => ({ ...args, id: ledgerId })));
    if (whileReading) {
      try { whileReading(); } catch (e) { warn('start-up', e); }
    }
    await loadProfilesMeta();
    mark('profiles answered');
    const config = loadConfig();
    mark('config asked');
    const ledger = requestLedger(ledgerId);
    mark('ledger asked');
    config.then(() => mark('config answered'), () => {});
    ledger.then(() => mark('ledger answered'));
    await config;
    await loadData(ledger);
    mark('ledger in place');
    dropEarly();
    await replayFileEvents();
  } catch (e) {
    dropEarly();
    startFailed(e);
  }
}

// An exception during start-up must not leave a blank window: the last good render stays (or the
// welcome panel where nothing was drawn yet) and a flash names the error. A ledger that was not
// read stays guarded, so no save can replace the file with the empty one in memory.
function startFailed(e) {
  warn('start-up', e);
  try {
    ui.renderAll();
  } catch (again) {
    warn('start-up render', again);
    try { ui.renderWelcome(); } catch { /* nothing more to draw */ }
  }
  ui.flash(L(`Chyba při spuštění: ${errText(e)}`, `Start-up failed: ${errText(e)}`));
}

// The host reports changes in the data folder as a window event; start-up listens from the start
// (reports before the ledger is read wait for it: the load itself reads the newest file).
export function listenForFileEvents() {
  const w = env.window;
  if (!w || typeof w.addEventListener !== 'function') return;
  w.addEventListener('cashlark-file', (e) => { onFileEvent(e.detail); });
}
