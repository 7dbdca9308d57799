import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { state } from '../src/state.js';
import { serializeCSV, parseCSV } from '../src/csv.js';
import { initialProfiles } from '../src/documents.js';
import { contentHash } from '../src/sync/hash.js';
import {
  setEnv, setUi, boot, loadProfilesMeta, saveProfilesMeta, loadConfig, saveConfig, loadData,
  saveData, backupNow, persist, flushSaves, pushUndo, undo, redo, setActiveProfile, switchToProfile, UNDO_LIMIT,
  unreadDocument,
} from '../src/storage.js';
import { unreadBanner } from '../src/views/banners.js';
import { mainParts } from '../src/render.js';
import { withState } from './with-state.mjs';

const withLang = (lang, fn) => withState({ lang }, fn);
import { fakeHost, fakeStorage, withoutId, BACKUP_DIR } from './fake-host.mjs';

const HEADER = 'datum,typ,ucet,kategorie,popis,castka,interni,plan,protiucet,link';

const row = (popis, castka = -100, datum = '2026-01-05') => ({
  datum, typ: 'pohyb', ucet: 'mBank', kategorie: '', popis, castka, interni: 0, plan: 0, protiucet: '', link: '',
});
const csvOf = (...names) => serializeCSV(names.map((n) => row(n)));

let flashes, renders, warnings, timers, clock, langApplied;

function setup({ host, ls = fakeStorage(), ...rest } = {}) {
  Object.assign(state, {
    ledger: [], config: null, profilesMeta: initialProfiles(), activeProfile: 'default',
    profilesSupported: false, lang: 'cs', currency: 'CZK',
  });
  flashes = [];
  renders = 0;
  warnings = [];
  timers = [];
  langApplied = 0;
  clock = new Date(2026, 0, 5, 9, 30, 7);
  setEnv({
    host, localStorage: ls, now: () => clock,
    setTimeout: (fn, ms) => timers.push({ fn, ms }),
    warn: (label, err) => warnings.push([label, String(err)]),
    ...rest,
  });
  setUi({ renderAll: () => renders++, flash: (m) => flashes.push(m), applyLang: () => langApplied++ });
  return { host, ls };
}

// Let started but not awaited work (saves, daily backups) finish.
const settle = async () => { for (let i = 0; i < 20; i++) await new Promise((r) => setImmediate(r)); };
// Run the delayed flashes (not the work a load leaves for idle time).
async function runTimers() {
  for (;;) {
    const i = timers.findIndex((t) => t.ms === 400);
    if (i < 0) return;
    const [{ fn }] = timers.splice(i, 1);
    await fn();
  }
}

beforeEach(() => setup());

test('boot loads profiles, then configuration, then ledger, for the active profile', async () => {
  const host = fakeHost({
    profiles: JSON.stringify({ active: 'firma', profiles: [{ id: 'firma', name: 'Firma' }] }),
    'config:firma': '{"lang":"en","currency":"EUR"}',
    'data:firma': csvOf('a', 'b'),
    'config:default': '{"lang":"cs","currency":"CZK"}',
    'data:default': csvOf('main'),
  });
  setup({ host });
  await boot();
  // The main profile's documents were asked for with the list; another profile is active, so its
  // own are read after the list, and the main profile's answers are not used.
  assert.deepEqual(host.names(), ['load_profiles', 'load_config', 'load_data', 'load_config', 'load_data']);
  assert.deepEqual(host.calls.map((c) => withoutId(c.args)), [{}, {}, {}, { profile: 'firma' }, { profile: 'firma' }]);
  assert.equal(typeof host.calls[4].args.id, 'string', 'the host holds the text it read under a name');
  assert.equal(state.profilesSupported, true);
  assert.equal(state.activeProfile, 'firma');
  assert.deepEqual(state.profilesMeta.profiles.map((p) => p.id), ['default', 'firma']);
  assert.equal(state.lang, 'en');
  assert.equal(state.currency, 'EUR');
  assert.equal(langApplied, 1);
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a', 'b']);
  assert.equal(renders, 1);
  assert.equal(timers.filter((t) => t.ms === 400).length, 0); // nothing to flash
  // The unused early answers are gone: a later read of the main profile reads its file anew.
  host.docs['data:default'] = csvOf('later');
  state.activeProfile = 'default';
  await loadData();
  assert.deepEqual(state.ledger.map((r) => r.popis), ['later']);
});

test('boot asks for the main profile\'s documents with the profile list and reads each once', async () => {
  const host = fakeHost({ 'config:default': '{"lang":"en"}', 'data:default': csvOf('a') });
  setup({ host });
  const release = host.hold('load_profiles');
  const booting = boot();
  await settle();
  // All three are on their way before the list is answered.
  assert.deepEqual(host.names(), ['load_profiles', 'load_config', 'load_data']);
  assert.equal(renders, 0);
  release();
  await booting;
  assert.deepEqual(host.names(), ['load_profiles', 'load_config', 'load_data'], 'no document read twice');
  assert.equal(state.activeProfile, 'default');
  assert.equal(state.lang, 'en');
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a']);
  // The answers were taken once: a later load reads the file again.
  host.docs['data:default'] = csvOf('b');
  await loadData();
  assert.deepEqual(state.ledger.map((r) => r.popis), ['b']);
  assert.equal(host.names().at(-1), 'load_data');
});

