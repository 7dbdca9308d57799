// The recovery mirror kept as a text and a log of the changes saved since, folded into the text
// when the page is idle; and what a save of an edit costs the page: the rows it changed, not the
// ledger.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { state } from '../src/state.js';
import { serializeCSV, parseCSV } from '../src/csv.js';
import { initialProfiles } from '../src/documents.js';
import { setEnv, setUi, boot, persist, pushUndo, loadData } from '../src/storage.js';
import { readMirror, mirrorKeys, FOLD_AFTER_MS } from '../src/storage/mirror.js';
import { applyRowPatch } from '../src/storage/patch.js';
import { fakeStorage, patchHost } from './fake-host.mjs';

const row = (popis, castka = -100, datum = '2026-01-05') => ({
  datum, typ: 'pohyb', ucet: 'mBank', kategorie: '', popis, castka, interni: 0, plan: 0, protiucet: '', link: '',
});
const csvOf = (...names) => serializeCSV(names.map((n) => row(n)));
const NAMES = Array.from({ length: 5000 }, (_, i) => `r${i}`);

// Timers are held and run by the test, one task at a time, as the page's event loop would.
let timers;
function setup(host, ls = fakeStorage()) {
  Object.assign(state, {
    ledger: [], config: null, profilesMeta: initialProfiles(), activeProfile: 'default',
    profilesSupported: false, lang: 'cs', currency: 'CZK',
  });
  timers = [];
  setEnv({
    host, localStorage: ls, now: () => new Date(2026, 0, 5, 9, 30, 7),
    setTimeout: (fn, ms) => timers.push({ fn, ms }), warn: () => {},
  });
  setUi({ renderAll() {}, flash() {}, applyLang() {} });
  return ls;
}
// Runs held timers (not the 400 ms flashes of a load) until none is left; gives how many ran.
function runTimers(each = () => {}) {
  let n = 0;
  for (;;) {
    const i = timers.findIndex((t) => t.ms !== 400);
    if (i < 0) return n;
    const [t] = timers.splice(i, 1);
    t.fn();
    n++;
    each();
  }
}
const edit = async (change) => { pushUndo(); state.ledger = change(state.ledger); await persist(); };

test('applyRowPatch replaces whole records, a quoted line feed inside its record', () => {
  const text = 'datum,popis\n1,a\n2,"x\ny"\n3,c\n';
  const cases = [
    [0, 1, '1,A\n', 'datum,popis\n1,A\n2,"x\ny"\n3,c\n'],
    [1, 1, '', 'datum,popis\n1,a\n3,c\n'],
    [3, 0, '4,d\n', `${text}4,d\n`],
    [0, 3, '', 'datum,popis\n'],
    [2, 2, '', null], // beyond the last record
    [4, 0, '', null],
  ];
  for (const [at, remove, records, want] of cases) assert.equal(applyRowPatch(text, at, remove, records), want, `${at}+${remove}`);
});

test('the mirror reads as the newest ledger after every save, folded into its text or not', async () => {
  const host = patchHost(csvOf(...NAMES.slice(0, 50)));
  const ls = setup(host);
  await boot();
  const keys = mirrorKeys();
  await edit((l) => [...l, row('first')]); // whole
  runTimers();
  await edit((l) => l.map((r, i) => (i === 3 ? { ...r, popis: 'three, "quoted"\nand a line feed' } : r)));
  await edit((l) => l.filter((_, i) => i !== 10));
  await edit((l) => [row('at the start'), ...l]);
  // Not folded yet: the text is the first save's, the log holds the three changes.
  assert.equal(ls.getItem('cashlark_csv').includes('at the start'), false);
  assert.equal(JSON.parse(ls.getItem('cashlark_changes')).entries.length, 3);
  assert.equal(readMirror(keys), serializeCSV(state.ledger));
  assert.ok(timers.some((t) => t.ms === FOLD_AFTER_MS), 'folding waits until the saves stop');
  runTimers();
  assert.equal(ls.getItem('cashlark_changes'), null);
  assert.equal(ls.getItem('cashlark_csv'), serializeCSV(state.ledger));
  assert.equal(host.files.data, serializeCSV(state.ledger));
});

