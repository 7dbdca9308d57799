import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setFlagsFromString, getHeapStatistics } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { contentHash, laterHash, fingerprinter } from '../src/sync/hash.js';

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

test('a later fingerprint lets go of its text once worked out, and gives the same fingerprint', async () => {
  setFlagsFromString('--expose-gc');
  const gc = runInNewContext('gc');
  const used = async () => {
    for (let i = 0; i < 3; i++) {
      await new Promise((r) => setImmediate(r));
      gc();
    }
    return getHeapStatistics().used_heap_size;
  };
  // A flat text of about 19 MB (two bytes a character: it holds a Czech letter), built at run time
  // and reachable only through the fingerprint once made.
  const MB = 1024 * 1024;
  const make = () => {
    const text = new TextDecoder().decode(Buffer.alloc(12 * MB, '2026-01-05,čaj\n'));
    return { fingerprint: laterHash(text), want: contentHash(`${text} `.slice(0, -1)) };
  };
  contentHash('reset'); // the last answer is cached: not this text
  const before = await used();
  const { fingerprint, want } = make();
  contentHash('reset');
  const holding = await used();
  assert.ok(holding - before > 16 * MB, `held until the fingerprint is worked out (${((holding - before) / MB).toFixed(1)} MB)`);
  assert.equal(fingerprint(), want);
  contentHash('reset');
  const after = await used();
  assert.ok(holding - after > 16 * MB, `let go once worked out (${((holding - after) / MB).toFixed(1)} MB freed)`);
  assert.equal(fingerprint(), want);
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