test('boot asks for the ledger without waiting for the configuration, and renders with both', async () => {
  const host = fakeHost({ 'config:default': '{"lang":"en"}', 'data:default': csvOf('a') });
  setup({ host });
  let renderedIn;
  setUi({ renderAll: () => { renderedIn = state.lang; } });
  const release = host.hold('load_config');
  const booting = boot();
  await settle();
  assert.deepEqual(host.names(), ['load_profiles', 'load_config', 'load_data']);
  assert.equal(renderedIn, undefined); // the ledger is there, but not read before the configuration
  release();
  await booting;
  assert.equal(renderedIn, 'en');
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a']);
});

test('boot runs its waiting work once the configuration and the ledger are asked for, before the ledger is read', async () => {
  const host = fakeHost({ 'data:default': csvOf('a') });
  setup({ host });
  let seen = null;
  await boot(() => { seen = { asked: host.names(), rows: state.ledger.length, renders }; });
  assert.deepEqual(seen, { asked: ['load_profiles', 'load_config', 'load_data'], rows: 0, renders: 0 });
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a']);
  // Work that fails does not stop the start-up.
  setup({ host });
  await boot(() => { throw new Error('no fonts here'); });
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a']);
  assert.equal(renders, 1);
});

test('a host without the profile command: main profile, no profile argument', async () => {
  const host = fakeHost({ 'data:default': csvOf('a') }, { load_profiles: 'command load_profiles not found' });
  setup({ host });
  await boot();
  assert.equal(state.profilesSupported, false);
  assert.equal(state.activeProfile, 'default');
  assert.deepEqual(host.calls.slice(1).map((c) => withoutId(c.args)), [{}, {}, { document: 'config' }]);
  await saveProfilesMeta();
  assert.ok(!host.names().includes('save_profiles'));
  state.ledger.push(row('b'));
  await saveData();
  assert.ok(!('profile' in host.calls.find((c) => c.name === 'save_data').args));
});

test('saveProfilesMeta writes the document; a failure only warns', async () => {
  const host = fakeHost();
  setup({ host });
  await loadProfilesMeta();
  state.profilesMeta.profiles.push({ id: 'firma', name: 'Firma' });
  await saveProfilesMeta();
  assert.deepEqual(JSON.parse(host.docs.profiles).profiles[1], { id: 'firma', name: 'Firma' });
  host.fail.save_profiles = 'No space left on device (os error 28)';
  await saveProfilesMeta();
  assert.deepEqual(warnings.at(-1), ['save_profiles', 'No space left on device (os error 28)']);
  assert.deepEqual(flashes, []);
});

test('without the bridge: local storage only, ledger fetched beside the page, no download', async () => {
  const fetched = [];
  const downloads = [];
  const win = {};
  const ls = fakeStorage({ cashlark_config: '{"lang":"en"}' });
  setup({
    host: undefined, ls, window: win,
    fetchText: async (url) => { fetched.push(url); return csvOf('a'); },
    download: (...a) => downloads.push(a),
  });
  await boot();
  assert.equal(state.profilesSupported, false);
  assert.equal(state.lang, 'en');
  assert.deepEqual(fetched, [`cashlark.csv?${clock.getTime()}`]);
  assert.equal(state.ledger.length, 1);

  state.ledger.push(row('b'));
  assert.equal(await saveData(), false);
  assert.equal(ls.getItem('cashlark_csv'), csvOf('a', 'b'));
  assert.deepEqual(downloads, []);
  assert.equal(await backupNow(), null);

  win._allowDownload = true;
  await saveData();
  await saveData();
  assert.deepEqual(downloads, [[csvOf('a', 'b'), 'cashlark.csv', 'text/csv']]);
  assert.equal(win._allowDownload, false);

  state.config.lang = 'cs';
  await saveConfig();
  assert.equal(JSON.parse(ls.getItem('cashlark_config')).lang, 'cs');
});

test('without the bridge a failed fetch falls back to the mirror', async () => {
  setup({
    host: undefined, ls: fakeStorage({ cashlark_csv: csvOf('m') }),
    fetchText: async () => { throw new Error('HTTP 404'); },
  });
  await loadData();
  assert.deepEqual(state.ledger.map((r) => r.popis), ['m']);
});

test('loading the ledger: mirror, skipped lines, emptied ledger', async (t) => {
  const cases = [
    { name: 'empty file, mirror with rows: restored', file: '', mirror: csvOf('m1', 'm2'),
      rows: ['m1', 'm2'], flashes: ['Restored from local backup (the file was empty).'] },
    { name: 'missing file, no mirror: empty', file: undefined, mirror: null, rows: [], flashes: [] },
    { name: 'emptied ledger stays empty', file: HEADER + '\n\n', mirror: HEADER + '\n\n', rows: [], flashes: [] },
    { name: 'load_data fails: mirror', fail: 'boom', mirror: csvOf('m'), rows: ['m'], flashes: [] },
    { name: 'file with rows wins over mirror', file: csvOf('f'), mirror: csvOf('m'), rows: ['f'], flashes: [] },
    { name: 'CR LF file', file: csvOf('a', 'b').replace(/\n/g, '\r\n'), mirror: null, rows: ['a', 'b'], flashes: [] },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const host = fakeHost(c.file === undefined ? {} : { 'data:default': c.file }, c.fail ? { load_data: c.fail } : {});
      setup({ host, ls: fakeStorage(c.mirror === null ? {} : { cashlark_csv: c.mirror }) });
      state.lang = 'en';
      await loadData();
      assert.deepEqual(state.ledger.map((r) => r.popis), c.rows);
      assert.equal(renders, 1);
      assert.deepEqual(flashes, []); // only after the delay
      await runTimers();
      assert.deepEqual(flashes, c.flashes);
      assert.ok(!host.names().includes('save_data')); // restored rows are written at the next save
      assert.ok(!host.names().includes('backup_data'));
    });
  }
});

