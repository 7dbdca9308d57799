// Two windows of the program on one data folder, each with its own local storage, as on two
// machines whose synchronisation client delivers each save to the other at once: they take turns
// adding items (sometimes before the other side has seen the last change), and at the end the
// file and both windows must hold every item exactly once. Prints the figures; exits non-zero on
// a lost or doubled item. Run under Xvfb (`make soak`).
import { mkdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { startApp, makeHome, dataDir, isoOffset, HEADER, sleep } from '../e2e/harness.mjs';

const EDITS = Number(process.env.SOAK_EDITS || 200);
const seed = Number(process.env.SOAK_SEED || 1);
let r = seed;
const random = () => ((r = (r * 1103515245 + 12345) % 2147483648) / 2147483648);

const home = await makeHome({
  'Dropbox/Trovanek/cashlark.csv': [HEADER, `${isoOffset(-3)},kotva,Běžný,,stav účtu,1000.00,0,0,,`].join('\n') + '\n',
  'Dropbox/Trovanek/cashlark-config.json': JSON.stringify({ accounts: [{ name: 'Běžný', type: 'cash' }] }),
});
const otherData = path.join(home, 'data-second');
await mkdir(otherData, { recursive: true });

const a = await startApp(home);
const b = await startApp(home, { env: { XDG_DATA_HOME: otherData } });
const apps = [a, b];
for (const app of apps) await app.waitSidebar();

// One item added through the item editor, as a user would: title-bar button, fields, Save.
const add = (app, popis, amount) => app.exec(`
  document.getElementById('btnAdd').click();
  document.getElementById('f_popis').value = arguments[0];
  document.getElementById('f_castka').value = arguments[1];
  document.getElementById('save').click();
  return true;`, popis, String(amount));

const started = Date.now();
for (let i = 0; i < EDITS; i++) {
  await add(apps[i % 2], `soak-${i}`, 1 + i);
  // Sometimes the other window has seen the change before it edits, sometimes not.
  const wait = random() < 0.5 ? 0 : Math.floor(random() * 700);
  if (wait) await sleep(wait);
}
const editing = Date.now() - started;

const want = Array.from({ length: EDITS }, (_, i) => `soak-${i}`);
const count = (names) => {
  const seen = new Map();
  for (const n of names) if (n.startsWith('soak-')) seen.set(n, (seen.get(n) || 0) + 1);
  const missing = want.filter((n) => !seen.has(n));
  return {
    missing: missing.length,
    doubled: [...seen.values()].filter((c) => c > 1).length,
    names: missing.slice(0, 10).join(' '),
  };
};
const fileNames = async () => (await readFile(path.join(dataDir(home), 'cashlark.csv'), 'utf8'))
  .split('\n').slice(1).filter(Boolean).map((l) => l.split(',')[4]);
const shown = (app) => app.exec('return window.__cashlarkTest.rows().map(r => r.popis);');

// Let the last saves and reports settle.
let result;
for (let t = 0; t < 40; t++) {
  await sleep(500);
  result = { file: count(await fileNames()), first: count(await shown(a)), second: count(await shown(b)) };
  if (Object.values(result).every((c) => c.missing === 0 && c.doubled === 0)) break;
}
for (const app of apps) await app.close();

console.log(`soak two-instances edits=${EDITS} seed=${seed} editing=${editing}ms`);
for (const [where, c] of Object.entries(result)) {
  console.log(`soak ${where}: missing=${c.missing} doubled=${c.doubled}${c.names ? ` (${c.names})` : ''}`);
}
const bad = Object.values(result).some((c) => c.missing || c.doubled);
process.exit(bad ? 1 : 0);
