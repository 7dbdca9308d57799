// The font faces must name exactly the served font paths, with the two character ranges per weight;
// a wrong path silently falls back to a system font, which no other check would notice. Every weight
// of a family and range names the same variable file, so the engine fetches and decodes it once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

const css = readFileSync(new URL('../assets/fonts.css', import.meta.url), 'utf8');
const LATIN = 'U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD';
const LATIN_EXT = 'U+0100-02BA, U+02BD-02C5, U+02C7-02CC, U+02CE-02D7, U+02DD-02FF, U+0304, U+0308, U+0329, U+1D00-1DBF, U+1E00-1E9F, U+1EF2-1EFF, U+2020, U+20A0-20AB, U+20AD-20C0, U+2113, U+2C60-2C7F, U+A720-A7FF';
const FAMILIES = [
  ['Inter', 'Inter', [400, 500, 700, 900]],
  ['IBM Plex Sans', 'IBMPlexSans', [400, 500, 700]],
  ['JetBrains Mono', 'JetBrainsMono', [400, 500, 700]],
];

function faces() {
  return [...css.matchAll(/@font-face\s*\{([^}]*)\}/g)].map((m) => {
    const get = (prop) => (m[1].match(new RegExp(`${prop}:\\s*([^;]+);`)) || [])[1];
    return {
      family: get('font-family').replace(/'/g, ''),
      weight: Number(get('font-weight')),
      style: get('font-style'),
      display: get('font-display'),
      url: (get('src').match(/url\("([^"]+)"\)/) || [])[1],
      range: get('unicode-range'),
    };
  });
}

test('twenty faces: every family, weight and range once, at its served path', () => {
  const got = faces();
  assert.equal(got.length, 20);
  const want = [];
  for (const [family, file, weights] of FAMILIES) {
    for (const w of weights) {
      want.push({ family, weight: w, url: `fonts/${file}-latin.woff2`, range: LATIN });
      want.push({ family, weight: w, url: `fonts/${file}-latin-ext.woff2`, range: LATIN_EXT });
    }
  }
  const key = (f) => `${f.family}|${f.weight}|${f.url}|${f.range}`;
  assert.deepEqual(got.map(key).sort(), want.map(key).sort());
  for (const f of got) {
    assert.equal(f.style, 'normal', f.url);
    assert.equal(f.display, 'swap', f.url);
  }
});

test('the preloaded files are prepared as the faces that hold them, one request per file', async () => {
  const { preloadedFaces } = await import('../src/fonts.js');
  const html = readFileSync(new URL('../index.html', import.meta.url), 'utf8');
  const links = [...html.matchAll(/<link rel="preload" href="([^"]+)" as="font"[^>]*?(?: data-weights="([^"]*)")?>/g)]
    .map((m) => ({ href: m[1], weights: m[2] }));
  const hrefs = links.map((l) => l.href);
  assert.ok(hrefs.length > 0);
  assert.equal(new Set(hrefs).size, hrefs.length, 'each file is preloaded once');
  const doc = {
    querySelectorAll: () => links.map(({ href, weights }) => ({
      getAttribute: (name) => (name === 'href' ? href : name === 'data-weights' ? weights ?? null : null),
    })),
  };
  const asked = preloadedFaces(doc);
  // One request per weight the link names, in the order of the links.
  const perLink = links.map((l) => (l.weights ? l.weights.split(' ').length : 1));
  assert.equal(asked.length, perLink.reduce((a, b) => a + b, 0), 'every named weight of every preloaded file is asked for');
  const hrefOf = perLink.flatMap((n, i) => Array(n).fill(hrefs[i]));
  // Each request must name a declared face whose file is the preloaded one and whose range holds
  // the sample character, or the font set would prepare another file (or none).
  const inRange = (range, ch) => range.split(',').some((part) => {
    const [lo, hi] = part.trim().replace('U+', '').split('-').map((h) => parseInt(h.replace('U+', ''), 16));
    const c = ch.codePointAt(0);
    return c >= lo && c <= (hi ?? lo);
  });
  const declared = faces();
  hrefOf.forEach((href, i) => {
    const m = /^(\d+) 16px "(.+)"$/.exec(asked[i].font);
    assert.ok(m, asked[i].font);
    const face = declared.find((f) => f.family === m[2] && f.weight === Number(m[1]) && inRange(f.range, asked[i].text));
    assert.ok(face, `${href}: no face for ${asked[i].font} / ${asked[i].text}`);
    assert.equal(`assets/${face.url}`, href);
  });
});
