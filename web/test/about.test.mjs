// The About dialog's markup and its settings: the author and addresses come from package.json and
// must be addresses the host's opener accepts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { aboutSettings, checkAddress } from '../about-settings.mjs';
import { aboutMarkup } from '../src/views/about.js';
import { withState } from './with-state.mjs';

const pkg = JSON.parse(readFileSync(new URL('../../package.json', import.meta.url), 'utf8'));
const SETTINGS = {
  author: 'A <b>', authorUrl: 'https://a.example/', donate: 'https://ko-fi.com/x',
  website: 'https://x.example/', repository: 'https://github.com/x/y',
};

test('the project\'s own settings: a name and four https addresses', () => {
  const s = aboutSettings(pkg);
  assert.ok(s.author.length > 0);
  for (const k of ['authorUrl', 'donate', 'website', 'repository']) assert.match(s[k], /^https:\/\/\w/, k);
  assert.match(s.donate, /^https:\/\/ko-fi\.com\//);
  assert.match(s.repository, /^https:\/\/github\.com\//);
});

test('package.json forms are read and wrong addresses stop the build', async (t) => {
  const base = { author: { name: 'N', url: 'https://n.example' }, homepage: 'https://h.example', repository: 'https://github.com/o/r', funding: 'https://ko-fi.com/f' };
  await t.test('short forms', () => {
    const s = aboutSettings({
      ...base,
      author: 'Jana Nováková <jana@example.com> (https://jana.example)',
      repository: { type: 'git', url: 'git+https://github.com/o/r.git' },
      funding: [{ type: 'github', url: 'https://github.com/sponsors/o' }, { type: 'ko-fi', url: 'https://ko-fi.com/f' }],
    });
    assert.deepEqual(s, {
      author: 'Jana Nováková', authorUrl: 'https://jana.example', donate: 'https://ko-fi.com/f',
      website: 'https://h.example', repository: 'https://github.com/o/r',
    });
  });
  const bad = [
    ['no author name', { author: { url: 'https://n.example' } }],
    ['plain http', { homepage: 'http://h.example' }],
    ['no funding', { funding: undefined }],
    ['a script address', { repository: 'javascript:alert(1)' }],
    ['nothing after the scheme', { homepage: 'https://' }],
    ['a quote inside', { homepage: 'https://h.example/"x' }],
  ];
  for (const [name, patch] of bad) {
    await t.test(name, () => assert.throws(() => aboutSettings({ ...base, ...patch }), /package\.json/));
  }
  assert.equal(checkAddress('x', ' https://a.example/p?q=1 '), 'https://a.example/p?q=1');
});

const profiles = {
  active: 'firma',
  profiles: [{ id: 'default', name: 'Hlavní' }, { id: 'firma', name: 'Firma <&>' }],
};

test('the dialog in both languages, with the profile list when the host keeps profiles', () => {
  const cs = withState({ lang: 'cs', currency: 'USD', profilesSupported: true, profilesMeta: profiles, activeProfile: 'firma' },
    () => aboutMarkup(SETTINGS));
  assert.match(cs, /<div class="about-ver">v0\.9<\/div>/);
  assert.match(cs, /Vytvořil <a href="#" data-ext="https:\/\/a\.example\/">A &lt;b&gt;<\/a>/);
  assert.match(cs, /data-ext="https:\/\/ko-fi\.com\/x">☕\u00a0 Ko-fi</);
  assert.match(cs, />Web<\/a><a href="#" data-ext="https:\/\/github\.com\/x\/y">GitHub</);
  // The main profile has no remove button; the active one is marked; names are escaped.
  assert.match(cs, /<div class="prof-item"><button type="button" class="prof-name" data-switch="default">Hlavní<\/button><button[^>]*data-rename="default"[^>]*>✎<\/button><\/div>/);
  assert.match(cs, /<div class="prof-item active"><button type="button" class="prof-name" data-switch="firma">Firma &lt;&amp;&gt; <span class="prof-badge">aktivní<\/span>/);
  assert.match(cs, /data-del="firma" title="odebrat">✕/);
  assert.match(cs, /id="profAdd" class="prof-add">\+ Nový profil</);
  assert.match(cs, /<button type="button" data-lang="cs" class="on">CZ<\/button><button type="button" data-lang="en">EN<\/button>/);
  assert.match(cs, /Měna <span class="opt">\(jen zobrazení, bez přepočtu\)/);
  assert.match(cs, /data-cur="EUR">€<\/button><button type="button" data-cur="USD" class="on">\$</);

  const en = withState({ lang: 'en', currency: 'GBP', profilesSupported: false }, () => aboutMarkup(SETTINGS));
  assert.match(en, /Created by <a/);
  assert.match(en, />Website<\/a>/);
  assert.doesNotMatch(en, /prof-/);
  assert.match(en, /data-lang="en" class="on">EN/);
  assert.doesNotMatch(en, /data-cur="[A-Z]+" class="on"/); // an unknown currency marks none
  assert.match(en, /\(display only, no conversion\)/);
});
