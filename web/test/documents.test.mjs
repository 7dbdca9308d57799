import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  DEFAULT_ACCOUNTS, readConfig, writeConfig, readProfiles, writeProfiles, slugifyProfile,
  profArg, lsKey,
} from '../src/documents.js';

const DEFAULTS = [
  { name: 'Běžný účet', type: 'cash' },
  { name: 'Spořicí účet', type: 'cash' },
  { name: 'Hotovost', type: 'cash' },
  { name: 'Úvěr', type: 'loan' },
];

test('default accounts', () => {
  assert.deepEqual(DEFAULT_ACCOUNTS.map((a) => ({ ...a })), DEFAULTS);
});

test('readConfig falls back member by member', async (t) => {
  const full = { accounts: [{ name: 'A', type: 'asset', note: 'kept' }], categories: { expense: ['Jídlo'], income: ['Plat'] }, currency: 'EUR', lang: 'en' };
  const cases = [
    ['empty text', '', {}],
    ['not JSON', '{accounts: oops', {}],
    ['JSON null', 'null', {}],
    ['empty accounts', '{"accounts": []}', {}],
    ['accounts that are not objects dropped', '{"accounts": [null, 5, "x", [], {"name":"A","type":"asset","note":"kept"}, true]}', { accounts: full.accounts }],
    ['no account an object', '{"accounts": [null, "Běžný"]}', {}],
    ['no categories', '{"currency":"USD"}', { currency: 'USD' }],
    ['one category list', '{"categories":{"income":["Plat"]}}', { categories: { expense: [], income: ['Plat'] } }],
    ['categories not lists', '{"categories":{"expense":"x","income":null}}', {}],
    ['empty texts', '{"currency":"","lang":""}', {}],
    ['unknown currency kept', '{"currency":"GBP","lang":"de"}', { currency: 'GBP', lang: 'de' }],
    ['everything given', JSON.stringify({ ...full, lastSaved: 'x' }), full],
  ];
  const base = { accounts: DEFAULTS, categories: { expense: [], income: [] }, currency: 'CZK', lang: 'cs' };
  for (const [name, text, over] of cases) {
    await t.test(name, () => {
      const c = readConfig(text);
      assert.deepEqual(c, { ...base, ...over });
      assert.deepEqual(Object.keys(c), ['accounts', 'categories', 'currency', 'lang']);
    });
  }
});

test('readConfig keeps what it does not know, whatever the known members hold', async (t) => {
  for (const [name, text, want] of [
    ['a member of another version', '{"minimums":{"A":100}}', { minimums: { A: 100 } }],
    ['next to unusable known members', '{"accounts":5,"currency":"","other":[1,2]}', { other: [1, 2] }],
    ['null and false values', '{"x":null,"y":false}', { x: null, y: false }],
  ]) {
    await t.test(name, () => {
      const c = readConfig(text);
      for (const [k, v] of Object.entries(want)) assert.deepEqual(c[k], v);
    });
  }
});

test('members this version does not know survive a read and a save unchanged; lastSaved is not kept', () => {
  const minimums = { 'Běžný': 5000, nested: { list: [1, 'dva', null] } };
  const text = JSON.stringify({
    accounts: [{ name: 'A', type: 'cash' }], minimums, categories: { expense: ['X'], income: [], transfer: ['Převod'] },
    lang: 'en', lastSaved: '2020-01-01T00:00:00.000Z', currency: 'EUR', zeta: 0,
  });
  const c = readConfig(text);
  assert.deepEqual(Object.keys(c), ['accounts', 'categories', 'currency', 'lang', 'minimums', 'zeta']);
  const written = writeConfig(c, new Date(Date.UTC(2026, 0, 5)));
  const doc = JSON.parse(written);
  assert.deepEqual(doc.minimums, minimums);
  assert.equal(doc.zeta, 0);
  assert.deepEqual(doc.categories, { expense: ['X'], income: [], transfer: ['Převod'] });
  assert.deepEqual(Object.keys(doc), ['accounts', 'categories', 'currency', 'lang', 'minimums', 'zeta', 'lastSaved']);
  assert.equal(doc.lastSaved, '2026-01-05T00:00:00.000Z');
  // A second round gives the same document: nothing is lost or doubled.
  assert.equal(writeConfig(readConfig(written), new Date(Date.UTC(2026, 0, 5))), written);
});

test('readConfig gives fresh copies of the default accounts', () => {
  const a = readConfig('');
  a.accounts[0].name = 'changed';
  assert.equal(readConfig('').accounts[0].name, 'Běžný účet');
  assert.equal(DEFAULT_ACCOUNTS[0].name, 'Běžný účet');
});

test('writeConfig: member order, lastSaved, unescaped text, no final line feed', () => {
  const c = readConfig('{"lang":"en","accounts":[{"type":"loan","name":"Úvěr"}]}');
  const t1 = writeConfig(c, new Date(Date.UTC(2026, 0, 5, 8, 30, 7, 12)));
  assert.equal(t1, `{
  "accounts": [
    {
      "type": "loan",
      "name": "Úvěr"
    }
  ],
  "categories": {
    "expense": [],
    "income": []
  },
  "currency": "CZK",
  "lang": "en",
  "lastSaved": "2026-01-05T08:30:07.012Z"
}`);
  assert.equal(c.lastSaved, '2026-01-05T08:30:07.012Z');
  const t2 = writeConfig(c, new Date(Date.UTC(2026, 0, 6)));
  assert.match(t2, /"lastSaved": "2026-01-06T00:00:00.000Z"/);
  assert.deepEqual(readConfig(t2), readConfig(t1)); // lastSaved is never read back
});