test('unreadable lines: the loaded text is kept as a copy before any save, and the flash says where', async () => {
  const text = `${HEADER}\n2026-01-05,pohyb,a,,ok,1,0,0,,\n2026/01/06,pohyb,a,,bad,2,0,0,,\nx,pohyb,a,,bad,3,0,0,,\n`;
  const host = fakeHost({ 'data:default': text });
  setup({ host });
  await loadData();
  assert.deepEqual(state.ledger.map((r) => r.popis), ['ok']);
  const keep = host.calls.find((c) => c.name === 'backup_data');
  assert.equal(keep.args.name, `cashlark-kept-${contentHash(text)}.csv.txt`);
  assert.equal(keep.args.content, text);
  await runTimers();
  assert.deepEqual(flashes, [
    `Přeskočeno 2 řádků s nečitelným datem. Původní soubor je uložen jako ${BACKUP_DIR}${keep.args.name}.`,
  ]);
  pushUndo();
  state.ledger.push(row('new'));
  await persist();
  await settle();
  // the copy first; the save does not repeat it
  assert.deepEqual(host.names(), ['load_data', 'backup_data', 'save_data', 'backup_data']);
  assert.match(host.calls[3].args.name, /^cashlark-20260105-093007\.csv$/); // the daily backup
});

test('a semicolon file with a mirror: mirror rows, copy kept, one flash with both', async () => {
  const text = 'datum;typ;castka\n2026-01-05;pohyb;100\n';
  const host = fakeHost({ profiles: '{"active":"firma","profiles":[{"id":"firma","name":"F"}]}', 'data:firma': text });
  setup({ host, ls: fakeStorage({ cashlark_csv_firma: csvOf('m') }) });
  state.lang = 'en';
  await loadProfilesMeta();
  await loadData();
  assert.deepEqual(state.ledger.map((r) => r.popis), ['m']);
  const keep = host.calls.find((c) => c.name === 'backup_data');
  assert.equal(keep.args.name, `cashlark-firma-kept-${contentHash(text)}.csv.txt`);
  await runTimers();
  assert.deepEqual(flashes, [
    `Restored from local backup (the file was empty). The original file was kept as ${BACKUP_DIR}${keep.args.name}.`,
  ]);
});

test('a byte-order-mark header with no data lines keeps nothing', async () => {
  const host = fakeHost({ 'data:default': '\ufeff' + HEADER + '\n' });
  setup({ host });
  await loadData();
  await runTimers();
  assert.deepEqual(host.names(), ['load_data']);
  assert.deepEqual(flashes, []);
});

test('when the copy cannot be written, the file is not overwritten until it can', async () => {
  let backupFails = true;
  const text = 'datum;typ\n2026-01-05;pohyb\n';
  const host = fakeHost({ 'data:default': text }, {
    backup_data: (a) => (backupFails && a.name.endsWith('.txt') ? 'Read-only file system (os error 30)' : null),
  });
  setup({ host });
  state.lang = 'en';
  await loadData();
  await runTimers();
  assert.deepEqual(flashes, ['Skipped 1 rows with an unreadable date.']); // no copy to mention

  state.ledger.push(row('a'));
  assert.equal(await saveData(), false);
  assert.ok(!host.names().includes('save_data'));
  assert.equal(host.docs['data:default'], text);
  assert.deepEqual(flashes.slice(1), ['Save failed: Read-only file system (os error 30)']);

  backupFails = false;
  state.ledger.push(row('b'));
  assert.equal(await saveData(), true);
  assert.equal(host.docs['data:default'], csvOf('a', 'b'));
  const kept = `cashlark-kept-${contentHash(text)}.csv.txt`;
  assert.equal(host.docs[`backup:${kept}`], text);
  await settle();
  assert.ok(flashes.includes(`The original file was kept as ${BACKUP_DIR}${kept}.`));
});

test('a configuration that is not JSON is kept as a copy before it is overwritten', async () => {
  const host = fakeHost({ 'config:default': '{ "lang": "en", oops', 'data:default': csvOf('a') });
  setup({ host });
  await loadConfig();
  assert.equal(state.config.lang, 'cs'); // defaults
  const keep = host.calls.find((c) => c.name === 'backup_data');
  assert.equal(keep.args.name, `cashlark-config-kept-${contentHash('{ "lang": "en", oops')}.json.txt`);
  assert.equal(keep.args.content, '{ "lang": "en", oops');
  await loadData();
  await runTimers();
  assert.deepEqual(flashes, [`Nečitelné nastavení je uloženo jako ${BACKUP_DIR}${keep.args.name}.`]);
  await saveConfig();
  assert.deepEqual(host.names(), ['load_config', 'backup_data', 'load_data', 'save_config']);
});

test('configuration texts that need no copy', async (t) => {
  for (const text of ['', '   ', '{"lang":"en"}', '{}']) {
    await t.test(JSON.stringify(text), async () => {
      const host = fakeHost({ 'config:default': text });
      setup({ host });
      await loadConfig();
      // Only the empty answer may stand for a file that could not be read.
      assert.deepEqual(host.names(), text === '' ? ['load_config', 'read_failure'] : ['load_config']);
    });
  }
});

