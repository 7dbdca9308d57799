import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { state } from '../src/state.js';
import { serializeCSV, parseCSV } from '../src/csv.js';
import { initialProfiles } from '../src/documents.js';
import { contentHash } from '../src/sync/hash.js';
import { endsMidRow } from '../src/sync/complete.js';
import { setEnv, setUi, boot, saveData, persist, pushUndo, undo, undoDepth, switchToProfile } from '../src/storage.js';
import { onFileEvent, isConflictCopyOf, CHANGED_ON_DISK } from '../src/storage/sync.js';

const row = (popis, castka = -100, datum = '2026-01-05') => ({
  datum, typ: 'pohyb', ucet: 'mBank', kategorie: '', popis, castka, interni: 0, plan: 0, protiucet: '', link: '',
});
const csvOf = (...names) => serializeCSV(names.map((n) => row(n)));
const popisy = (text) => parseCSV(text).map((r) => r.popis);

// A host whose save writes only over the expected text, as the real one does; `outside(text)`
// changes the file behind the page's back. An expectation may name, by the page's id, the text
// the host last wrote.
function syncHost(files = {}) {
  const calls = [];
  let held = null; // { id, text } last written
  const expected = (e) => (held && held.id && e === held.id ? contentHash(held.text) : e);
  const host = {
    files,
    calls,
    core: {
      invoke: async (name, args = {}) => {
        calls.push({ name, args });
        switch (name) {
          case 'load_profiles': return '';
          case 'load_config': return files.config ?? '';
          case 'save_config': files.config = args.content; return null;
          case 'load_data': return files.data ?? '';
          case 'save_data':
            if (args.expect !== undefined && files.data !== undefined && contentHash(files.data) !== expected(args.expect)) {
              held = null;
              throw `${CHANGED_ON_DISK} since it was last read`;
            }
            files.data = args.content;
            held = { id: args.id, text: args.content };
            return null;
          case 'backup_data': files[`backup:${args.name}`] = args.content; return `/b/${args.name}`;
          case 'read_file_at': return files[args.path];
          case 'read_data_copy':
            if (files[`/d/${args.name}`] === undefined) throw 'No such file or directory (os error 2)';
            return files[`/d/${args.name}`];
          default: throw `command ${name} not found`;
        }
      },
    },
  };
  return host;
}

let flashes, ls, confirms;
function setup(host, envExtra = {}) {
  Object.assign(state, {
    ledger: [], config: null, profilesMeta: initialProfiles(), activeProfile: 'default',
    profilesSupported: false, lang: 'cs', currency: 'CZK',
  });
  flashes = [];
  confirms = [];
  const m = new Map();
  ls = { getItem: (k) => (m.has(k) ? m.get(k) : null), setItem: (k, v) => m.set(k, String(v)), removeItem: (k) => m.delete(k) };
  setEnv({
    host, localStorage: ls, now: () => new Date(2026, 0, 5, 9, 30, 7), setTimeout: () => {}, warn: () => {},
    window: { confirm: (msg) => { confirms.push(msg); return true; } },
    ...envExtra,
  });
  setUi({ renderAll() {}, flash: (msg) => flashes.push(msg), applyLang() {} });
}
const settle = async () => { for (let i = 0; i < 30; i++) await new Promise((r) => setImmediate(r)); };

beforeEach(() => setup(syncHost()));

test('saves carry the fingerprint of the text they replace; quick successive saves all land', async () => {
  const host = syncHost({ data: csvOf('a') });
  setup(host);
  await boot();
  pushUndo(); state.ledger = [...state.ledger, row('b')]; persist();
  pushUndo(); state.ledger = [...state.ledger, row('c')]; persist();
  await settle();
  const saves = host.calls.filter((c) => c.name === 'save_data');
  assert.equal(saves[0].args.expect, contentHash(csvOf('a')));
  // The next save expects the text of the one before, by the name the host knows it by.
  assert.equal(saves[1].args.expect, saves[0].args.id);
  assert.notEqual(saves[0].args.id, saves[1].args.id);
  assert.deepEqual(popisy(host.files.data), ['a', 'b', 'c']);
  assert.deepEqual(flashes, []);
});