test('readProfiles', async (t) => {
  const main = { id: 'default', name: 'Hlavní' };
  const initial = { active: 'default', profiles: [main] };
  const cases = [
    ['empty text', '', initial],
    ['not JSON', 'nope', initial],
    ['no profiles', '{"active":"x"}', initial],
    ['empty profiles', '{"active":"x","profiles":[]}', initial],
    ['main profile missing is inserted first',
      '{"active":"firma","profiles":[{"id":"firma","name":"Firma"}]}',
      { active: 'firma', profiles: [main, { id: 'firma', name: 'Firma' }] }],
    ['unknown active falls back to main',
      '{"active":"gone","profiles":[{"id":"default","name":"Doma"},{"id":"a","name":"A"}]}',
      { active: 'default', profiles: [{ id: 'default', name: 'Doma' }, { id: 'a', name: 'A' }] }],
    ['entries without id dropped, numeric id as text, name falls back to id',
      '{"active":"7","profiles":[{"name":"no id"},{"id":""},null,"x",{"id":7},{"id":"b","name":""}]}',
      { active: '7', profiles: [main, { id: '7', name: '7' }, { id: 'b', name: 'b' }] }],
    ['empty active means main',
      '{"active":"","profiles":[{"id":"default","name":"Hlavní"},{"id":"a","name":"A"}]}',
      { active: 'default', profiles: [main, { id: 'a', name: 'A' }] }],
  ];
  for (const [name, text, want] of cases) {
    await t.test(name, () => assert.deepEqual(readProfiles(text), want));
  }
});

// A hand-edited list: identifiers are read the way the host names files, so two entries never
// share files and no entry is offered whose files the host would name differently.
test('readProfiles offers each set of files once and only under the name the host files it', async (t) => {
  const main = { id: 'default', name: 'Hlavní' };
  const doc = (active, ...profiles) => JSON.stringify({ active, profiles });
  const cases = [
    ['the same identifier twice', doc('a', { id: 'a', name: 'A' }, { id: 'a', name: 'A2' }),
      { active: 'a', profiles: [main, { id: 'a', name: 'A' }] }],
    ['identifiers differing in case only', doc('FIRMA', { id: 'Firma', name: 'Velká' }, { id: 'firma', name: 'malá' }),
      { active: 'firma', profiles: [main, { id: 'firma', name: 'Velká' }] }],
    ['any spelling of default is the main profile', doc('Default', { id: 'DEFAULT', name: 'Doma' }, main, { id: 'b', name: 'B' }),
      { active: 'default', profiles: [{ id: 'default', name: 'Doma' }, { id: 'b', name: 'B' }] }],
    ['a path is not offered, nor active', doc('../x', { id: '../x', name: 'X' }, { id: 'x', name: 'x' }),
      { active: 'default', profiles: [main, { id: 'x', name: 'x' }] }],
    ['characters the host drops', doc('a', { id: 'Work Trip' }, { id: 'čš' }, { id: '!!!' }, { id: 'de fault' }, { id: 'a' }),
      { active: 'a', profiles: [main, { id: 'a', name: 'a' }] }],
    ['hyphen, underscore and digits stay', doc('snake_case-9', { id: 'snake_case-9', name: 'S' }),
      { active: 'snake_case-9', profiles: [main, { id: 'snake_case-9', name: 'S' }] }],
  ];
  for (const [name, text, want] of cases) {
    await t.test(name, () => assert.deepEqual(readProfiles(text), want));
  }
});

test('writeProfiles', () => {
  const text = writeProfiles({ profiles: [{ name: 'Hlavní', id: 'default', extra: 1 }, { id: 'firma', name: 'Firma' }], active: 'firma' });
  assert.equal(text, `{
  "active": "firma",
  "profiles": [
    {
      "id": "default",
      "name": "Hlavní"
    },
    {
      "id": "firma",
      "name": "Firma"
    }
  ]
}`);
  assert.deepEqual(readProfiles(text).profiles[1], { id: 'firma', name: 'Firma' });
});

test('slugifyProfile', async (t) => {
  const existing = [{ id: 'default' }, { id: 'firma' }, { id: 'profil' }, { id: 'profil-2' }];
  const cases = [
    ['Firma', [], 'firma'],
    ['Firma', existing, 'firma-2'],
    ['Šťastná rodina', [], 'stastna-rodina'],
    ['Hlavní', [], 'hlavni'],
    ['Default', [], 'profil'],
    ['!!!', [], 'profil'],
    ['', [], 'profil'],
    ['!!!', existing, 'profil-3'],
    ['  Work  Trip 2026! ', [], 'work-trip-2026'],
    ['Žluťoučký kůň', [], 'zlutoucky-kun'],
  ];
  for (const [name, profiles, want] of cases) {
    await t.test(`${name} among ${profiles.length}`, () => assert.equal(slugifyProfile(name, profiles), want));
  }
});

test('profArg and lsKey follow the active profile', async (t) => {
  const cases = [
    [{ profilesSupported: false, activeProfile: 'default' }, {}, 'cashlark_csv'],
    [{ profilesSupported: true, activeProfile: 'default' }, { profile: 'default' }, 'cashlark_csv'],
    [{ profilesSupported: true, activeProfile: 'firma' }, { profile: 'firma' }, 'cashlark_csv_firma'],
  ];
  for (const [st, arg, key] of cases) {
    await t.test(JSON.stringify(st), () => {
      assert.deepEqual(profArg(st), arg);
      assert.equal(lsKey('cashlark_csv', st), key);
    });
  }
});
