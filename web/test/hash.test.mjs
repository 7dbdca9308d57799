import { test } from 'node:test';
import assert from 'node:assert/strict';
import { contentHash, fingerprinter } from '../src/sync/hash.js';

// Published 64-bit FNV-1a vectors, and texts beyond ASCII (hashed as UTF-8, like the host).
function reference(text) {
  let h = 0xcbf29ce484222325n;
  for (const b of new TextEncoder().encode(text)) {
    h ^= BigInt(b);
    h = (h * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return h.toString(16).padStart(16, '0');
}

test('contentHash', async (t) => {
  const cases = [
    ['', 'cbf29ce484222325'],
    ['a', 'af63dc4c8601ec8c'],
    ['foobar', '85944171f73967e8'],
    ['Nájem ř ž 💶', '8a5cb6fd77e1bd1f'],   // the host's test holds the same pair
  ];
  for (const [text, want] of cases) {
    await t.test(JSON.stringify(text), () => assert.equal(contentHash(text), want));
  }
  // Lone surrogates (either half, at the end, or two first halves in a row) count as U+FFFD.
  for (const text of ['Nájem ř ž 💶', 'datum,typ\n2026-01-01,pohyb\n', '\u00a0\u2212'.repeat(500), '\u007f\u0080\u07ff\u0800\uffff',
    'a\ud800b', 'a\udc00', 'x\ud83d', '\ud83d\ud83d\udcb6', '\udcb6\ud83d']) {
    await t.test(`as UTF-8: ${JSON.stringify(text.slice(0, 12))}`, () => assert.equal(contentHash(text), reference(text)));
  }
});

test('contentHash tells apart texts that differ in one byte', () => {
  const base = 'datum,typ,ucet\n2026-01-01,pohyb,mBank,-100.00\n';
  assert.notEqual(contentHash(base), contentHash(base.replace('-100.00', '-100.01')));
  assert.notEqual(contentHash(base), contentHash(base + '\n'));
});

test('a text fingerprinted in parts gives the fingerprint of the whole', () => {
  const lines = ['datum,typ,popis', '2026-01-01,pohyb,Nájem ř', '2026-01-02,pohyb,"a ""b""\nc"', '💶 €', ''];
  const whole = `${lines.join('\n')}\n`;
  for (let cut = 0; cut <= lines.length; cut++) {
    const h = fingerprinter();
    h.add(`${lines.slice(0, cut).join('\n')}${cut ? '\n' : ''}`);
    h.add(lines.slice(cut).length ? `${lines.slice(cut).join('\n')}\n` : '');
    assert.equal(h.hex(), contentHash(whole), `cut after ${cut} lines`);
  }
  assert.notEqual(contentHash(whole), contentHash(whole.replace('Nájem', 'Najem')));
});