test('loadConfig: failure uses the local copy; an empty answer gives the defaults', async () => {
  let host = fakeHost({}, { load_config: 'boom' });
  setup({ host, ls: fakeStorage({ cashlark_config: '{"currency":"USD"}' }) });
  await loadConfig();
  assert.equal(state.currency, 'USD');
  host = fakeHost({ 'config:default': '' });
  setup({ host, ls: fakeStorage({ cashlark_config: '{"currency":"USD"}' }) });
  await loadConfig();
  assert.equal(state.currency, 'CZK');
});

test('saveConfig writes the local copy and the document for the active profile', async () => {
  const host = fakeHost({ profiles: '{"active":"firma","profiles":[{"id":"firma","name":"F"}]}' });
  const { ls } = setup({ host });
  await loadProfilesMeta();
  await loadConfig();
  state.config.currency = 'EUR';
  const rev = state.rev;
  await saveConfig();
  assert.ok(state.rev > rev);
  const sent = host.calls.find((c) => c.name === 'save_config').args;
  assert.equal(sent.profile, 'firma');
  assert.equal(sent.content, ls.getItem('cashlark_config_firma'));
  assert.equal(JSON.parse(sent.content).lastSaved, clock.toISOString());
  host.fail.save_config = 'Permission denied (os error 13)';
  await saveConfig();
  assert.deepEqual(warnings.at(-1), ['save_config', 'Permission denied (os error 13)']);
  assert.deepEqual(flashes, []);
});

test('daily backup: once per day and profile, after a confirmed save, not for an empty ledger', async () => {
  const host = fakeHost();
  const { ls } = setup({ host });
  await loadData();
  const backups = () => host.calls.filter((c) => c.name === 'backup_data').map((c) => c.args.name);

  await saveData(); // empty ledger: nothing to back up, the next save tries again
  await settle();
  assert.deepEqual(backups(), []);
  assert.equal(ls.getItem('cashlark_last_backup'), null);

  state.ledger.push(row('a'));
  await saveData();
  await settle();
  state.ledger.push(row('b'));
  await saveData();
  await settle();
  assert.deepEqual(backups(), ['cashlark-20260105-093007.csv']);
  assert.equal(host.docs['backup:cashlark-20260105-093007.csv'], csvOf('a'));
  assert.equal(ls.getItem('cashlark_last_backup'), '2026-01-05');

  clock = new Date(2026, 0, 6, 8, 0, 0);
  await saveData();
  await saveData();
  await settle();
  assert.deepEqual(backups(), ['cashlark-20260105-093007.csv', 'cashlark-20260106-080000.csv']);

  setActiveProfile('firma');
  await saveData();
  await settle();
  assert.equal(backups().at(-1), 'cashlark-firma-20260106-080000.csv');
  assert.equal(ls.getItem('cashlark_last_backup_firma'), '2026-01-06');
});

test('daily backup: saves confirmed before the first backup has answered make no second one', async () => {
  const host = fakeHost();
  const { ls } = setup({ host });
  state.ledger.push(row('a'));
  const saves = [saveData(), saveData(), saveData()];
  await Promise.all(saves);
  await settle();
  assert.equal(host.calls.filter((c) => c.name === 'backup_data').length, 1);
  assert.equal(ls.getItem('cashlark_last_backup'), '2026-01-05');
});

test('daily backup: a failed backup is tried again at the next save', async () => {
  const host = fakeHost({}, { backup_data: 'No space left on device (os error 28)' });
  const { ls } = setup({ host });
  state.ledger.push(row('a'));
  await saveData();
  await settle();
  assert.deepEqual(warnings, [['backup', 'No space left on device (os error 28)']]);
  assert.equal(ls.getItem('cashlark_last_backup'), null);
  delete host.fail.backup_data;
  await saveData();
  await settle();
  assert.equal(ls.getItem('cashlark_last_backup'), '2026-01-05');
});

test('a failed save: one flash per run of failures, the mirror and a marker are kept, no backup', async () => {
  const host = fakeHost({ 'data:default': csvOf('a') }, { save_data: 'Permission denied (os error 13)' });
  const { ls } = setup({ host });
  await loadData();
  for (const n of ['b', 'c', 'd']) {
    state.ledger.push(row(n));
    assert.equal(await saveData(), false);
  }
  await settle();
  assert.deepEqual(flashes, ['Uložení selhalo: Permission denied (os error 13)']);
  assert.equal(ls.getItem('cashlark_csv'), csvOf('a', 'b', 'c', 'd'));
  assert.equal(ls.getItem('cashlark_unsaved'), '1');
  assert.ok(!host.names().includes('backup_data'));
  assert.deepEqual(warnings[0], ['save failed', 'Permission denied (os error 13)']);

  delete host.fail.save_data;
  assert.equal(await saveData(), true);
  assert.equal(ls.getItem('cashlark_unsaved'), null);
  host.fail.save_data = 'Disk quota exceeded (os error 122)';
  await saveData();
  assert.deepEqual(flashes.slice(1), ['Uložení selhalo: Disk quota exceeded (os error 122)']); // a new run
});