test('a save works out no fingerprint of its own; the next save names its text and the report of its own write is still recognised', async () => {
  const host = syncHost({ data: csvOf('a') });
  // Frame callbacks are held: the saves (the jobs named run) are started by hand, the rest never.
  const held = [];
  setup(host, { afterFrame: (fn) => held.push(fn) });
  const startSaves = () => { for (const fn of held.splice(0)) if (fn.name === 'run') fn(); else held.push(fn); };
  await boot();
  pushUndo(); state.ledger = [...state.ledger, row('b')]; persist(); startSaves();
  await settle();
  pushUndo(); state.ledger = [...state.ledger, row('c')]; persist(); startSaves();
  await settle();
  const saves = host.calls.filter((c) => c.name === 'save_data');
  assert.deepEqual(saves.map((c) => c.args.expect), [contentHash(csvOf('a')), saves[0].args.id]);
  assert.equal(held.length, 1, 'only the load left its fingerprint for after the frame');
  await onFileEvent({ name: 'cashlark.csv' });
  assert.deepEqual(flashes, []);
  assert.deepEqual(popisy(host.files.data), ['a', 'b', 'c']);
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a', 'b', 'c']);
});

test('an outside change with nothing unsaved in the window is simply loaded', async () => {
  const host = syncHost({ data: csvOf('a') });
  setup(host);
  await boot();
  host.files.data = csvOf('a', 'from-laptop');
  await onFileEvent({ name: 'cashlark.csv' });
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a', 'from-laptop']);
  assert.deepEqual(flashes, ['Soubor se změnil na disku — načteno znovu.']);
  // The page's own save seen afterwards changes nothing.
  pushUndo(); state.ledger = [...state.ledger, row('x')]; await persist();
  flashes = [];
  await onFileEvent({ name: 'cashlark.csv' });
  assert.deepEqual(flashes, []);
  assert.deepEqual(popisy(host.files.data), ['a', 'from-laptop', 'x']);
});

test('a save refused because the file changed merges both sides and saves again', async () => {
  const host = syncHost({ data: csvOf('a', 'b') });
  setup(host);
  await boot();
  host.files.data = csvOf('a', 'b', 'from-laptop');       // the other machine added a row
  pushUndo(); state.ledger = [...state.ledger, row('here')]; persist();
  await settle();
  assert.deepEqual(popisy(host.files.data), ['a', 'b', 'from-laptop', 'here']);
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a', 'b', 'from-laptop', 'here']);
  assert.match(flashes.at(-1), /sloučeno/);
  // The merge is one undo step: it brings back the window's rows as they were before it.
  undo();
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a', 'b', 'here']);
});

test('a row changed differently on both sides keeps the file version and copies the window version', async () => {
  const host = syncHost({ data: csvOf('a', 'b') });
  setup(host);
  await boot();
  host.files.data = serializeCSV([row('a'), row('b', -200)]);
  pushUndo(); state.ledger = [row('a'), row('b', -300)]; persist();
  await settle();
  assert.deepEqual(parseCSV(host.files.data).map((r) => r.castka), [-100, -200]);
  const copy = Object.keys(host.files).find((k) => k.startsWith('backup:cashlark-conflict-'));
  assert.ok(copy && copy.endsWith('.csv.txt'), copy);
  assert.deepEqual(parseCSV(host.files[copy]).map((r) => r.castka), [-300]);
  assert.match(flashes.at(-1), /1 řádků změněných na obou stranách: verze z okna je v \/b\/cashlark-conflict-/);
});

test('saves made while a merge runs are not lost', async () => {
  const host = syncHost({ data: csvOf('a') });
  setup(host);
  await boot();
  host.files.data = csvOf('a', 'outside');
  pushUndo(); state.ledger = [...state.ledger, row('one')]; persist();
  pushUndo(); state.ledger = [...state.ledger, row('two')]; persist();
  await settle();
  pushUndo(); state.ledger = [...state.ledger, row('three')]; persist();
  await settle();
  assert.deepEqual(popisy(host.files.data).sort(), ['a', 'one', 'outside', 'three', 'two']);
});

