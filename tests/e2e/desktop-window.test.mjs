// The window as the desktop sees it, on a small 1280 × 720 screen of its own (a separate Xvfb, no
// window manager): it opens within the screen, it carries the identifier the desktop entry names as
// StartupWMClass, and the icon that the entry names is on the window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startApp } from './harness.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const SCREEN = { width: 1280, height: 720 };
const desktopEntry = readFileSync(path.join(root, 'data', 'app.cashlark.Cashlark.desktop'), 'utf8');
const entryKey = (key) => desktopEntry.match(new RegExp(`^${key}=(.*)$`, 'm'))?.[1];

let xvfb;
let display;
let app;

function startXvfb() {
  return new Promise((resolve, reject) => {
    // -displayfd: the server picks a free display number and writes it to the given descriptor.
    xvfb = spawn('Xvfb', ['-displayfd', '3', '-nolisten', 'tcp', '-screen', '0', `${SCREEN.width}x${SCREEN.height}x24`],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
    let out = '';
    xvfb.stdio[3].on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(`:${out.trim()}`);
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
}

const x11 = (cmd, ...args) => execFileSync(cmd, ['-display', display, ...args], { encoding: 'utf8', maxBuffer: 64 << 20 });

/** The program's top-level window: id, WM_CLASS and geometry, from the root window's children. */
function topLevel() {
  const lines = x11('xwininfo', '-root', '-children').split('\n');
  const re = /^\s*(0x[0-9a-f]+) "Cashlark": \("([^"]*)" "([^"]*)"\)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)/;
  const wins = lines.map((l) => l.match(re)).filter(Boolean)
    .map(([, id, instance, klass, w, h, x, y]) => ({ id, instance, klass, w: +w, h: +h, x: +x, y: +y }))
    .filter((win) => win.w > 10 && win.h > 10);  // not GTK's 10 × 10 client-leader window
  assert.equal(wins.length, 1, `one Cashlark window expected:\n${lines.join('\n')}`);
  return wins[0];
}

/** The images of _NET_WM_ICON: [{size, pixels (ARGB numbers)}]. */
function windowIcons(id) {
  const out = x11('xprop', '-id', id, '-notype', '-len', String(16 << 20), '-f', '_NET_WM_ICON', '32c', '_NET_WM_ICON');
  const nums = (out.split('=')[1] || '').split(',').map((s) => Number(s.trim())).filter((n) => Number.isFinite(n));
  const icons = [];
  for (let i = 0; i + 2 <= nums.length;) {
    const [w, h] = [nums[i], nums[i + 1]];
    icons.push({ w, h, pixels: nums.slice(i + 2, i + 2 + w * h) });
    i += 2 + w * h;
  }
  return icons;
}

before(async () => {
  display = await startXvfb();
  app = await startApp(undefined, { env: { DISPLAY: display } });
  await app.waitFor(() => topLevel(), { message: 'the top-level window' });
});

after(async () => {
  await app?.close();
  xvfb?.kill();
});

test('the window opens within a 1280 × 720 screen and fills it', async () => {
  // Without a window manager nothing cuts the window down: this is the program's own choice.
  const win = topLevel();
  assert.ok(win.x >= 0 && win.y >= 0 && win.x + win.w <= SCREEN.width && win.y + win.h <= SCREEN.height,
    `window ${win.w}x${win.h}+${win.x}+${win.y} leaves the ${SCREEN.width}x${SCREEN.height} screen`);
  const view = await app.exec('return [window.innerWidth, window.innerHeight];');
  assert.ok(view[0] <= SCREEN.width && view[1] <= SCREEN.height, `page viewport ${view}`);
  // Only the thin resize border is taken away from the screen, not more.
  assert.ok(view[0] >= SCREEN.width - 20 && view[1] >= SCREEN.height - 20, `page viewport ${view} too small`);
  await app.screenshot('desktop-window-1280x720');
});

test('the window carries the desktop entry\'s class and icon', () => {
  const win = topLevel();
  assert.equal(entryKey('StartupWMClass'), 'app.cashlark.Cashlark');
  assert.equal(win.instance, entryKey('StartupWMClass'));
  assert.equal(win.klass, entryKey('StartupWMClass'));
  assert.equal(entryKey('Icon'), 'app.cashlark.Cashlark');

  const icons = windowIcons(win.id);
  const sizes = icons.map((i) => `${i.w}x${i.h}`);
  for (const want of ['16x16', '32x32', '48x48', '256x256']) assert.ok(sizes.includes(want), `icon sizes ${sizes}`);
  for (const icon of icons) assert.equal(icon.pixels.length, icon.w * icon.h, `icon ${icon.w}x${icon.h} is cut short`);

  // The 48 px image is the program's own: opaque near-black tile, light letters, transparent corners.
  const px = icons.find((i) => i.w === 48).pixels;
  const argb = (n) => ({ a: n >>> 24, r: (n >>> 16) & 255, g: (n >>> 8) & 255, b: n & 255 });
  const count = (pred) => px.map(argb).filter(pred).length;
  assert.equal(argb(px[0]).a, 0, 'the corner is transparent');
  assert.ok(count((c) => c.a === 255 && c.r < 40 && c.g < 40 && c.b < 40) > 48 * 48 * 0.3, 'dark tile');
  assert.ok(count((c) => c.a === 255 && c.r > 190 && Math.abs(c.r - c.b) < 8) > 48 * 48 * 0.1, 'light letters');
});