test('after a failed save the mirror wins at the next load until a save succeeds', async () => {
  const host = fakeHost({ 'data:default': csvOf('a') }, { save_data: 'Read-only file system (os error 30)' });
  const { ls } = setup({ host });
  await loadData();
  state.ledger.push(row('b'));
  await saveData();

  // next start: the file still holds the old text
  delete host.fail.save_data;
  setup({ host, ls });
  state.lang = 'en';
  await loadData();
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a', 'b']);
  await runTimers();
  const kept = `cashlark-kept-${contentHash(csvOf('a'))}.csv.txt`;
  assert.deepEqual(flashes, ['Restored from local backup (the last changes had not been saved to the file).'
    + ` The original file was kept as ${BACKUP_DIR}${kept}.`]);
  assert.equal(host.docs['data:default'], csvOf('a')); // written only by the next save
  assert.equal(host.docs[`backup:${kept}`], csvOf('a')); // the file it replaces is kept first
  await saveData();
  assert.equal(host.docs['data:default'], csvOf('a', 'b'));
  assert.equal(ls.getItem('cashlark_unsaved'), null);

  // and once saved, the file is trusted again
  host.docs['data:default'] = csvOf('x');
  setup({ host, ls });
  await loadData();
  assert.deepEqual(state.ledger.map((r) => r.popis), ['x']);
});

test('a ledger or configuration the host could not read is named with its reason until it is read or saved', async () => {
  const DIR = '/home/u/Dropbox/Trovanek/';
  const cases = [
    // what the host could not read, the reason
    ['a folder in place of the ledger', 'data', 'Is a directory (os error 21)'],
    ['a ledger over the read limit', 'data', 'file too large: 629145600 bytes (the limit is 536870912 bytes)'],
    ['a configuration that is not a regular file', 'config', 'not a regular file'],
  ];
  for (const [what, doc, message] of cases) {
    const path = DIR + (doc === 'data' ? 'cashlark.csv' : 'cashlark-config.json');
    const host = fakeHost({ [`unread:${doc}:default`]: { path, message } }, { [`save_${doc}`]: message });
    const { ls } = setup({ host, ls: fakeStorage({ cashlark_csv: csvOf('a') }) });
    await boot();
    assert.deepEqual(unreadDocument(doc), { path, message }, what);
    assert.equal(unreadDocument(doc === 'data' ? 'config' : 'data'), null, what);
    assert.deepEqual(host.calls.filter((c) => c.name === 'read_failure').map((c) => c.args.document).sort(), ['config', 'data'], what);
    const banner = withLang('cs', () => unreadBanner());
    assert.match(banner, new RegExp(`^<div class="unread-doc" data-doc="${doc}" role="alert">⚠ <b>Soubor s ${doc === 'data' ? 'daty' : 'nastavením'} nejde přečíst:</b> <span class="ud-path">${path}</span> \\(${message.replace(/[()]/g, '\\$&')}\\)\\. Nic se v něm nezměnilo\\. Změny, které teď uděláš, zůstanou v záložní kopii programu a přes soubor se nezapíšou\\.</div>$`), what);

    // A change meanwhile: the mirror holds it, the file is not written, the notice stays.
    state.ledger.push(row('b'));
    await saveData();
    await saveConfig();
    await settle();
    assert.equal(ls.getItem('cashlark_csv'), csvOf('a', 'b'), what);
    assert.equal(host.docs[`${doc}:default`], undefined, what);
    assert.ok(ls.getItem('cashlark_config') !== null, what);
    assert.deepEqual(unreadDocument(doc), { path, message }, what);

    // The file is readable again (the host lets a save through only then): the notice goes.
    delete host.fail[`save_${doc}`];
    const before = renders;
    if (doc === 'data') await saveData(); else await saveConfig();
    assert.equal(unreadDocument(doc), null, what);
    assert.equal(renders, before + 1, what);
    assert.equal(withLang('cs', () => unreadBanner()), '', what);
  }
});

test('an empty answer for a ledger that could not be read shows the notice, not the welcome', async () => {
  const host = fakeHost({ 'unread:data:default': { path: '/h/cashlark.csv', message: 'Is a directory (os error 21)' } });
  setup({ host });
  await boot();
  assert.deepEqual(state.ledger, []);
  const parts = withLang('en', () => mainParts().join(''));
  assert.match(parts, /<div class="unread-doc" data-doc="data" role="alert">⚠ <b>The data file cannot be read:<\/b> <span class="ud-path">\/h\/cashlark\.csv<\/span> \(Is a directory \(os error 21\)\)\. Nothing in it was changed\./);
  assert.doesNotMatch(parts, /Welcome to Cashlark/);
  // A file that is only missing or empty is a new budget: the welcome, no notice.
  setup({ host: fakeHost() });
  await boot();
  const fresh = withLang('cs', () => mainParts().join(''));
  assert.match(fresh, /Vítej v Cashlark/);
  assert.doesNotMatch(fresh, /unread-doc/);
});

test('a marker whose mirror matches the file is cleared without a flash', async () => {
  const ls = fakeStorage({ cashlark_csv: csvOf('a'), cashlark_unsaved: '1' });
  setup({ host: fakeHost({ 'data:default': csvOf('a') }), ls });
  await loadData();
  await runTimers();
  assert.deepEqual(flashes, []);
  assert.equal(ls.getItem('cashlark_unsaved'), null);
});

test('the marker is per profile', async () => {
  const host = fakeHost({
    profiles: '{"active":"firma","profiles":[{"id":"firma","name":"F"}]}',
    'data:default': csvOf('main'), 'data:firma': csvOf('firma'),
  });
  const ls = fakeStorage({ cashlark_csv: csvOf('main', 'unsaved'), cashlark_unsaved: '1' });
  setup({ host, ls });
  await loadProfilesMeta();
  await loadData();
  assert.deepEqual(state.ledger.map((r) => r.popis), ['firma']);
  setActiveProfile('default');
  await loadData();
  assert.deepEqual(state.ledger.map((r) => r.popis), ['main', 'unsaved']);
});

