// Builds the served page tree: bundles web/src into app.js with esbuild and lays out
// index.html, style.css, assets/fonts.css and the 20 font paths exactly as the host serves them.
// Usage: node web/build.mjs <output dir>
import { build } from 'esbuild';
import { mkdir, copyFile, rm, readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { aboutSettings } from './about-settings.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const out = path.resolve(process.argv[2] || path.join(here, '..', 'build', 'web'));
const require = createRequire(import.meta.url);

// Served family name → npm package and file stem; weights served per family. The packages ship
// variable fonts, so every weight of one family and range is the same file.
export const FONT_FAMILIES = [
  { family: 'Inter', pkg: '@fontsource-variable/inter', stem: 'inter', weights: [400, 500, 700, 900] },
  { family: 'IBMPlexSans', pkg: '@fontsource-variable/ibm-plex-sans', stem: 'ibm-plex-sans', weights: [400, 500, 700] },
  { family: 'JetBrainsMono', pkg: '@fontsource-variable/jetbrains-mono', stem: 'jetbrains-mono', weights: [400, 500, 700] },
];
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
  define: { __CASHLARK_ABOUT__: JSON.stringify(about) },
  logLevel: 'warning',
});

await copyFile(path.join(here, 'index.html'), path.join(out, 'index.html'));
await copyFile(path.join(here, 'style.css'), path.join(out, 'style.css'));
await copyFile(path.join(here, 'assets', 'fonts.css'), path.join(out, 'assets', 'fonts.css'));

for (const f of FONT_FAMILIES) {
  for (const range of RANGES) {
    const src = packageFile(f.pkg, `${f.stem}-${range}-wght-normal.woff2`);
    for (const w of f.weights) {
      await copyFile(src, path.join(out, 'assets', 'fonts', `${f.family}-${w}-${range}.woff2`));
    }
  }
}