test('folding runs a slice of rows per task, and a page that ends between any two of its writes still reads the newest ledger', async () => {
  const host = patchHost(csvOf(...NAMES));
  const ls = setup(host);
  await boot();
  await edit((l) => [...l, row('first')]);
  runTimers();
  await edit((l) => l.map((r, i) => (i === 7 ? { ...r, castka: -7 } : r)));
  await edit((l) => [...l, row('last')]);
  const want = serializeCSV(state.ledger);
  // Every state local storage passes through while folding, as the page would find it at its next start.
  const seen = [];
  const setItem = ls.setItem.bind(ls);
  ls.setItem = (k, v) => {
    setItem(k, v);
    seen.push(new Map(ls.map));
  };
  const removeItem = ls.removeItem;
  ls.removeItem = (k) => {
    removeItem(k);
    seen.push(new Map(ls.map));
  };
  // A slice ends after a time, not a count: on a fast machine the whole fold fitted in two. Here
  // each reading of the clock is a millisecond later, as on a machine slow enough to need slices.
  const realNow = performance.now;
  let fakeNow = realNow.call(performance);
  performance.now = () => (fakeNow += 1);
  let tasks;
  try {
    tasks = runTimers();
  } finally {
    performance.now = realNow;
  }
  assert.ok(tasks >= 3, `${tasks} tasks for ${NAMES.length} rows`);
  assert.ok(seen.length >= 3);
  for (const [i, snapshot] of seen.entries()) {
    setup(host, fakeStorage(Object.fromEntries(snapshot)));
    assert.equal(readMirror(mirrorKeys()), want, `after write ${i + 1} of ${seen.length}`);
  }
});

test('any run of edits, folded at any point, leaves a mirror that reads as the ledger', async () => {
  const edits = fc.array(fc.tuple(fc.constantFrom('add', 'change', 'remove', 'fold'), fc.nat(60)), { minLength: 1, maxLength: 12 });
  await fc.assert(fc.asyncProperty(edits, async (list) => {
    const host = patchHost(csvOf(...NAMES.slice(0, 30)));
    const ls = setup(host);
    await boot();
    await edit((l) => [...l, row('first')]);
    let n = 0;
    for (const [kind, at] of list) {
      const i = at % Math.max(1, state.ledger.length);
      if (kind === 'fold') runTimers();
      else if (kind === 'add') await edit((l) => [...l.slice(0, i), row(`new${n++}`), ...l.slice(i)]);
      else if (kind === 'change') await edit((l) => l.map((r, j) => (j === i ? { ...r, popis: `changed${n++}` } : r)));
      else if (state.ledger.length > 1) await edit((l) => l.filter((_, j) => j !== i));
      assert.equal(readMirror(mirrorKeys()), serializeCSV(state.ledger));
    }
    runTimers();
    assert.equal(ls.getItem('cashlark_csv'), serializeCSV(state.ledger));
  }), { numRuns: 60 });
});

// Rows that count how often a save reads their fields.
function countedRows(names) {
  const reads = { n: 0 };
  const rows = names.map((name) => {
    const r = row(name);
    const out = {};
    for (const k of Object.keys(r)) {
      Object.defineProperty(out, k, { enumerable: true, get() { reads.n++; return r[k]; } });
    }
    return out;
  });
  return { rows, reads };
}