test('a ledger deleted or emptied on disk is written again from the window at the next change', async () => {
  const host = syncHost({ data: csvOf('a', 'b') });
  setup(host);
  await boot();
  host.files.data = '';
  await onFileEvent({ name: 'cashlark.csv' });
  assert.match(flashes.at(-1), /při příští změně se zapíše znovu/);
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a', 'b']);
  assert.equal(host.files.data, '');
  pushUndo(); state.ledger = [...state.ledger, row('c')]; await persist();
  assert.deepEqual(popisy(host.files.data), ['a', 'b', 'c']);
});

test('a conflicted copy is offered once and merged without deleting anything', async () => {
  const host = syncHost({ data: csvOf('a', 'b'), '/d/cashlark (conflicted copy).csv': csvOf('a', 'c') });
  setup(host);
  await boot();
  const ev = { name: 'cashlark (conflicted copy).csv', path: '/d/cashlark (conflicted copy).csv' };
  await onFileEvent(ev);
  await onFileEvent(ev);
  assert.equal(confirms.length, 1);
  assert.deepEqual(popisy(host.files.data), ['a', 'b', 'c']);
});

test('isConflictCopyOf', () => {
  const cases = [
    ['cashlark (Jana\'s conflicted copy 2026-12-14).csv', 'cashlark.csv', true],
    ['cashlark.sync-conflict-20261214-101010-ABCDEF.csv', 'cashlark.csv', true],
    ['cashlark (Konflikt).csv', 'cashlark.csv', true],
    ['cashlark.csv', 'cashlark.csv', false],
    ['cashlark-firma.csv', 'cashlark.csv', false],
    ['cashlark-config (conflicted copy).json', 'cashlark.csv', false],
    ['cashlark (conflicted copy).csv.txt', 'cashlark.csv', false],
    ['cashlark-firma (conflicted copy).csv', 'cashlark-firma.csv', true],
    ['cashlark-firma (conflicted copy).csv', 'cashlark.csv', false],
    // Another profile whose key begins with this one's.
    ['cashlark-ab (conflicted copy 2026-12-14).csv', 'cashlark-a.csv', false],
    ['cashlark-firma2 (conflicted copy).csv', 'cashlark-firma.csv', false],
    ['cashlark-firma_2 (conflicted copy).csv', 'cashlark-firma.csv', false],
    ['cashlark-firma-2.sync-conflict-20261214-101010-ABCDEF.csv', 'cashlark-firma.csv', false],
    ['cashlarkx (conflicted copy).csv', 'cashlark.csv', false],
    ['cashlark-a (conflicted copy 2026-12-14).csv', 'cashlark-a.csv', true],
    ['cashlark-a.sync-conflict-20261214-101010-ABCDEF.csv', 'cashlark-a.csv', true],
    ['cashlark-firma_konflikt.csv', 'cashlark-firma.csv', false],
  ];
  for (const [name, ledger, want] of cases) assert.equal(isConflictCopyOf(name, ledger), want, name);
});

test('settings changed on disk are loaded; the page\'s own settings save is not reported', async () => {
  const host = syncHost({ data: csvOf('a'), config: '{"lang":"cs","currency":"CZK"}' });
  setup(host);
  await boot();
  await onFileEvent({ name: 'cashlark-config.json' });
  assert.deepEqual(flashes, []);
  host.files.config = '{"lang":"en","currency":"EUR"}';
  await onFileEvent({ name: 'cashlark-config.json' });
  assert.equal(state.lang, 'en');
  assert.equal(state.currency, 'EUR');
  assert.deepEqual(flashes, ['The settings changed on disk — reloaded.']); // in the language just loaded
});

test('reports that arrive while start-up reads the documents wait for it', async () => {
  const host = syncHost({ data: csvOf('a', 'b'), '/d/cashlark (conflicted copy).csv': csvOf('a', 'c') });
  setup(host);
  const booting = boot();
  await onFileEvent({ name: 'cashlark (conflicted copy).csv', path: '/d/cashlark (conflicted copy).csv' });
  assert.equal(confirms.length, 0);
  await booting;
  await settle();
  assert.equal(confirms.length, 1);
  assert.deepEqual(popisy(host.files.data), ['a', 'b', 'c']);
});

