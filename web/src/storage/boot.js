// Start-up: profiles, then configuration, then the ledger (which ends with the first render). The
// ledger is asked for together with the configuration, and read once the configuration is in place.

import { detectBridge, env } from './env.js';
import { onFileEvent, replayFileEvents } from './sync.js';
import { loadProfilesMeta } from './profiles.js';
import { loadConfig } from './config.js';
import { loadData, awaitLedger, requestLedger } from './ledger.js';

export async function boot() {
  awaitLedger();
  listenForFileEvents();
  detectBridge();
  await loadProfilesMeta();
  const config = loadConfig();
  const ledger = requestLedger();
  await config;
  await loadData(ledger);
  await replayFileEvents();
}

// The host reports changes in the data folder as a window event; start-up listens from the start
// (reports before the ledger is read wait for it: the load itself reads the newest file).
export function listenForFileEvents() {
  const w = env.window;
  if (!w || typeof w.addEventListener !== 'function') return;
  w.addEventListener('cashlark-file', (e) => { onFileEvent(e.detail); });
}
