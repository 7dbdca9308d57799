// Dealing a measured report into printed pages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dealPages } from '../src/views/print-pages.js';

const table = (head, n, h = 10) => ({ head, rows: Array(n).fill(h) });

test('dealPages: blocks fill a page in order, a table is cut between rows and each part keeps its header', () => {
  const cases = [
    {
      name: 'everything fits on one page',
      blocks: [{ h: 30 }, table(10, 5)],
      want: [[{ block: 0 }, { block: 1, from: 0, to: 5 }]],
    },
    {
      name: 'a long table goes on over three pages, its header on each',
      // 100 per page: head 10 + 9 rows on the first after a 0-high head block, then 9, then the rest
      blocks: [table(10, 20)],
      want: [[{ block: 0, from: 0, to: 9 }], [{ block: 0, from: 9, to: 18 }], [{ block: 0, from: 18, to: 20 }]],
    },
    {
      name: 'a heading never ends a page: it moves with the header and first row of its table',
      blocks: [{ h: 75 }, { h: 10, keepWithNext: true }, table(10, 3)],
      want: [[{ block: 0 }], [{ block: 1 }, { block: 2, from: 0, to: 3 }]],
    },
    {
      name: 'a table whose first row does not fit where the page is begun starts on the next',
      blocks: [{ h: 85 }, table(10, 2)],
      want: [[{ block: 0 }], [{ block: 1, from: 0, to: 2 }]],
    },
    {
      name: 'an empty table is its header alone',
      blocks: [{ h: 20 }, table(10, 0)],
      want: [[{ block: 0 }, { block: 1, from: 0, to: 0 }]],
    },
    {
      name: 'a row taller than a page still goes on a page of its own, without an empty page before it',
      blocks: [table(10, 1, 150)],
      want: [[{ block: 0, from: 0, to: 1 }]],
    },
  ];
  for (const c of cases) assert.deepEqual(dealPages(c.blocks, 100), c.want, c.name);
});

test('dealPages: no page is left empty, and the row count is kept', () => {
  const blocks = [{ h: 40 }, table(12, 37, 7), { h: 10, keepWithNext: true }, table(12, 11, 9)];
  const pages = dealPages(blocks, 120);
  assert.ok(pages.every((p) => p.length > 0), 'no empty page');
  const rows = (i) => pages.flat().filter((p) => p.block === i).reduce((n, p) => n + (p.to - p.from), 0);
  assert.equal(rows(1), 37);
  assert.equal(rows(3), 11);
});
