import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mergeLedgers, rowKey } from '../src/sync/merge.js';

// Rows written as "date popis amount" for short fixtures; typ "kotva" when the text starts with "=".
function r(text) {
  const [datum, popis, amount, ucet = 'mBank'] = text.split(' ');
  const anchor = popis.startsWith('=');
  return {
    datum, typ: anchor ? 'kotva' : 'pohyb', ucet, kategorie: '', popis: anchor ? '' : popis,
    castka: Number(amount), interni: 0, plan: 0, protiucet: '', link: '',
  };
}
const rows = (...texts) => texts.map(r);
const show = (list) => list.map((x) => `${x.datum} ${x.popis || '='} ${x.castka}${x.ucet === 'mBank' ? '' : ` ${x.ucet}`}`);

const A = '2026-01-01 rent -900';
const B = '2026-01-02 food -50';
const C = '2026-01-03 salary 2000';
const D = '2026-01-04 fuel -70';

// [name, base, mine (the window), theirs (the file), merged rows, window versions kept aside]
const CASES = [
  ['nothing changed', [A, B], [A, B], [A, B], [A, B], []],
  ['only the window changed', [A, B], [A, B, C], [A, B], [A, B, C], []],
  ['only the file changed', [A, B], [A, B], [A, C], [A, C], []],
  ['add / add', [A, B], [A, B, C], [A, B, D], [A, B, D, C], []],
  ['the same row added on both sides is kept once', [A], [A, C], [A, C], [A, C], []],
  ['delete / delete', [A, B, C], [A, C], [A, C], [A, C], []],
  ['delete in the window, add in the file', [A, B], [A], [A, B, C], [A, C], []],
  ['edit in the window is applied in place', [A, B, C], [A, '2026-01-02 food -55', C], [A, B, C, D],
    [A, '2026-01-02 food -55', C, D], []],
  ['edit in the file, untouched in the window', [A, B, C], [A, B, C], [A, '2026-01-02 food -60', C],
    [A, '2026-01-02 food -60', C], []],
  ['the same edit on both sides', [A, B], [A, '2026-01-02 food -55'], [A, '2026-01-02 food -55'],
    [A, '2026-01-02 food -55'], []],
  ['edit / edit of one row: the file wins, the window keeps its version aside', [A, B, C],
    [A, '2026-01-02 food -55', C], [A, '2026-01-02 food -60', C], [A, '2026-01-02 food -60', C],
    ['2026-01-02 food -55']],
  ['edit in the window, delete in the file', [A, B, C], [A, '2026-01-02 food -55', C], [A, C], [A, C],
    ['2026-01-02 food -55']],
  ['delete in the window, edit in the file: the file wins', [A, B, C], [A, C],
    [A, '2026-01-02 food -60', C], [A, '2026-01-02 food -60', C], []],
  ['reordered file (sorted in a spreadsheet) plus a window addition', [A, B, C], [A, B, C, D], [C, B, A],
    [C, B, A, D], []],
  ['reordered file and an edit in the window', [A, B, C], [A, '2026-01-02 food -55', C], [C, A, B],
    [C, A, '2026-01-02 food -55'], []],
  ['duplicate identical rows: one of two deleted in the window', [A, B, B], [A, B], [A, B, B, C],
    [A, B, C], []],
  ['duplicate identical rows: a third added in the file, one deleted in the window', [B, B], [B],
    [B, B, B], [B, B], []],
  ['anchors of the same day from both sides are both kept, the window\'s last', [A],
    [A, '2026-01-05 =a 1000'], [A, '2026-01-05 =b 1200'], [A, '2026-01-05 =b 1200', '2026-01-05 =a 1000'], []],
  ['empty base: everything is an addition', [], [A, B], [A, C], [A, C, B], []],
];

test('mergeLedgers', async (t) => {
  for (const [name, base, mine, theirs, want, aside] of CASES) {
    await t.test(name, () => {
      const got = mergeLedgers(rows(...base), rows(...mine), rows(...theirs));
      assert.deepEqual(show(got.rows), show(rows(...want)));
      assert.deepEqual(show(got.conflicts), show(rows(...aside)));
    });
  }
});

test('mergeLedgers counts the window changes it took', () => {
  const E = '2026-01-05 gift 100';
  const got = mergeLedgers(rows(A, B, C, D), rows(A, '2026-01-02 food -55', D, E), rows(A, B, C, D));
  // one change (B), one deletion (C), one addition (E)
  assert.equal(got.taken, 3);
  assert.deepEqual(show(got.rows), show(rows(A, '2026-01-02 food -55', D, E)));
});

test('rowKey tells apart every field the file holds', () => {
  const base = r(A);
  const keys = new Set([rowKey(base)]);
  for (const [k, v] of Object.entries({
    datum: '2026-01-09', typ: 'kotva', ucet: 'Cash', kategorie: 'x', popis: 'y', castka: -901,
    interni: 1, plan: 1, protiucet: 'Cash', link: 'L1',
  })) keys.add(rowKey({ ...base, [k]: v }));
  assert.equal(keys.size, 11);
  // Two decimals are what the file keeps: noise below a cent is not a change.
  assert.equal(rowKey({ ...base, castka: -900.0000001 }), rowKey(base));
});

test('mergeLedgers on a ten-thousand-row ledger with changes on both sides', () => {
  const base = [];
  for (let i = 0; i < 10000; i++) base.push(r(`2026-01-${String(1 + (i % 28)).padStart(2, '0')} item${i} -${i}`));
  const mine = base.slice();
  mine[10] = r('2026-01-11 changed-in-window -10');
  mine.splice(500, 1);
  mine.push(r('2026-02-01 new-in-window -1'));
  const theirs = base.slice();
  theirs[20] = r('2026-01-21 changed-in-file -20');
  theirs.push(r('2026-02-02 new-in-file -2'));
  const got = mergeLedgers(base, mine, theirs);
  assert.equal(got.rows.length, 10000 - 1 + 2);
  assert.equal(got.rows[10].popis, 'changed-in-window');
  assert.equal(got.rows[20].popis, 'changed-in-file');
  assert.ok(!got.rows.some((x) => x.popis === 'item500'));
  assert.deepEqual(got.rows.slice(-2).map((x) => x.popis), ['new-in-file', 'new-in-window']);
  assert.deepEqual(got.conflicts, []);
});
