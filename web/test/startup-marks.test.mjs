// The start-up marks the benchmark's timeline reads, and the count of what the page holds of the
// ledger for its memory breakdown.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { state } from '../src/state.js';
import { serializeCSV } from '../src/csv.js';
import { initialProfiles } from '../src/documents.js';
import { mark, markFirst, MARK_PREFIX } from '../src/marks.js';
import { setEnv, setUi, boot, persist, flushSaves, heldLedger } from '../src/storage.js';
import { textBytes } from '../src/storage/held.js';
import { fakeHost, fakeStorage } from './fake-host.mjs';

// A timeline that records the names it is given.
function timeline() {
  const names = [];
  return { names, mark: (n) => names.push(n) };
}

test('markFirst marks the first call only, also when it throws, and the frame after it', () => {
  const perf = timeline();
  const frames = [];
  let calls = 0;
  const f = markFirst('render', (x) => { calls++; return x * 2; }, perf, (fn) => frames.push(fn));
  assert.equal(f(2), 4);
  assert.equal(f(3), 6);
  assert.equal(calls, 2);
  assert.deepEqual(perf.names, [`${MARK_PREFIX}render start`, `${MARK_PREFIX}render end`]);
  assert.equal(frames.length, 1, 'one frame asked for, by the first call only');
  frames[0]();
  assert.deepEqual(perf.names.at(-1), `${MARK_PREFIX}render frame`);

  const failing = timeline();
  const g = markFirst('boom', () => { throw new Error('x'); }, failing, null);
  assert.throws(() => g(), /x/);
  assert.deepEqual(failing.names, [`${MARK_PREFIX}boom start`, `${MARK_PREFIX}boom end`]);
});

test('a timeline that is missing or refuses a mark costs the page nothing', () => {
  for (const perf of [undefined, null, {}, { mark() { throw new Error('no'); } }]) {
    assert.doesNotThrow(() => mark('x', perf));
    assert.equal(markFirst('y', () => 7, perf, null)(), 7);
  }
});

const row = (popis, castka = -100, datum = '2026-01-05') => ({
  datum, typ: 'pohyb', ucet: 'mBank', kategorie: 'Jídlo', popis, castka, interni: 0, plan: 0, protiucet: '', link: '',
});

let ls;
beforeEach(() => {
  Object.assign(state, {
    ledger: [], config: null, profilesMeta: initialProfiles(), activeProfile: 'default',
    profilesSupported: false, lang: 'cs', currency: 'CZK',
  });
  ls = fakeStorage();
  setEnv({ host: undefined, localStorage: ls, setTimeout: () => {}, afterFrame: (fn) => fn(), warn: () => {} });
  setUi({ renderAll() {}, flash() {}, applyLang() {} });
});

const settle = async () => { for (let i = 0; i < 20; i++) await new Promise((r) => setImmediate(r)); };

test('boot marks each command asked and answered, the mirror read, the ledger parsed and in place, in that order', async () => {
  const host = fakeHost({ 'data:default': serializeCSV([row('chléb'), row('mléko')]) });
  setEnv({ host, localStorage: ls, setTimeout: () => {}, afterFrame: (fn) => fn(), warn: () => {} });
  performance.clearMarks();
  await boot();
  const names = performance.getEntriesByType('mark').map((e) => e.name)
    .filter((n) => n.startsWith(MARK_PREFIX)).map((n) => n.slice(MARK_PREFIX.length));
  // The mirror is read before the ledger is parsed: where it holds the file's text, that one
  // string is parsed and kept.
  const order = ['profiles asked', 'profiles answered', 'config asked', 'ledger asked', 'mirror read',
    'ledger parsed', 'ledger in place'];
  assert.deepEqual(names.filter((n) => order.includes(n)), order);
  // The two answers come in whatever order the host gives them, but before the ledger is parsed.
  for (const answer of ['config answered', 'ledger answered']) {
    assert.ok(names.indexOf(answer) > names.indexOf('ledger asked'), answer);
    assert.ok(names.indexOf(answer) < names.indexOf('ledger parsed'), answer);
  }
});

test('the held copies of the ledger are counted in the engine\'s string sizes', async () => {
  assert.equal(textBytes('abc'), 3);
  assert.equal(textBytes('čaj'), 6, 'a text with a character beyond Latin-1 is held two bytes a character');
  assert.equal(textBytes('café'), 4, 'Latin-1 stays one byte a character');

  const text = serializeCSV([row('chléb'), row('čaj')]);
  const host = fakeHost({ 'data:default': text });
  setEnv({ host, localStorage: ls, setTimeout: () => {}, afterFrame: (fn) => fn(), warn: () => {} });
  await boot();
  let held = heldLedger();
  assert.equal(held.rows.count, 2);
  assert.equal(held.rows.fields.count, 2 * 7, 'seven text fields a row');
  assert.deepEqual(held.base, { chars: text.length, bytes: 2 * text.length, count: 1 });
  assert.equal(held.mirror, null, 'nothing saved yet: no mirror');
  assert.equal(held.baseIsMirror, false);

  state.ledger.push(row('sůl'));
  persist();
  await flushSaves();
  await settle();
  held = heldLedger();
  assert.equal(held.rows.count, 3);
  assert.equal(held.mirror.chars, serializeCSV(state.ledger).length);
  assert.equal(held.base, null, 'the saved text is not kept: a merge builds it when it needs it');
  assert.equal(held.changes, null, 'the first save of a start writes the mirror whole');
});

test('a start on a file the recovery mirror already holds takes the one text for rows, merge base and mirror', async () => {
  const host = fakeHost({ 'data:default': serializeCSV([row('chléb')]) });
  setEnv({ host, localStorage: ls, setTimeout: () => {}, afterFrame: (fn) => fn(), warn: () => {} });
  await boot();
  state.ledger.push(row('čaj'));
  persist();
  await flushSaves();
  await settle();
  const saved = serializeCSV(state.ledger);

  // The next session: the file and the mirror hold the same text.
  Object.assign(state, { ledger: [], config: null, profilesMeta: initialProfiles(), activeProfile: 'default' });
  setEnv({ host, localStorage: ls, setTimeout: () => {}, afterFrame: (fn) => fn(), warn: () => {} });
  await boot();
  await settle();
  const held = heldLedger();
  assert.deepEqual(state.ledger.map((r) => r.popis), ['chléb', 'čaj']);
  assert.equal(held.base.chars, saved.length);
  assert.equal(held.mirror.chars, saved.length);
  assert.equal(held.baseIsMirror, true);
  assert.equal(ls.getItem('cashlark_unsaved'), null, 'nothing is waiting to be saved');

  // An edit of that session saves on top of it.
  state.ledger.push(row('sůl'));
  persist();
  await flushSaves();
  await settle();
  assert.deepEqual(state.ledger.map((r) => r.popis), ['chléb', 'čaj', 'sůl']);
  assert.equal(heldLedger().mirror.chars, serializeCSV(state.ledger).length);
});