test('a save of an edited row reads no other row of the ledger, for the file or the mirror', async () => {
  const host = patchHost(csvOf('a'));
  const ls = setup(host);
  await boot();
  ls.setItem('cashlark_last_backup', '2026-01-05'); // the day's backup is made
  const { rows, reads } = countedRows(NAMES);
  await edit(() => rows); // a whole save: every row is read
  runTimers();
  assert.ok(reads.n >= NAMES.length);
  reads.n = 0;
  await edit((l) => l.map((r, i) => (i === 2500 ? row('edited') : r)));
  await edit((l) => [...l, row('added')]);
  assert.equal(reads.n, 0, 'no row but the changed ones was read');
  assert.equal(host.calls.filter((c) => c.name === 'patch_data').length, 2);
  assert.equal(readMirror(mirrorKeys()), serializeCSV(state.ledger));
  assert.equal(host.files.data, serializeCSV(state.ledger));
});

test('a page that ends before its last save is answered starts from the mirror with its log', async () => {
  const host = patchHost(csvOf(...NAMES.slice(0, 20)));
  const ls = setup(host);
  await boot();
  await edit((l) => [...l, row('saved')]);
  runTimers();
  // The host takes no more patches: the change reaches the mirror's log only.
  host.forget();
  const fail = host.core.invoke;
  host.core.invoke = (name, args) => (name === 'patch_data' || name === 'save_data' ? new Promise(() => {}) : fail(name, args));
  pushUndo();
  state.ledger = [...state.ledger, row('not in the file')];
  persist();
  await new Promise((r) => setImmediate(r));
  assert.equal(ls.getItem('cashlark_unsaved'), '1');
  // The next start reads the older file, and the mirror wins.
  host.core.invoke = fail;
  setup(host, ls);
  await loadData();
  assert.deepEqual(state.ledger.map((r) => r.popis).slice(-2), ['saved', 'not in the file']);
});

test('the first edit after loading a file this program wrote travels as its rows; a file in another form goes whole', async () => {
  const file = csvOf(...NAMES.slice(0, 100));
  const cases = [
    ['written by this program', file, 'patch_data'],
    ['CRLF line ends', file.replace(/\n/g, '\r\n'), 'save_data'],
    ['amounts without decimals', file.replace(',-100.00,', ',-100,'), 'save_data'],
  ];
  for (const [what, text, first] of cases) {
    const host = patchHost(text);
    setup(host);
    await boot();
    runTimers();
    await edit((l) => l.map((r, i) => (i === 5 ? { ...r, popis: 'edited' } : r)));
    const saves = host.calls.filter((c) => c.name === 'save_data' || c.name === 'patch_data');
    assert.equal(saves[0].name, first, what);
    assert.equal(host.files.data, serializeCSV(state.ledger), what);
    assert.equal(readMirror(mirrorKeys()), serializeCSV(state.ledger), what);
  }
});

test('a ledger too large for local storage is not written out again with every save, and is tried again once it shrinks', async () => {
  const host = patchHost(csvOf('a'));
  const attempts = [];
  // Room for the text of 2,000 rows, not for 5,000.
  const ls = setup(host, fakeStorage({}, (k, v) => {
    if (k === 'cashlark_csv') attempts.push(v.length);
    return k === 'cashlark_csv' && v.length > 2000 * 60;
  }));
  await boot();
  ls.setItem('cashlark_last_backup', '2026-01-05');
  const { rows, reads } = countedRows(NAMES);
  await edit(() => rows);
  runTimers();
  assert.equal(ls.getItem('cashlark_csv'), null, 'refused');
  const tried = attempts.length;
  reads.n = 0;
  await edit((l) => l.map((r, i) => (i === 2500 ? row('edited') : r)));
  await edit((l) => [...l, row('added')]);
  runTimers();
  assert.equal(attempts.length, tried, 'not offered again');
  assert.equal(reads.n, 0, 'no row but the changed ones was read');
  assert.equal(host.files.data, serializeCSV(state.ledger), 'the file still holds every change');
  // Fewer rows than were refused: the mirror is written again, and follows the edits after it.
  await edit((l) => l.slice(0, 1000));
  await edit((l) => [...l, row('after')]);
  runTimers();
  assert.equal(readMirror(mirrorKeys()), serializeCSV(state.ledger));
});