test('a full local storage: the stale entry is removed and the document is still sent', async () => {
  const ls = fakeStorage({ cashlark_csv: csvOf('old'), cashlark_config: '{"lang":"en"}' }, () => true);
  const host = fakeHost();
  setup({ host, ls });
  state.ledger.push(row('new'));
  state.config = { accounts: [], categories: { expense: [], income: [] }, currency: 'CZK', lang: 'cs' };
  assert.equal(await saveData(), true);
  await saveConfig();
  assert.equal(ls.getItem('cashlark_csv'), null);
  assert.equal(ls.getItem('cashlark_config'), null);
  assert.equal(host.docs['data:default'], csvOf('new'));
  assert.equal(JSON.parse(host.docs['config:default']).lang, 'cs');

  // a failed save now has no mirror to fall back to, and the old one can never come back
  host.fail.save_data = 'boom';
  state.ledger.push(row('newer'));
  await saveData();
  host.docs['data:default'] = '';
  setup({ host, ls });
  await loadData();
  assert.deepEqual(state.ledger, []);
});

test('persist: the mirror is written before the render, with the profile\'s key and argument', async () => {
  const host = fakeHost({ profiles: '{"active":"firma","profiles":[{"id":"firma","name":"F"}]}' });
  const { ls } = setup({ host });
  await loadProfilesMeta();
  let mirrorAtRender;
  setUi({ renderAll: () => { mirrorAtRender = ls.getItem('cashlark_csv_firma'); } });
  state.ledger.push(row('a'));
  const done = persist();
  assert.equal(mirrorAtRender, csvOf('a'));
  await done;
  const { id, ...args } = host.calls.find((c) => c.name === 'save_data').args;
  assert.deepEqual(args, { content: csvOf('a'), profile: 'firma' });
  assert.equal(typeof id, 'string');
  assert.equal(ls.getItem('cashlark_csv'), null);
});

test('persist in a page that draws frames: the render first, then one save of the latest rows', async (t) => {
  // The frame callbacks of the page, run by hand.
  let frames;
  const framedSetup = () => {
    frames = [];
    const host = fakeHost({
      profiles: '{"active":"default","profiles":[{"id":"default","name":"H"},{"id":"firma","name":"F"}]}',
      'data:default': csvOf('a'),
    });
    const { ls } = setup({ host, afterFrame: (fn) => frames.push(fn) });
    return { host, ls };
  };
  // The load, and the frame after it (which works out the file's fingerprint).
  const load = async () => {
    await loadData();
    frames.splice(0).forEach((fn) => fn());
  };
  await t.test('the unsaved mark is set before the render; mirror and file follow the frame', async () => {
    const { host, ls } = framedSetup();
    await load();
    let atRender;
    setUi({ renderAll: () => { atRender = { unsaved: ls.getItem('cashlark_unsaved'), mirror: ls.getItem('cashlark_csv') }; } });
    pushUndo();
    state.ledger = [...state.ledger, row('b')];
    const saved = persist();
    assert.deepEqual(atRender, { unsaved: '1', mirror: null });
    assert.deepEqual(host.names(), ['load_data']);
    frames.shift()();
    assert.equal(ls.getItem('cashlark_csv'), csvOf('a', 'b'));
    assert.equal(await saved, true);
    assert.equal(host.docs['data:default'], csvOf('a', 'b'));
    assert.equal(ls.getItem('cashlark_unsaved'), null);
  });
  await t.test('a page about to end starts the waiting save at once', async () => {
    const { host, ls } = framedSetup();
    await load();
    pushUndo();
    state.ledger = [...state.ledger, row('b')];
    persist();
    const closing = flushSaves();
    // The mirror holds the change before anything is awaited; the file follows.
    assert.equal(ls.getItem('cashlark_csv'), csvOf('a', 'b'));
    assert.equal(await closing, true);
    assert.equal(host.docs['data:default'], csvOf('a', 'b'));
    frames.shift()(); // the frame comes too late and saves nothing more
    await settle();
    assert.equal(host.names().filter((n) => n === 'save_data').length, 1);
    assert.equal(await flushSaves(), true); // nothing waiting
  });
  await t.test('changes within one frame share one save', async () => {
    const { host } = framedSetup();
    await load();
    state.ledger = [...state.ledger, row('b')];
    const first = persist();
    state.ledger = [...state.ledger, row('c')];
    const second = persist();
    assert.equal(frames.length, 1);
    frames.shift()();
    assert.equal(await first, true);
    assert.equal(await second, true);
    assert.deepEqual(host.names().filter((n) => n === 'save_data'), ['save_data']);
    assert.equal(host.docs['data:default'], csvOf('a', 'b', 'c'));
  });
  await t.test('a profile change starts a waiting save for the profile whose rows it holds', async () => {
    const { host } = framedSetup();
    await loadProfilesMeta();
    await load();
    state.ledger = [...state.ledger, row('b')];
    const saved = persist();
    assert.equal(await switchToProfile('firma'), true);
    assert.equal(await saved, true);
    assert.deepEqual(host.calls.find((c) => c.name === 'save_data').args.profile, 'default');
    assert.equal(host.docs['data:default'], csvOf('a', 'b'));
    // The frame that comes later saves nothing more.
    const saves = host.names().filter((n) => n === 'save_data').length;
    frames.forEach((fn) => fn());
    await settle();
    assert.equal(host.names().filter((n) => n === 'save_data').length, saves);
  });
});