test('a profile list changed on disk is taken in; the active profile stays', async () => {
  const host = syncHost({ data: csvOf('a') });
  host.files.profiles = JSON.stringify({ active: 'default', profiles: [{ id: 'default', name: 'Hlavní' }] });
  const invoke = host.core.invoke;
  host.core.invoke = async (name, args) => {
    if (name === 'load_profiles') return host.files.profiles;
    if (name === 'save_profiles') { host.files.profiles = args.content; return null; }
    return invoke(name, args);
  };
  setup(host);
  await boot();
  await onFileEvent({ name: 'cashlark-profiles.json' });
  assert.deepEqual(flashes, []);
  // The other machine added a profile and made it its active one.
  host.files.profiles = JSON.stringify({ active: 'firma', profiles: [{ id: 'default', name: 'Hlavní' }, { id: 'firma', name: 'Firma' }] });
  await onFileEvent({ name: 'cashlark-profiles.json' });
  assert.deepEqual(state.profilesMeta.profiles.map((p) => p.id), ['default', 'firma']);
  assert.equal(state.activeProfile, 'default');
  assert.equal(state.profilesMeta.active, 'default');
  assert.deepEqual(flashes, ['Seznam profilů se změnil na disku — načteno znovu.']);
});

// A host with profiles: each profile's ledger is its own file, guarded like the real one (an
// expectation may name the text last written to that file by the page's id).
function profileHost(ledgers) {
  const host = syncHost();
  const lastWritten = {}; // profile → { id, hash }
  const expected = (p, e) => (lastWritten[p] && lastWritten[p].id && e === lastWritten[p].id ? lastWritten[p].hash : e);
  host.files.profiles = JSON.stringify({ active: 'default', profiles: [{ id: 'default', name: 'Hlavní' }, { id: 'b', name: 'B' }] });
  const invoke = host.core.invoke;
  host.core.invoke = async (name, args = {}) => {
    const p = args.profile ?? 'default';
    if (name === 'load_profiles') return host.files.profiles;
    if (name === 'save_profiles') { host.files.profiles = args.content; return null; }
    if (name === 'load_data') return ledgers[p] ?? '';
    if (name === 'save_data') {
      host.calls.push({ name, args });
      if (args.expect !== undefined && ledgers[p] !== undefined && contentHash(ledgers[p]) !== expected(p, args.expect)) {
        throw `${CHANGED_ON_DISK} since it was last read`;
      }
      ledgers[p] = args.content;
      lastWritten[p] = { id: args.id, hash: contentHash(args.content) };
      return null;
    }
    return invoke(name, args);
  };
  return host;
}

test('each profile\'s saves expect what that profile\'s file holds, also when the profile changes during a save', async () => {
  const ledgers = { default: csvOf('h'), b: csvOf('b') };
  const host = profileHost(ledgers);
  setup(host);
  await boot();
  const add = (popis) => { pushUndo(); state.ledger = [...state.ledger, row(popis)]; return persist(); };
  // One round trip with a change on each side, so each profile's file holds a text the page wrote.
  await add('h1');
  await switchToProfile('b');
  await add('b1');
  await switchToProfile('default');
  // A change, and the switch before its save is answered.
  add('h2');
  await switchToProfile('b');
  await add('b2');
  await settle();
  assert.deepEqual(flashes.filter((m) => /selhalo|failed/i.test(m)), []);
  assert.deepEqual(popisy(ledgers.default), ['h', 'h1', 'h2']);
  assert.deepEqual(popisy(ledgers.b), ['b', 'b1', 'b2']);
  assert.ok(host.calls.filter((c) => c.name === 'save_data').every((c) => c.args.expect !== undefined));
});

