// Builds the served page tree: bundles web/src into app.js with esbuild and lays out
// index.html, style.css, assets/fonts.css and the six font files (one variable file per family
// and character range, for every weight) exactly as the host serves them
// (the latin-ext font files cut down, see font-subset.mjs).
// Usage: node web/build.mjs <output dir>
import { build } from 'esbuild';
import { mkdir, copyFile, rm, readFile, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { aboutSettings } from './about-settings.mjs';
import { FONT_FAMILIES, subsetLatinExt, pageTexts } from './font-subset.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.resolve(process.argv[2] || path.join(here, '..', 'build', 'web'));
const require = createRequire(import.meta.url);

const RANGES = ['latin', 'latin-ext'];

function packageFile(pkg, file) {
  return path.join(path.dirname(require.resolve(`${pkg}/package.json`)), 'files', file);
}

// The About dialog's author and addresses, kept in package.json with the rest of the project's
// own data; checked before anything is built.
const about = aboutSettings(JSON.parse(await readFile(path.join(here, '..', 'package.json'), 'utf8')));

await rm(out, { recursive: true, force: true });
await mkdir(path.join(out, 'assets', 'fonts'), { recursive: true });

await build({
  entryPoints: [path.join(here, 'src', 'main.js')],
  bundle: true,
  format: 'iife',
  target: 'safari16',
  outfile: path.join(out, 'app.js'),
  legalComments: 'none',
  // Minified: the engine receives, decodes and parses the whole script before any of it runs, so
  // its size sits between the document and the first command to the host.
  minify: true,
  define: { __CASHLARK_ABOUT__: JSON.stringify(about) },
  // The bundle's first statement marks when the engine has the whole script compiled, before any
  // module's own code runs (main.js marks "script start" once they all have).
  banner: { js: 'try { performance.mark("cashlark:app.js start"); } catch {}' },
  logLevel: 'warning',
});

await copyFile(path.join(here, 'index.html'), path.join(out, 'index.html'));
await copyFile(path.join(here, 'style.css'), path.join(out, 'style.css'));
await copyFile(path.join(here, 'assets', 'fonts.css'), path.join(out, 'assets', 'fonts.css'));

// The latin-ext files are cut to what the page and its users write (font-subset.mjs).
const texts = await pageTexts(here);
for (const f of FONT_FAMILIES) {
  for (const range of RANGES) {
    const src = packageFile(f.pkg, `${f.stem}-${range}-wght-normal.woff2`);
    const bytes = range === 'latin-ext' ? await subsetLatinExt(await readFile(src), texts) : await readFile(src);
    await writeFile(path.join(out, 'assets', 'fonts', `${f.family}-${range}.woff2`), bytes);
  }
}
