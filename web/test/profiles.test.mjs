// Profile operations of the storage layer over an in-memory host: identifiers, which documents
// each operation reads and writes, and that a change of the active profile never lets one
// profile's rows reach another profile's file, mirror or backup.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { state } from '../src/state.js';
import { serializeCSV } from '../src/csv.js';
import { initialProfiles } from '../src/documents.js';
import {
  setEnv, setUi, boot, persist, saveData, saveConfig, pushUndo, undo, undoDepth,
  switchToProfile, createProfile, setProfileName, removeProfile, PROFILE_NAME_MAX,
} from '../src/storage.js';
import { fakeHost, fakeStorage, withoutId } from './fake-host.mjs';

const row = (popis) => ({
  datum: '2026-01-05', typ: 'pohyb', ucet: 'mBank', kategorie: '', popis, castka: -100, interni: 0, plan: 0, protiucet: '', link: '',
});
const csvOf = (...names) => serializeCSV(names.map(row));
const popisy = () => state.ledger.map((r) => r.popis);
const ids = () => state.profilesMeta.profiles.map((p) => p.id);
const settle = async () => { for (let i = 0; i < 20; i++) await new Promise((r) => setImmediate(r)); };

let host, ls, flashes;

// Boots a page on `docs` (the main profile holds the rows "a" unless told otherwise).
async function start(docs = {}) {
  Object.assign(state, {
    ledger: [], config: null, profilesMeta: initialProfiles(), activeProfile: 'default',
    profilesSupported: false, lang: 'cs', currency: 'CZK',
  });
  host = fakeHost({ 'data:default': csvOf('a'), ...docs });
  ls = fakeStorage();
  setEnv({ host, localStorage: ls, now: () => new Date(2026, 0, 5, 9, 30, 7), setTimeout: () => {}, warn: () => {} });
  flashes = [];
  setUi({ renderAll() {}, flash: (m) => flashes.push(m), applyLang() {} });
  await boot();
  host.calls.length = 0;
}

beforeEach(() => start());

test('new profiles get identifiers from their names and start with the defaults', async () => {
  state.config.lang = 'en';
  await saveConfig();
  assert.equal(await createProfile('Firma'), 'firma');
  assert.equal(await createProfile('  Firma '), 'firma-2');
  assert.equal(await createProfile('Default'), 'profil');
  assert.deepEqual(ids(), ['default', 'firma', 'firma-2', 'profil']);
  assert.deepEqual(state.profilesMeta.profiles[2], { id: 'firma-2', name: 'Firma' });
  assert.equal(state.activeProfile, 'profil');
  // The new profile's configuration is the default one, whatever the previous profile used.
  assert.equal(state.lang, 'cs');
  assert.deepEqual(state.ledger, []);
  const stored = JSON.parse(host.docs.profiles);
  assert.equal(stored.active, 'profil');
  assert.deepEqual(stored.profiles.map((p) => p.id), ids());
});

test('an empty name adds nothing and sends nothing', async () => {
  for (const name of ['', '   ', null]) assert.equal(await createProfile(name), null);
  assert.deepEqual(ids(), ['default']);
  assert.deepEqual(host.calls, []);
});

test('a name too long for the profile\'s file names makes no profile and renames none', async () => {
  const longest = '€'.repeat(PROFILE_NAME_MAX - 1) + 'x';
  const cases = [
    ['a'.repeat(PROFILE_NAME_MAX + 1), null],
    ['Firma '.repeat(50), null],             // 299 characters, the identifier would be 299 long
    [` ${'b'.repeat(PROFILE_NAME_MAX)} `, 'b'.repeat(PROFILE_NAME_MAX)], // trimmed, then counted
    [longest, 'x'],                          // counted in characters, not bytes
  ];
  for (const [name, id] of cases) assert.equal(await createProfile(name), id, name);
  assert.deepEqual(ids(), ['default', 'b'.repeat(PROFILE_NAME_MAX), 'x']);
  assert.equal(await setProfileName('x', 'c'.repeat(PROFILE_NAME_MAX + 1)), false);
  assert.equal(state.profilesMeta.profiles[2].name, longest);
});

test('a change writes the list first, then loads that profile\'s configuration and ledger', async () => {
  await start({
    profiles: JSON.stringify({ active: 'default', profiles: [{ id: 'default', name: 'Hlavní' }, { id: 'firma', name: 'Firma' }] }),
    'data:firma': csvOf('f'),
    'config:firma': '{"lang":"en","currency":"EUR"}',
  });
  assert.equal(await switchToProfile('firma'), true);
  assert.deepEqual(host.names(), ['save_profiles', 'load_config', 'load_data']);
  assert.deepEqual(host.calls.slice(1).map((c) => withoutId(c.args)), [{ profile: 'firma' }, { profile: 'firma' }]);
  assert.deepEqual(popisy(), ['f']);
  assert.equal(state.lang, 'en');
  assert.equal(state.currency, 'EUR');

  host.calls.length = 0;
  for (const id of ['firma', 'nobody']) assert.equal(await switchToProfile(id), false);
  assert.deepEqual(host.calls, []);

  assert.equal(await switchToProfile('default'), true);
  assert.deepEqual(popisy(), ['a']);
  assert.equal(state.lang, 'cs');
});

test('undo never crosses profiles', async () => {
  pushUndo();
  state.ledger.push(row('b'));
  persist();
  assert.equal(undoDepth(), 1);
  await createProfile('Firma');
  assert.equal(undoDepth(), 0);
  undo();
  assert.deepEqual(state.ledger, []);
});