test('backupNow', async (t) => {
  await t.test('empty ledger: nothing', async () => {
    const host = fakeHost();
    setup({ host });
    assert.equal(await backupNow(), null);
    assert.deepEqual(host.names(), []);
  });
  await t.test('gives the written path', async () => {
    const host = fakeHost();
    setup({ host });
    state.ledger = [row('a', 0.125)];
    assert.equal(await backupNow(), `${BACKUP_DIR}cashlark-20260105-093007.csv`);
    assert.equal(host.docs['backup:cashlark-20260105-093007.csv'], serializeCSV(state.ledger));
  });
  await t.test('failure: nothing, and a warning', async () => {
    setup({ host: fakeHost({}, { backup_data: 'nope' }) });
    state.ledger = [row('a')];
    assert.equal(await backupNow(), null);
    assert.deepEqual(warnings, [['backup', 'nope']]);
  });
});

test(`undo keeps ${UNDO_LIMIT} snapshots`, async () => {
  const host = fakeHost();
  setup({ host });
  state.lang = 'en';
  for (let i = 1; i <= 51; i++) {
    pushUndo();
    state.ledger.push(row(`r${i}`, -i * 1.0001));
  }
  for (let k = 1; k <= 50; k++) {
    assert.equal(undo(), true);
    assert.equal(state.ledger.length, 51 - k);
  }
  // the state before the first change is gone
  assert.deepEqual(state.ledger, [row('r1', -1.0001)]);
  assert.equal(undo(), false);
  assert.deepEqual(state.ledger.map((r) => r.popis), ['r1']);
  assert.deepEqual(flashes.slice(0, 2), ['Undone.', 'Undone.']);
  assert.equal(flashes.length, 51);
  assert.equal(flashes.at(-1), 'Nothing to undo.');
  assert.equal(renders, 50);
  await settle();
  assert.equal(host.calls.filter((c) => c.name === 'save_data').length, 50);
  assert.equal(host.docs['data:default'], csvOf('r1').replace('-100.00', '-1.00'));
});

test('undo restores amounts at full precision and other rows untouched', () => {
  const a = row('a', 0.1 + 0.2);
  const c = row('c');
  state.ledger = [a, c];
  pushUndo();
  // A change replaces a row object; it never alters one in place.
  state.ledger[0] = { ...a, castka: 5 };
  state.ledger.push(row('b'));
  pushUndo();
  state.ledger.splice(1, 1);
  undo();
  assert.deepEqual(state.ledger.map((r) => r.popis), ['a', 'c', 'b']);
  assert.equal(state.ledger[0].castka, 5);
  undo();
  assert.deepEqual(state.ledger, [row('a', 0.1 + 0.2), row('c')]);
  // The snapshot shares the rows it holds instead of copying them.
  assert.equal(state.ledger[0], a);
  assert.equal(state.ledger[1], c);
});

test('redo puts back what undo took back, step by step, until a new change', async () => {
  const host = fakeHost();
  setup({ host });
  state.lang = 'en';
  state.ledger = [row('a')];
  const change = (name) => { pushUndo(); state.ledger = [...state.ledger, row(name)]; };
  const names = () => state.ledger.map((r) => r.popis);
  change('b');
  change('c');
  assert.equal(redo(), false, 'nothing undone yet');
  assert.equal(flashes.at(-1), 'Nothing to redo.');
  undo();
  undo();
  assert.deepEqual(names(), ['a']);
  assert.equal(redo(), true);
  assert.deepEqual(names(), ['a', 'b']);
  assert.equal(flashes.at(-1), 'Redone.');
  // A redone step can be undone again.
  undo();
  assert.deepEqual(names(), ['a']);
  redo();
  redo();
  assert.deepEqual(names(), ['a', 'b', 'c']);
  assert.equal(redo(), false);
  await settle();
  assert.equal(host.docs['data:default'], csvOf('a', 'b', 'c'), 'a redo is saved like any change');
  // A new change after an undo makes the undone steps unreachable.
  undo();
  change('d');
  assert.equal(redo(), false);
  assert.deepEqual(names(), ['a', 'b', 'd']);
});

test('redo never crosses profiles', () => {
  state.lang = 'en';
  pushUndo();
  state.ledger = [row('x')];
  undo();
  setActiveProfile('firma');
  assert.equal(redo(), false);
  assert.equal(flashes.at(-1), 'Nothing to redo.');
});

test('undo never crosses profiles', async (t) => {
  await t.test('switching the active profile empties the stack', () => {
    state.lang = 'en';
    pushUndo();
    setActiveProfile('firma');
    assert.equal(undo(), false);
    assert.deepEqual(flashes, ['Nothing to undo.']);
  });
  await t.test('loading a profile list with another active profile empties it', async () => {
    setup({ host: fakeHost({ profiles: '{"active":"b","profiles":[{"id":"b","name":"B"}]}' }) });
    pushUndo();
    await loadProfilesMeta();
    assert.equal(undo(), false);
  });
  await t.test('staying on the same profile keeps it', () => {
    pushUndo();
    setActiveProfile(state.activeProfile);
    assert.equal(undo(), true);
  });
});

