// Start-up: profiles, then configuration, then the ledger (which ends with the first render).

import { detectBridge } from './env.js';
import { loadProfilesMeta } from './profiles.js';
import { loadConfig } from './config.js';
import { loadData, awaitLedger } from './ledger.js';

export async function boot() {
  awaitLedger();
  detectBridge();
  await loadProfilesMeta();
  await loadConfig();
  await loadData();
}