test('renaming changes the display name only', async () => {
  await createProfile('Firma');
  host.calls.length = 0;
  assert.equal(await setProfileName('firma', ' Rodina '), true);
  assert.deepEqual(state.profilesMeta.profiles[1], { id: 'firma', name: 'Rodina' });
  assert.deepEqual(host.names(), ['save_profiles']);
  assert.equal(await setProfileName('firma', '  '), false);
  assert.equal(await setProfileName('nobody', 'X'), false);
  assert.equal(state.profilesMeta.profiles[1].name, 'Rodina');
});

test('removing a profile: the main one stays, the active one hands over to it, no file goes', async () => {
  await createProfile('Firma');
  await createProfile('Rodina');
  state.ledger.push(row('r'));
  await saveData();
  host.calls.length = 0;

  assert.equal(await removeProfile('default'), false);
  assert.equal(await removeProfile('nobody'), false);
  assert.deepEqual(host.calls, []);

  // Another profile: the active one stays and is reloaded.
  assert.equal(await removeProfile('firma'), true);
  assert.equal(state.activeProfile, 'rodina');
  assert.deepEqual(popisy(), ['r']);
  // The new profile has no configuration file yet: its empty answer is asked about.
  assert.deepEqual(host.names(), ['save_profiles', 'load_config', 'read_failure', 'load_data']);

  // The active one: the main profile becomes active with its own rows.
  assert.equal(await removeProfile('rodina'), true);
  assert.equal(state.activeProfile, 'default');
  assert.deepEqual(popisy(), ['a']);
  assert.deepEqual(JSON.parse(host.docs.profiles), { active: 'default', profiles: [{ id: 'default', name: 'Hlavní' }] });
  assert.equal(host.docs['data:rodina'], csvOf('r'));
  assert.equal(ls.getItem('cashlark_csv_rodina'), csvOf('r'));
});

// A save of the main profile is still in flight when a switch to "firma" starts; the switch's own
// ledger load is held too, so the test can try every kind of change while the switch runs.
test('a profile change is one step for the data, also with a save in flight', async (t) => {
  const outcomes = {
    'the held save succeeds': null,
    'the held save fails': 'Disk full (os error 28)',
    'the held save is refused: the file changed on disk': 'the file changed on disk',
  };
  const cases = Object.entries(outcomes).flatMap(([name, refusal]) =>
    [true, false].map((during) => [`${name}, ${during ? 'while the switch runs' : 'after it'}`, refusal, during]));
  for (const [name, refusal, answerDuringSwitch] of cases) {
    const failing = refusal !== null;
    await t.test(name, async () => {
      await start({
        profiles: JSON.stringify({ active: 'default', profiles: [{ id: 'default', name: 'Hlavní' }, { id: 'firma', name: 'Firma' }] }),
        'data:firma': csvOf('f'),
      });
      if (failing) host.fail.save_data = (args) => (args.profile === 'default' ? refusal : null);
      const releaseSave = host.hold('save_data');
      assert.equal(pushUndo(), true);
      state.ledger.push(row('a2'));
      const saved = persist();
      const mainText = csvOf('a', 'a2');

      const releaseLoad = host.hold('load_data');
      const switched = switchToProfile('firma');
      await settle();
      assert.equal(state.activeProfile, 'firma');
      assert.deepEqual(popisy(), ['a', 'a2']); // still the main profile's rows, not yet replaced

      // Nothing is accepted until firma's ledger is in place.
      assert.equal(pushUndo(), false);
      state.ledger.push(row('stray'));
      assert.equal(await persist(), false);
      assert.equal(await saveData(), false);
      assert.equal(undo(), false);
      await saveConfig();
      assert.equal(await switchToProfile('default'), false);
      assert.equal(await createProfile('Jiný'), null);

      if (answerDuringSwitch) {
        releaseSave();
        assert.equal(await saved, !failing);
        await settle();
      }
      releaseLoad();
      assert.equal(await switched, true);
      if (!answerDuringSwitch) {
        releaseSave();
        assert.equal(await saved, !failing);
      }
      await settle();
      assert.deepEqual(popisy(), ['f']);
      // Nothing of the main profile was read as an outside change of firma's file.
      assert.deepEqual(flashes.filter((m) => !m.startsWith('Uložení selhalo')), []);

      const saves = host.calls.filter((c) => c.name.startsWith('save_') && c.name !== 'save_profiles');
      assert.deepEqual(saves.map((c) => [c.name, c.args.profile, c.args.content]), [['save_data', 'default', mainText]]);
      assert.equal(host.docs['data:firma'], csvOf('f'));
      assert.equal(host.docs['data:default'], failing ? csvOf('a') : mainText);
      assert.equal(ls.getItem('cashlark_csv'), mainText);
      assert.equal(ls.getItem('cashlark_unsaved'), failing ? '1' : null);
      for (const k of ['cashlark_csv_firma', 'cashlark_unsaved_firma', 'cashlark_last_backup_firma', 'cashlark_config_firma']) {
        assert.equal(ls.getItem(k), null, k);
      }
      // The daily backup of the confirmed save holds the main profile's rows under its name.
      const backups = host.calls.filter((c) => c.name === 'backup_data').map((c) => [c.args.name, c.args.content]);
      assert.deepEqual(backups, failing ? [] : [['cashlark-20260105-093007.csv', mainText]]);
      assert.equal(ls.getItem('cashlark_last_backup'), failing ? null : '2026-01-05');

      // Once firma is in place, its changes go to its own documents.
      assert.equal(pushUndo(), true);
      state.ledger.push(row('f2'));
      assert.equal(await persist(), true);
      assert.equal(host.docs['data:firma'], csvOf('f', 'f2'));
      assert.equal(ls.getItem('cashlark_csv_firma'), csvOf('f', 'f2'));
    });
  }
});