// A clock that moves only when the page waits, and a second program writing the ledger in place on
// that clock: start() marks a write that has begun, `later` lists [ms after it, text] still to come.
function inPlaceWriter(host) {
  let t = 0;
  let steps = [];
  let version = 0;
  const apply = () => {
    while (steps.length && steps[0][0] <= t) {
      host.files.data = steps.shift()[1];
      version++;
    }
  };
  const invoke = host.core.invoke;
  host.core.invoke = async (name, args) => {
    apply();
    if (name === 'ledger_state') return host.files.data === undefined ? '' : `${host.files.data.length} v${version}`;
    return invoke(name, args);
  };
  return {
    now: () => new Date(Date.UTC(2026, 0, 5, 9, 30, 7) + t),
    setTimeout: (fn, ms = 0) => { t += ms; setImmediate(fn); },
    start(later = []) { t = 0; version++; steps = later; },
  };
}
const settleLong = async () => { for (let i = 0; i < 2000; i++) await new Promise((r) => setImmediate(r)); };

test('a ledger another program is still writing in place is merged only once it is finished and whole', async () => {
  const names = Array.from({ length: 20 }, (_, i) => `r${i}`);
  const full = csvOf(...names);
  const host = syncHost({ data: full });
  const writer = inPlaceWriter(host);
  setup(host, { now: writer.now, setTimeout: writer.setTimeout });
  await boot();
  // The other program truncates the file, writes half of it (the cut falls inside a row), pauses
  // 1.5 s, then writes the rest and one new row.
  const whole = csvOf(...names, 'new-outside');
  const cut = whole.indexOf('r10') + 8;
  host.files.data = whole.slice(0, cut);
  writer.start([[1500, whole]]);
  // A balance typed during the pause.
  pushUndo(); state.ledger = [...state.ledger, row('typed', -1)]; persist();
  await settleLong();
  assert.deepEqual(popisy(host.files.data), [...names, 'new-outside', 'typed']);
  assert.deepEqual(state.ledger.map((r) => r.popis), [...names, 'new-outside', 'typed']);
  assert.ok(parseCSV(host.files.data).every((r) => r.castka !== 0), 'no row cut short');
  assert.match(flashes.at(-1), /sloučeno/);
});

test('a ledger that stays cut short is never merged: the window\'s rows go to a copy and the file is left alone', async () => {
  const host = syncHost({ data: csvOf('a', 'b', 'c') });
  const writer = inPlaceWriter(host);
  setup(host, { now: writer.now, setTimeout: writer.setTimeout });
  await boot();
  const half = csvOf('a', 'b', 'c', 'd').slice(0, -12); // the writer stopped inside row d
  host.files.data = half;
  writer.start();
  pushUndo(); state.ledger = [...state.ledger, row('typed', -1)]; persist();
  await settleLong();
  assert.equal(host.files.data, half);
  const copy = Object.keys(host.files).find((k) => k.startsWith('backup:cashlark-conflict-'));
  assert.ok(copy, Object.keys(host.files).join());
  assert.deepEqual(popisy(host.files[copy]), ['a', 'b', 'c', 'typed']);
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a', 'b', 'c', 'typed']);
  assert.match(flashes.at(-1), /stále mění.*data z okna jsou v \/b\/cashlark-conflict-/);
});

test('endsMidRow', () => {
  const h = 'datum,typ,ucet,kategorie,popis,castka,interni,plan,protiucet,link';
  const cases = [
    ['', false],
    [`${h}\n`, false],
    [h, false],
    [`${h}\n2026-01-05,pohyb,mBank,,x,-1.00,0,0,,\n`, false],
    [`${h}\n2026-01-05,pohyb,mBank,,x,-1.00,0,0,,`, false],   // no final break, every field
    [`${h}\r\n2026-01-05,pohyb,mBank,,x,-1.00,0,0,,\r\n`, false],
    [`${h}\n2026-01-05,pohyb,mBank,,x,-1`, true],
    [`${h}\n2026-01-05,pohyb,mBank,,"a, b`, true],              // open quote
    [`${h}\n2026-01-05,pohyb,mBank,,"a, b",-1.00,0,0,,`, false],
  ];
  for (const [text, want] of cases) assert.equal(endsMidRow(text), want, JSON.stringify(text));
});

