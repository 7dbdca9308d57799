// The system dialogs in ordinary use (no WebDriver automation, which would skip the print dialog
// and leave no way to answer a native one): the page's print request opens the print dialog, and
// the export's save dialog asks before it replaces a file. Without automation nothing but the
// keyboard reaches the page, so the keys go through xdotool.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { readFile, writeFile, rm } from 'node:fs/promises';
import path from 'node:path';
import { BINARY, makeHome, HEADER, isoOffset, sleep } from './harness.mjs';

const xdo = (...args) => {
  try {
    return execFileSync('xdotool', args, { encoding: 'utf8', timeout: 20000, stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  } catch {
    return '';
  }
};
const visible = (name = '') => xdo('search', '--onlyvisible', '--name', name).split('\n').filter(Boolean);

async function waitFor(fn, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v || Date.now() > end) return v;
    await sleep(200);
  }
}
const waitWindow = (name, ms) => waitFor(() => visible(name)[0] || null, ms);

// One anchor today: an export of the viewed month is the whole ledger.
const LEDGER = `${HEADER}\n${isoOffset(0)},kotva,Běžný,,stav účtu,1000.00,0,0,,\n`;

// Starts the program in `cwd` on a fresh home; resolves to {app, win, home}.
async function start(cwd) {
  const home = await makeHome({ 'Dropbox/Trovanek/cashlark.csv': LEDGER });
  const env = {
    ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, 'data'), XDG_CACHE_HOME: path.join(home, 'cache'),
    XDG_CONFIG_HOME: path.join(home, 'config'), NO_AT_BRIDGE: '1',
  };
  const app = spawn(BINARY, [], { env, cwd: cwd || home, stdio: 'ignore' });
  const win = await waitWindow('^Cashlark$', 30000);
  assert.ok(win, 'the program\'s window');
  return { app, win, home };
}

async function stop({ app, home }) {
  app.kill('SIGTERM');
  await new Promise((r) => (app.exitCode !== null ? r() : app.once('exit', r)));
  await rm(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}

// Opens the export dialog from the title bar's empty middle (three steps back reach Export), then
// presses `keys` in it, until a window named `name` shows. The page may still be loading at the
// first attempts: Escape closes whatever opened, and the keys go again.
async function exportUntil(win, keys, name) {
  for (let attempt = 0; attempt < 10; attempt++) {
    xdo('mousemove', '--window', win, '1200', '20', 'click', '1');
    await sleep(200);
    for (let i = 0; i < 3; i++) xdo('key', 'shift+Tab');
    xdo('key', 'Return');
    await sleep(500);
    for (const k of keys) xdo('key', k);
    const w = await waitWindow(name, 4000);
    if (w) return w;
    xdo('key', 'Escape');
    await sleep(500);
  }
  return null;
}

// No window manager under Xvfb: a dialog gets the keyboard focus by hand.
function press(win, key) {
  xdo('windowfocus', win);
  xdo('key', key);
}

test('the print request opens the system print dialog; cancelling it leaves the program running', async () => {
  const run = await start();
  try {
    // The export dialog has the focus: five steps forward reach the PDF format, Space picks it, two
    // more reach the Export button, Enter presses it.
    const dialog = await exportUntil(run.win, ['Tab', 'Tab', 'Tab', 'Tab', 'Tab', 'space', 'Tab', 'Tab', 'Return'], '^Print$');
    assert.ok(dialog, 'a window named Print');
    press(dialog, 'Escape');
    assert.ok(await waitFor(() => visible('^Print$').length === 0, 10000), 'the dialog closes on Escape');
    await sleep(300);
    assert.equal(run.app.exitCode, null, 'the program still runs');
    assert.ok(visible('^Cashlark$').length, 'its window still shows');
  } finally {
    await stop(run);
  }
});

test('the save dialog asks before it replaces a file, and the export is written once that is confirmed', async () => {
  // The save dialog opens in the working folder, where a file of the proposed name waits.
  const cwd = await makeHome();
  const target = path.join(cwd, `cashlark-${isoOffset(0).slice(0, 7)}.csv`);
  await writeFile(target, 'OLD\n');
  const run = await start(cwd);
  try {
    // Month and CSV are preselected: Enter exports.
    const save = await exportUntil(run.win, ['Return'], '^Save$');
    assert.ok(save, 'a window named Save');
    const before = new Set(visible());
    press(save, 'Return');
    const question = await waitFor(() => visible().find((w) => !before.has(w)
      && !/Geometry: 1x1\b/.test(xdo('getwindowgeometry', w))), 10000);
    assert.ok(question, 'a question before the file is replaced');
    await sleep(500);
    assert.equal(await readFile(target, 'utf8'), 'OLD\n', 'nothing written before the answer');

    press(question, 'Return');
    assert.ok(await waitFor(async () => (await readFile(target, 'utf8')) === LEDGER, 10000), 'the export replaced the file');
  } finally {
    await stop(run);
    await rm(cwd, { recursive: true, force: true });
  }
});

test('a question of the page is the program\'s own box titled Cashlark; Enter keeps the data, the confirming button goes on', async () => {
  const run = await start();
  const file = path.join(run.home, 'Dropbox', 'Trovanek', 'cashlark.csv');
  try {
    // A click on "Delete all" (the sixth action, 756–859 px from the left in a 1920 px window)
    // asks; until the page has loaded the click does nothing, and it is tried again.
    const before = new Set(visible());
    const ask = async () => {
      for (let attempt = 0; attempt < 10; attempt++) {
        xdo('mousemove', '--window', run.win, '807', '20', 'click', '1');
        const box = await waitFor(() => visible().find((w) => !before.has(w)
          && !/Geometry: 1x1\b/.test(xdo('getwindowgeometry', w))), 4000);
        if (box) return box;
      }
      return null;
    };
    const box = await ask();
    assert.ok(box, `a window of its own for the question (windows: ${visible().map((w) => `${w} ${xdo('getwindowname', w)}`).join(', ')}; before: ${[...before].join(', ')})`);
    assert.equal(xdo('getwindowname', box), 'Cashlark');
    press(box, 'Return');
    assert.ok(await waitFor(() => !visible().includes(box), 10000), 'Enter answers the question');
    await sleep(500);
    assert.equal(await readFile(file, 'utf8'), LEDGER, 'Enter is the way out: nothing deleted');

    const again = await ask();
    assert.ok(again, 'the question again');
    // One step back from the way out (or from no focus at all) is the confirming button.
    press(again, 'shift+Tab');
    press(again, 'Return');
    const emptied = await waitFor(async () => (await readFile(file, 'utf8')) !== LEDGER, 10000);
    assert.ok(emptied, `the confirming button deletes (still ${visible().includes(again) ? 'asking' : 'not asking'})`);
    assert.equal((await readFile(file, 'utf8')).trim(), HEADER);
  } finally {
    await stop(run);
  }
});