test('no change, undo or save is taken before boot has read the ledger', async () => {
  const host = fakeHost({ 'data:default': csvOf('from file') });
  // The ledger answer waits until the test lets it go, like a slow disk at start-up.
  let release;
  const gate = new Promise((r) => { release = r; });
  const invoke = host.core.invoke;
  host.core.invoke = async (name, args) => {
    if (name === 'load_data') await gate;
    return invoke(name, args);
  };
  setup({ host });
  const booting = boot();
  await settle();

  assert.equal(pushUndo(), false);
  assert.equal(await persist(), false);
  assert.equal(undo(), false);
  assert.equal(renders, 0);
  assert.ok(!host.names().includes('save_data'));

  release();
  await booting;
  assert.deepEqual(state.ledger.map((r) => r.popis), ['from file']);
  assert.equal(pushUndo(), true);
  state.ledger.push(row('added'));
  await persist();
  assert.equal(host.docs['data:default'], csvOf('from file', 'added'));
  assert.equal(undo(), true);
  assert.deepEqual(state.ledger.map((r) => r.popis), ['from file']);
});

test('loads and saves advance the revision', async () => {
  setup({ host: fakeHost({ 'data:default': csvOf('a') }) });
  const steps = [loadConfig, loadData, saveData, saveConfig, () => { pushUndo(); return undo(); }];
  for (const step of steps) {
    const before = state.rev;
    await step();
    assert.ok(state.rev > before, String(step));
  }
  assert.equal(parseCSV(serializeCSV(state.ledger)).length, 1);
});

test('a stored ledger that gives no rows, or lacks a needed column, is kept before it is replaced', async (t) => {
  const cases = [
    // [name, file text, kept, flash after the load (English)]
    ['one line of data without a header', '2026-01-05,pohyb,mBank,,a,1,0,0,,', true, null],
    ['an amount column under another name', 'datum,typ,ucet,Částka\n2026-01-05,pohyb,mBank,12\n', true,
      "The file's header lacks the columns castka."],
    ['no typ and no castka', 'datum,ucet\n2026-01-05,mBank\n', true, "The file's header lacks the columns typ, castka."],
    ['the program\'s own empty ledger', `${HEADER}\n\n`, false, null],
    ['a header alone, even a foreign one', 'Datum;Částka\n', false, null],
    ['blank lines only', '\n \r\n', false, null],
  ];
  for (const [name, text, kept, message] of cases) {
    await t.test(name, async () => {
      const host = fakeHost({ 'data:default': text });
      setup({ host });
      state.lang = 'en';
      await loadData();
      await runTimers();
      const keep = host.calls.find((c) => c.name === 'backup_data');
      assert.equal(!!keep, kept);
      if (!kept) return assert.deepEqual(flashes, []);
      assert.equal(keep.args.name, `cashlark-kept-${contentHash(text)}.csv.txt`);
      assert.equal(keep.args.content, text);
      const note = `The original file was kept as ${BACKUP_DIR}${keep.args.name}.`;
      assert.deepEqual(flashes, [message ? `${message} ${note}` : note]);
    });
  }
});

test('an unedited bad file met at every start is kept under one name, made from its content', async () => {
  const text = 'datum,typ,ucet,Částka\n2026-01-05,pohyb,mBank,12\n';
  const names = [];
  for (const minute of [0, 1, 2]) {
    const host = fakeHost({ 'data:default': text });
    setup({ host });
    clock = new Date(2026, 0, 5, 9, minute, 7);
    await loadData();
    names.push(host.calls.find((c) => c.name === 'backup_data').args.name);
  }
  assert.equal(new Set(names).size, 1);
  const other = fakeHost({ 'data:default': text + '2026-01-06,pohyb,mBank,13\n' });
  setup({ host: other });
  await loadData();
  assert.notEqual(other.calls.find((c) => c.name === 'backup_data').args.name, names[0]);
});

test('the unsaved mark is set while a save is outstanding and cleared when it is confirmed', async () => {
  const host = fakeHost({ 'data:default': csvOf('a') });
  const ls = fakeStorage();
  setup({ host, ls });
  await loadData();
  const release = host.hold('save_data');
  pushUndo();
  state.ledger.push(row('b'));
  const saved = persist();
  await settle();
  assert.equal(ls.getItem('cashlark_unsaved'), '1'); // a window closed now prefers the mirror
  release();
  assert.equal(await saved, true);
  assert.equal(ls.getItem('cashlark_unsaved'), null);
  assert.equal(host.docs['data:default'], csvOf('a', 'b'));
});

test('an exception during start-up leaves a drawn window, a flash naming it, and no save', async (t) => {
  await t.test('before the ledger is read: no change is saved over the file', async () => {
    const host = fakeHost({ 'data:default': csvOf('a') });
    setup({ host });
    let welcome = 0;
    setUi({
      applyLang: () => { throw new Error('broken language table'); },
      renderAll: () => { throw new Error('no sidebar'); },
      renderWelcome: () => welcome++,
    });
    await boot(); // resolves: the exception is caught
    assert.equal(welcome, 1);
    assert.deepEqual(flashes, ['Chyba při spuštění: broken language table']);
    state.ledger.push(row('x'));
    assert.equal(await persist(), false);
    await settle();
    assert.ok(!host.names().includes('save_data'));
    assert.equal(host.docs['data:default'], csvOf('a'));
  });
  await t.test('in the first render after the ledger was read: the next render stands', async () => {
    const host = fakeHost({ 'data:default': csvOf('a') });
    setup({ host });
    let calls = 0;
    setUi({ renderAll: () => { if (++calls === 1) throw new TypeError('x is null'); } });
    await boot();
    assert.equal(calls, 2);
    assert.deepEqual(state.ledger.map((r) => r.popis), ['a']);
    assert.ok(flashes.includes('Chyba při spuštění: x is null'));
  });
});