test('a reload of an outside change is no undo step and keeps no old ledger alive; a merge shares its rows with its undo step', async () => {
  const host = syncHost({ data: csvOf('a', 'b') });
  setup(host);
  await boot();
  pushUndo(); state.ledger = [...state.ledger, row('mine')]; await persist();
  assert.equal(undoDepth(), 1);
  for (let i = 0; i < 3; i++) {
    host.files.data = serializeCSV([...parseCSV(host.files.data), row(`outside-${i}`)]);
    const before = state.ledger;
    await onFileEvent({ name: 'cashlark.csv' });
    assert.equal(state.ledger.length, before.length + 1);
    // The unchanged rows are the very objects the window held.
    before.forEach((r, k) => assert.equal(state.ledger[k], r));
  }
  assert.equal(undoDepth(), 0, 'no snapshot of the ledgers the reloads replaced');
  undo();
  assert.equal(flashes.at(-1), 'Není co vrátit.');
  // A merge: the window changed a row while the file got a new one.
  host.files.data = serializeCSV([...parseCSV(host.files.data), row('laptop')]);
  const mine = state.ledger.map((r) => (r.popis === 'a' ? row('a', -5) : r));
  pushUndo(); state.ledger = mine; persist();
  await settle();
  assert.deepEqual(popisy(host.files.data), ['a', 'b', 'mine', 'outside-0', 'outside-1', 'outside-2', 'laptop']);
  const merged = state.ledger;
  mine.forEach((r, k) => assert.equal(merged[k], r, `row ${k} shared with the window's rows`));
  undo();
  assert.deepEqual(state.ledger, mine);
});

test('many conflict copies are offered in one question; every declined copy stays declined until its content changes', async () => {
  const copies = Array.from({ length: 60 }, (_, i) => `cashlark (conflicted copy ${String(i).padStart(2, '0')}).csv`);
  const host = syncHost({ data: csvOf('a') });
  copies.forEach((name, i) => { host.files[`/d/${name}`] = csvOf('a', `copy-${i}`); });
  const decline = { window: { confirm: (msg) => { confirms.push(msg); return false; } } };
  setup(host, decline);
  const kept = ls;
  await boot();
  const report = () => Promise.all(copies.map((name) => onFileEvent({ name, path: `/d/${name}` })));
  await report();
  assert.equal(confirms.length, 1);
  assert.match(confirms[0], /^Synchronizace vytvořila 60 kopií dat: cashlark \(conflicted copy 00\)\.csv, .* a 50 dalších\. Sloučit je/);
  assert.deepEqual(popisy(host.files.data), ['a']);
  // The next start: none of the sixty is asked about again.
  setup(host, { ...decline, localStorage: kept });
  await boot();
  await report();
  assert.deepEqual(confirms, []);
  // A copy whose content changed since is a new copy.
  host.files[`/d/${copies[7]}`] = csvOf('a', 'copy-7', 'later');
  setup(host, { localStorage: kept });
  await boot();
  await report();
  assert.equal(confirms.length, 1);
  assert.match(confirms[0], /kopii dat „cashlark \(conflicted copy 07\)\.csv"/);
  assert.deepEqual(popisy(host.files.data), ['a', 'copy-7', 'later']);
});

test('copies accepted together are merged as one step, each row once', async () => {
  const host = syncHost({ data: csvOf('a') });
  host.files['/d/cashlark (conflicted copy 1).csv'] = csvOf('a', 'x', 'y');
  host.files['/d/cashlark (conflicted copy 2).csv'] = csvOf('a', 'y', 'z');
  setup(host);
  await boot();
  await Promise.all([1, 2].map((n) => onFileEvent({ name: `cashlark (conflicted copy ${n}).csv` })));
  assert.equal(confirms.length, 1);
  assert.deepEqual(popisy(host.files.data), ['a', 'x', 'y', 'z']);
  assert.equal(flashes.at(-1), 'Sloučeno: 3 řádků z 2 kopií.');
  undo();
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a']);
});
