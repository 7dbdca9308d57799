// Start-up: profiles, then configuration, then the ledger (which ends with the first render). The
// ledger is asked for together with the configuration, and read once the configuration is in place.

import { detectBridge, env, ui, warn, errText } from './env.js';
import { L } from '../i18n.js';
import { onFileEvent, replayFileEvents } from './sync.js';
import { loadProfilesMeta } from './profiles.js';
import { loadConfig } from './config.js';
import { loadData, awaitLedger, requestLedger } from './ledger.js';
import { mark } from '../marks.js';

// `whileReading` runs once the configuration and the ledger have been asked for: work the page
// needs before its first layout (preparing the fonts) is done while the host reads the ledger,
// instead of holding up the answer to the profile list.
export async function boot(whileReading = null) {
  awaitLedger();
  listenForFileEvents();
  try {
    detectBridge();
    mark('profiles asked');
    await loadProfilesMeta();
    mark('profiles answered');
    const config = loadConfig();
    mark('config asked');
    const ledger = requestLedger();
    mark('ledger asked');
    config.then(() => mark('config answered'), () => {});
    ledger.then(() => mark('ledger answered'));
    if (whileReading) {
      try { whileReading(); } catch (e) { warn('start-up', e); }
    }
    await config;
    await loadData(ledger);
    mark('ledger in place');
    await replayFileEvents();
  } catch (e) {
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
