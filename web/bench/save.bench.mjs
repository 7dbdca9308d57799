// Times the page's own work for saving one edited row, on generated ledgers of 20,000 and 100,000
// rows, with the storage layer running under node against a host and a local storage held in
// memory (so neither the engine's local storage nor the bridge is in the figures):
//
//   save      the task that runs right after the frame showing the change (what the save costs
//             the next frame), median of the edits
//   later     the longest of the tasks the save leaves for after that frame or for idle time
//             (fingerprints, folding the mirror's changes into its text), and their sum
//   first     the same two figures for the first edit after the ledger was loaded, with the
//             longest task the load itself left for idle time
//
// Usage: node web/bench/save.bench.mjs [rows ...]

import { state } from '../src/state.js';
import { serializeCSV } from '../src/csv.js';
import { initialProfiles } from '../src/documents.js';
import { contentHash } from '../src/sync/hash.js';
import { applyRowPatch } from '../src/storage/patch.js';
import { generateLedger } from '../src/model/generate.js';
import { setEnv, setUi, boot, persist, pushUndo } from '../src/storage.js';

const EDITS = 15;

// A host that applies patches to the text it last wrote or read (named by fingerprint or by the
// page's id) and answers at once.
function memoryHost(text) {
  let file = text;
  let held = { text, hash: contentHash(text), id: null };
  const names = (n) => n === held.hash || (held.id && n === held.id);
  return {
    file: () => file,
    core: {
      invoke: async (name, args = {}) => {
        // The host's work is not the page's: it runs after the page's task, as over the bridge.
        await null;
        switch (name) {
          case 'load_profiles': case 'load_config': case 'read_failure': return '';
          case 'save_config': return null;
          case 'load_data':
            if (args.id) held = { text: file, hash: contentHash(file), id: args.id };
            return file;
          case 'save_data':
            file = args.content;
            held = { text: file, hash: null, id: args.id ?? null };
            held.hash = contentHash(file);
            return null;
          case 'patch_data': {
            if (!names(args.base)) throw 'the ledger patch does not fit the text the host holds';
            file = applyRowPatch(held.text, args.at, args.remove, args.records);
            held = { text: file, hash: contentHash(file), id: args.id ?? null };
            return held.hash;
          }
          case 'backup_data': return `/b/${args.name}`;
          default: throw `command ${name} not found`;
        }
      },
    },
  };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[xs.length >> 1];
const fmt = (x) => `${x.toFixed(2)}ms`;
const settle = async () => { for (let i = 0; i < 10; i++) await new Promise((r) => setImmediate(r)); };

async function run(rows) {
  const { ledger } = generateLedger({ rows, years: 10, today: '2026-12-14' });
  const host = memoryHost(serializeCSV(ledger));
  const frames = [];
  const timers = [];
  const store = new Map([['cashlark_last_backup', '2026-12-14']]);
  Object.assign(state, {
    ledger: [], config: null, profilesMeta: initialProfiles(), activeProfile: 'default', profilesSupported: false,
  });
  setEnv({
    host,
    localStorage: { getItem: (k) => (store.has(k) ? store.get(k) : null), setItem: (k, v) => store.set(k, String(v)), removeItem: (k) => store.delete(k) },
    now: () => new Date(2026, 11, 14, 9, 30, 7),
    setTimeout: (fn, ms) => timers.push({ fn, ms }),
    afterFrame: (fn) => frames.push(fn),
    warn: () => {},
  });
  setUi({ renderAll() {}, flash() {}, applyLang() {} });
  // Runs the tasks left for later (not the flashes of a load); gives the longest and the sum.
  const later = async () => {
    let longest = 0;
    let sum = 0;
    for (;;) {
      const i = timers.findIndex((t) => t.ms !== 400);
      const fn = frames.length ? frames.shift() : i >= 0 ? timers.splice(i, 1)[0].fn : null;
      if (!fn) break;
      const t = performance.now();
      fn();
      const d = performance.now() - t;
      longest = Math.max(longest, d);
      sum += d;
      await settle();
    }
    return { longest, sum };
  };
  await boot();
  const load = await later();
  // One edit: the change and its render are the input's task; the save is the first task after
  // the frame.
  const edit = async (i) => {
    pushUndo();
    const at = (i * 7919) % state.ledger.length;
    state.ledger = state.ledger.map((r, j) => (j === at ? { ...r, castka: r.castka - 1 } : r));
    persist();
    const job = frames.shift();
    const t = performance.now();
    job();
    const save = performance.now() - t;
    await settle();
    return { save, ...(await later()) };
  };
  const first = await edit(0);
  const rest = [];
  for (let i = 1; i <= EDITS; i++) rest.push(await edit(i));
  if (host.file() !== serializeCSV(state.ledger)) throw new Error('the file does not hold the ledger');
  console.log(`save rows=${rows} save=${fmt(median(rest.map((r) => r.save)))} `
    + `later longest=${fmt(median(rest.map((r) => r.longest)))} sum=${fmt(median(rest.map((r) => r.sum)))}`);
  console.log(`save rows=${rows} first save=${fmt(first.save)} later longest=${fmt(first.longest)} `
    + `sum=${fmt(first.sum)}; after the load longest=${fmt(load.longest)} sum=${fmt(load.sum)}`);
}

const sizes = process.argv.slice(2).map(Number).filter(Boolean);
for (const rows of sizes.length ? sizes : [20000, 100000]) await run(rows);
