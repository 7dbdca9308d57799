// The page's modules import downwards only: the render cycle imports every view, so a view that
// imported it back (or any other loop) would make the bundle's order of evaluation decide which
// module sees the other half-initialised.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const SRC = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'src');

// Every module under src with the modules it imports or re-exports from, as paths under src.
function importGraph() {
  const graph = new Map();
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const p = path.join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else if (p.endsWith('.js')) {
        const text = fs.readFileSync(p, 'utf8');
        const deps = [...text.matchAll(/^\s*(?:import|export)\b[^;]*?\bfrom\s*'(\.[^']+)'/gms)]
          .map((m) => path.relative(SRC, path.join(path.dirname(p), m[1])));
        graph.set(path.relative(SRC, p), deps);
      }
    }
  };
  walk(SRC);
  return graph;
}

// The loops of the graph, each as the list of modules that close it.
function cycles(graph) {
  const state = new Map();
  const found = [];
  const visit = (n, stack) => {
    state.set(n, 'open');
    stack.push(n);
    for (const d of graph.get(n) || []) {
      if (state.get(d) === 'open') found.push([...stack.slice(stack.indexOf(d)), d]);
      else if (!state.has(d)) visit(d, stack);
    }
    stack.pop();
    state.set(n, 'done');
  };
  for (const n of graph.keys()) if (!state.has(n)) visit(n, []);
  return found;
}

test('the import graph is read: the render cycle reaches the views', () => {
  const g = importGraph();
  assert.ok(g.get('render.js').includes(path.join('views', 'tabs.js')));
  assert.ok(g.get(path.join('views', 'tabs.js')).includes(path.join('views', 'month.js')));
});

test('no module imports another that imports it back, directly or through others', () => {
  assert.deepEqual(cycles(importGraph()).map((c) => c.join(' → ')), []);
});

test('only the entry module imports the render cycle; views reach it through the redraw hooks', () => {
  const g = importGraph();
  const importers = [...g].filter(([, deps]) => deps.includes('render.js')).map(([m]) => m);
  assert.deepEqual(importers, ['main.js']);
});

test('a loop is found when there is one', () => {
  const g = new Map([['a.js', ['b.js']], ['b.js', ['c.js']], ['c.js', ['a.js']], ['d.js', ['a.js']]]);
  assert.deepEqual(cycles(g), [['a.js', 'b.js', 'c.js', 'a.js']]);
});
