// Configurations the page must not take as they stand: names holding control characters, and
// documents far beyond any real use (size, nesting, number of entries).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { state } from '../src/state.js';
import { parseCSV, serializeCSV } from '../src/csv.js';
import { initialProfiles, DEFAULT_ACCOUNTS } from '../src/documents.js';
import { setEnv, setUi, boot } from '../src/storage.js';
import {
  configBeyondLimits, configFromText, CONFIG_MAX_CHARS, CONFIG_MAX_DEPTH, CONFIG_MAX_ITEMS,
} from '../src/storage/config-guard.js';
import { fakeHost, fakeStorage, BACKUP_DIR } from './fake-host.mjs';

const accounts = (n) => Array.from({ length: n }, (_, i) => ({ name: `a${i}`, type: 'cash' }));
const nested = (depth) => `{"accounts":[{"name":${'['.repeat(depth)}"x"${']'.repeat(depth)},"type":"cash"}]}`;

test('configBeyondLimits', () => {
  const cases = [
    ['{}', null],
    ['not json', null],                                      // unreadable, not judged here
    [JSON.stringify({ accounts: accounts(CONFIG_MAX_ITEMS) }), null],
    [JSON.stringify({ accounts: accounts(CONFIG_MAX_ITEMS + 1) }), 'count'],
    [JSON.stringify({ categories: { expense: Array(CONFIG_MAX_ITEMS + 1).fill('x') } }), 'count'],
    [JSON.stringify({ categories: { income: Array(CONFIG_MAX_ITEMS + 1).fill('x') } }), 'count'],
    [nested(CONFIG_MAX_DEPTH - 3), null],                    // three levels above the name's own
    [nested(CONFIG_MAX_DEPTH), 'depth'],
    [nested(100000), 'depth'],
    [`{"lang":"${'['.repeat(5000)}"}`, null],                 // brackets inside a text do not nest
    [`{"lang":"\\"${'{'.repeat(100)}"}`, null],               // nor after an escaped quote
    [`{"lang":"cs"}${' '.repeat(CONFIG_MAX_CHARS)}`, 'size'],
  ];
  for (const [text, want] of cases) assert.equal(configBeyondLimits(text), want, text.slice(0, 60));
});

test('account and category names lose control characters as typed names do', () => {
  const config = configFromText(JSON.stringify({
    accounts: [
      { name: 'Kar\nta', type: 'cash' }, { name: 'Úvěr\r', type: 'loan' }, { name: 'A\u0000B\t', type: 'cash' },
      { name: '\n\r', type: 'cash' }, { name: 7, type: 'cash' },
    ],
    categories: { expense: ['Jíd\nlo', '\u0007'], income: ['Mzda\u0085'] },
  }));
  assert.deepEqual(config.accounts, [
    { name: 'Karta', type: 'cash' }, { name: 'Úvěr', type: 'loan' }, { name: 'AB', type: 'cash' }, { name: 7, type: 'cash' },
  ]);
  assert.deepEqual(config.categories, { expense: ['Jídlo'], income: ['Mzda'] });
  // Only control characters everywhere: the defaults stand in.
  assert.deepEqual(configFromText('{"accounts":[{"name":"\\n","type":"cash"}]}').accounts.map((a) => a.name),
    DEFAULT_ACCOUNTS.map((a) => a.name));
});

async function bootOn(configText) {
  Object.assign(state, {
    ledger: [], config: null, profilesMeta: initialProfiles(), activeProfile: 'default',
    profilesSupported: false, lang: 'cs', currency: 'CZK',
  });
  const host = fakeHost({ 'data:default': '', 'config:default': configText });
  const flashes = [];
  setEnv({ host, localStorage: fakeStorage(), now: () => new Date(2026, 0, 5, 9, 30, 7), setTimeout: (fn) => fn(), warn: () => {} });
  setUi({ renderAll() {}, flash: (m) => flashes.push(m), applyLang() {} });
  await boot();
  return { host, flashes };
}

test('a balance of an account whose configured name holds a line break reads back under the same name', async () => {
  await bootOn(JSON.stringify({ accounts: [{ name: 'Karta\n', type: 'cash' }, { name: 'Úvěr\r\nX', type: 'loan' }] }));
  const names = state.config.accounts.map((a) => a.name);
  assert.deepEqual(names, ['Karta', 'ÚvěrX']);
  const rows = names.map((ucet) => ({
    datum: '2026-01-05', typ: 'kotva', ucet, kategorie: '', popis: 'stav účtu', castka: -500, interni: 0, plan: 0, protiucet: '', link: '',
  }));
  const back = parseCSV(serializeCSV(rows));
  assert.equal(back.skipped, 0);
  assert.deepEqual(back.map((r) => [r.ucet, r.castka]), [['Karta', -500], ['ÚvěrX', -500]]);
});

test('a configuration beyond the limits is kept as a copy and the defaults are used, with a message', async () => {
  for (const text of [JSON.stringify({ accounts: accounts(20000), lang: 'en' }), nested(100000)]) {
    const { host, flashes } = await bootOn(text);
    assert.deepEqual(state.config.accounts.map((a) => a.name), DEFAULT_ACCOUNTS.map((a) => a.name));
    const kept = Object.keys(host.docs).find((k) => k.startsWith('backup:cashlark-config-kept-'));
    assert.ok(kept, 'kept');
    assert.equal(host.docs[kept], text);
    assert.ok(flashes.some((m) => m.includes(`Nečitelné nastavení je uloženo jako ${BACKUP_DIR}cashlark-config-kept-`)), flashes.join(' | '));
  }
});
