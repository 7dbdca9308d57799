// Saves as the rows that changed: the run of lines found between two ledgers, and the save path
// against a host that keeps the text it last wrote (applied as the real host does, record by
// record, a quoted line feed inside its record).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { state } from '../src/state.js';
import { serializeCSV, parseCSV } from '../src/csv.js';
import { initialProfiles } from '../src/documents.js';
import { contentHash } from '../src/sync/hash.js';
import { setEnv, setUi, boot, persist, pushUndo, flushSaves } from '../src/storage.js';
import { onFileEvent, CHANGED_ON_DISK } from '../src/storage/sync.js';
import { rowRun, PATCH_REFUSED } from '../src/storage/patch.js';
import { fakeStorage, patchHost } from './fake-host.mjs';

const row = (popis, castka = -100, datum = '2026-01-05') => ({
  datum, typ: 'pohyb', ucet: 'mBank', kategorie: '', popis, castka, interni: 0, plan: 0, protiucet: '', link: '',
});
const csvOf = (...names) => serializeCSV(names.map((n) => row(n)));
const popisy = (text) => parseCSV(text).map((r) => r.popis);

const splice = (prev, next, run) => [...prev.slice(0, run.at), ...next.slice(run.at, run.at + run.insert),
  ...prev.slice(run.at + run.remove)];

test('the changed run between two lists of lines', () => {
  const cases = [
    [['a', 'b', 'c'], ['a', 'B', 'c'], { at: 1, remove: 1, insert: 1 }],
    [['a', 'b', 'c'], ['a', 'b', 'c', 'd'], { at: 3, remove: 0, insert: 1 }],
    [['a', 'b', 'c'], ['b', 'c'], { at: 0, remove: 1, insert: 0 }],
    [['a', 'b', 'c'], ['a', 'b', 'c'], { at: 3, remove: 0, insert: 0 }],
    // equal neighbours: the start and the end never claim the same line twice
    [['a', 'a'], ['a', 'a', 'a'], { at: 2, remove: 0, insert: 1 }],
    [['a', 'a', 'a'], ['a'], { at: 1, remove: 2, insert: 0 }],
    [['x', 'a', 'y'], ['x', 'b', 'c', 'y'], { at: 1, remove: 1, insert: 2 }],
  ];
  for (const [prev, next, run] of cases) {
    assert.deepEqual(rowRun(prev, next), run, `${prev} → ${next}`);
    assert.deepEqual(splice(prev, next, run), next);
  }
  fc.assert(fc.property(fc.array(fc.constantFrom('a', 'b', 'c')), fc.array(fc.constantFrom('a', 'b', 'c')),
    (prev, next) => assert.deepEqual(splice(prev, next, rowRun(prev, next)), next)), { numRuns: 2000 });
});

let flashes;
function setup(host) {
  Object.assign(state, {
    ledger: [], config: null, profilesMeta: initialProfiles(), activeProfile: 'default',
    profilesSupported: false, lang: 'cs', currency: 'CZK',
  });
  flashes = [];
  setEnv({ host, localStorage: fakeStorage(), now: () => new Date(2026, 0, 5, 9, 30, 7), setTimeout: () => {}, warn: () => {} });
  setUi({ renderAll() {}, flash: (m) => flashes.push(m), applyLang() {} });
}
const settle = async () => { for (let i = 0; i < 30; i++) await new Promise((r) => setImmediate(r)); };
const NAMES = Array.from({ length: 40 }, (_, i) => `r${i}`);
const edit = async (change) => { pushUndo(); state.ledger = change(state.ledger); await persist(); };
const ledgerCalls = (host) => host.calls.filter((c) => c.name === 'save_data' || c.name === 'patch_data');

test('after the first whole save, an edited row travels alone and the file holds the whole ledger', async () => {
  const host = patchHost(csvOf(...NAMES));
  setup(host);
  await boot();
  await edit((l) => [...l, row('first')]); // the host has written nothing yet: whole
  await edit((l) => l.map((r, i) => (i === 7 ? { ...r, popis: 'quoted "seven",\nwith a line feed' } : r)));
  await edit((l) => l.map((r, i) => (i === 8 ? { ...r, castka: -5 } : r)));
  await edit((l) => l.filter((_, i) => i !== 0));
  const calls = ledgerCalls(host);
  assert.deepEqual(calls.map((c) => c.name), ['save_data', 'patch_data', 'patch_data', 'patch_data']);
  assert.deepEqual(calls.slice(1).map((c) => [c.args.at, c.args.remove]), [[7, 1], [8, 1], [0, 1]]);
  assert.equal(calls[3].args.records, '');
  assert.ok(calls[2].args.records.length < 80, 'one row, not the ledger');
  // Each patch names the text the one before made (by the page's id until the host answered with
  // its fingerprint), and the file is what the window holds.
  assert.equal(calls[1].args.base, calls[0].args.id);
  assert.equal(calls[2].args.base, contentHash(calls[0].args.content.replace(',r7,', ',"quoted ""seven"",\nwith a line feed",')));
  assert.equal(host.files.data, serializeCSV(state.ledger));
  assert.ok(host.files.data.includes(',"quoted ""seven"",\nwith a line feed",'));
  assert.deepEqual(flashes, []);
});

test('a patch the host cannot apply goes again whole; the next one is a patch again', async () => {
  const host = patchHost(csvOf(...NAMES));
  setup(host);
  await boot();
  await edit((l) => [...l, row('x')]);
  host.forget();
  await edit((l) => [...l, row('y')]);
  await edit((l) => [...l, row('z')]);
  assert.deepEqual(ledgerCalls(host).map((c) => c.name), ['save_data', 'patch_data', 'save_data', 'patch_data']);
  assert.equal(host.files.data, serializeCSV(state.ledger));
  assert.deepEqual(flashes, []);
});

test('an import or the deletion of everything saves whole; quick edits before an answer chain their patches', async () => {
  const host = patchHost(csvOf(...NAMES));
  setup(host);
  await boot();
  await edit((l) => [...l, row('x')]);
  // Two saves sent before either is answered: the second names the text of the first.
  pushUndo(); state.ledger = [...state.ledger, row('y')]; const one = persist(); await flushSaves();
  pushUndo(); state.ledger = [...state.ledger, row('z')]; const two = persist(); await flushSaves();
  assert.deepEqual(await Promise.all([one, two]), [true, true]);
  pushUndo(); state.ledger = parseCSV(csvOf('imported')); await persist({ whole: true });
  assert.deepEqual(ledgerCalls(host).map((c) => c.name), ['save_data', 'patch_data', 'patch_data', 'save_data']);
  assert.deepEqual(popisy(host.files.data), ['imported']);
});

test('a patch refused because the file changed on disk is brought together with it like a save', async () => {
  const host = patchHost(csvOf('a', 'b', 'c', 'd'));
  setup(host);
  await boot();
  await edit((l) => [...l, row('e')]);
  host.files.data = csvOf('a', 'b', 'c', 'd', 'e', 'from-laptop');
  await edit((l) => l.map((r) => (r.popis === 'b' ? { ...r, popis: 'B' } : r)));
  await settle();
  await onFileEvent({ name: 'cashlark.csv' });
  await settle();
  assert.ok(ledgerCalls(host).some((c) => c.name === 'patch_data'));
  assert.deepEqual(popisy(host.files.data), ['a', 'B', 'c', 'd', 'e', 'from-laptop']);
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a', 'B', 'c', 'd', 'e', 'from-laptop']);
});
