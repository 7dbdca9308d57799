// End-to-end harness: starts the real program through WebKitWebDriver with a private HOME and XDG
// folders, and drives it with plain W3C WebDriver calls. Each `startApp` gets its own driver process
// (the driver serves one session at a time). Run under Xvfb (`make test-e2e` does).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtemp, mkdir, writeFile, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const BINARY = process.env.CASHLARK_BINARY || path.join(root, 'build', 'cashlark');
export const SHOTS = process.env.CASHLARK_SHOTS || path.join(root, 'build', 'screenshots');

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The header line of the ledger file.
export const HEADER = 'datum,typ,ucet,kategorie,popis,castka,interni,plan,protiucet,link';

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.unref();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

/** A fresh home folder with the XDG folders inside; `files` maps paths relative to HOME to contents. */
export async function makeHome(files = {}) {
  const home = await mkdtemp(path.join(tmpdir(), 'cashlark-e2e-'));
  for (const sub of ['data', 'cache', 'config']) await mkdir(path.join(home, sub), { recursive: true });
  await writeFiles(home, files);
  return home;
}

export async function writeFiles(home, files) {
  for (const [rel, content] of Object.entries(files)) {
    const p = path.join(home, rel);
    await mkdir(path.dirname(p), { recursive: true });
    await writeFile(p, content);
  }
}

// The desktop's default handler for web, mail and phone addresses is a recorder that appends the
// address it was given to a file, so a test can see what reached the desktop.
export const RECORDER = 'opened-addresses.txt';
export const recorderFiles = (home) => ({
  'data/applications/recorder.desktop': [
    '[Desktop Entry]', 'Type=Application', 'Name=Recorder', 'NoDisplay=true',
    `Exec=/bin/sh -c 'echo "$1" >> ${path.join(home, RECORDER)}' sh %u`,
    'MimeType=x-scheme-handler/https;x-scheme-handler/http;x-scheme-handler/mailto;x-scheme-handler/tel;', '',
  ].join('\n'),
  'config/mimeapps.list': ['[Default Applications]',
    ...['https', 'http', 'mailto', 'tel'].map((s) => `x-scheme-handler/${s}=recorder.desktop`), ''].join('\n'),
});

export const dataDir = (home) => path.join(home, 'Dropbox', 'Trovanek');
export const readData = (home, name) => readFile(path.join(dataDir(home), name), 'utf8');

class WebDriverError extends Error {
  constructor(status, value) {
    super(`${value?.error || status}: ${value?.message || ''}`);
    this.error = value?.error;
  }
}

/**
 * Starts the program on `home` (made by makeHome) and returns a session. `app.restart()` closes the
 * window and starts it again on the same home, as a user reopening the program would.
 * `env` adds to the program's environment (e.g. another DISPLAY).
 */
export async function startApp(home, { env } = {}) {
  if (!home) home = await makeHome();
  const app = new App(home, env);
  await app.start();
  return app;
}

export class App {
  constructor(home, env = {}) {
    this.home = home;
    this.extraEnv = env;
  }

  // Creating a session occasionally hangs when the program fails to come up; give each attempt a
  // time limit and start over with a fresh driver once.
  async start() {
    for (let attempt = 1; ; attempt++) {
      try {
        await this.launch();
        return;
      } catch (e) {
        await this.quit();
        if (attempt >= 2) throw new Error(`${e.message}\n${this.driverLog}`);
      }
    }
  }

  async launch() {
    this.port = await freePort();
    const env = {
      ...process.env,
      HOME: this.home,
      XDG_DATA_HOME: path.join(this.home, 'data'),
      XDG_CACHE_HOME: path.join(this.home, 'cache'),
      XDG_CONFIG_HOME: path.join(this.home, 'config'),
      NO_AT_BRIDGE: '1',
      LANG: process.env.LANG || 'C.UTF-8',
      ...this.extraEnv,
    };
    this.driver = spawn('WebKitWebDriver', [`--port=${this.port}`], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    this.driverLog = '';
    this.driver.stderr.on('data', (d) => { this.driverLog += d; });
    this.base = `http://127.0.0.1:${this.port}`;
    for (let i = 0; ; i++) {
      try {
        const r = await fetch(`${this.base}/status`);
        if (r.ok) break;
      } catch { /* not listening yet */ }
      if (i > 200) throw new Error('WebKitWebDriver did not start');
      await sleep(25);
    }
    const caps = {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: BINARY, args: ['--automation'] },
          timeouts: { script: 30000, pageLoad: 30000, implicit: 0 },
        },
      },
    };
    const res = await this.raw('POST', '/session', caps, 30000);
    this.sid = res.sessionId;
    // The first script waits for the page load; also wait until the page has finished booting.
    await this.waitFor(() => this.exec('return document.readyState === "complete"'));
  }

  async raw(method, url, body, timeoutMs = 60000) {
    const r = await fetch(this.base + url, {
      method,
      headers: body ? { 'content-type': 'application/json' } : {},
      body: body ? JSON.stringify(body) : undefined,
      signal: AbortSignal.timeout(timeoutMs),
    });
    const json = await r.json().catch(() => ({}));
    if (!r.ok) throw new WebDriverError(r.status, json.value);
    return json.value;
  }

  cmd(method, url, body) {
    return this.raw(method, `/session/${this.sid}${url}`, body);
  }

  /** Runs a function body in the page; a returned promise is awaited. */
  exec(script, ...args) {
    return this.cmd('POST', '/execute/sync', { script, args });
  }

  /** Calls a host command through the bridge; resolves to {ok, value} or {ok:false, error}. */
  invoke(name, ...args) {
    // Left out, the arguments stay left out (WebDriver would turn undefined into null).
    return this.exec(
      `return window.__HOST__.core.invoke(...arguments)
         .then(v => ({ok: true, value: v}), e => ({ok: false, error: e, type: typeof e}));`,
      name, ...args,
    );
  }

  async waitFor(fn, { timeout = 10000, interval = 50, message = 'condition' } = {}) {
    const end = Date.now() + timeout;
    let last;
    for (;;) {
      try {
        last = await fn();
        if (last) return last;
      } catch (e) {
        last = e;
      }
      if (Date.now() > end) throw new Error(`timed out waiting for ${message}: ${last}`);
      await sleep(interval);
    }
  }

  async $(css) {
    const el = await this.cmd('POST', '/element', { using: 'css selector', value: css });
    return el[ELEMENT];
  }

  async click(css) {
    const id = await this.$(css);
    await this.cmd('POST', `/element/${id}/click`, {});
  }

  async type(css, text) {
    const id = await this.$(css);
    await this.cmd('POST', `/element/${id}/value`, { text });
  }

  text(css) {
    return this.exec('const e = document.querySelector(arguments[0]); return e ? e.textContent : null;', css);
  }

  /** Presses a key (W3C key value, e.g. '\uE007' for Enter) with optional modifiers ['\uE009'] = Control. */
  async keys(key, modifiers = []) {
    const down = [...modifiers.map((m) => ({ type: 'keyDown', value: m })), { type: 'keyDown', value: key }];
    const up = [{ type: 'keyUp', value: key }, ...modifiers.reverse().map((m) => ({ type: 'keyUp', value: m }))];
    await this.cmd('POST', '/actions', { actions: [{ type: 'key', id: 'kbd', actions: [...down, ...up] }] });
    await this.cmd('DELETE', '/actions');
  }

  /** Types `text` into the focused field as keystrokes (replacing a selected text). */
  async typeKeys(text) {
    const actions = [...text].flatMap((c) => [{ type: 'keyDown', value: c }, { type: 'keyUp', value: c }]);
    await this.cmd('POST', '/actions', { actions: [{ type: 'key', id: 'kbd', actions }] });
    await this.cmd('DELETE', '/actions');
  }

  /** The text of the flash message while it shows, else null. */
  flashText() {
    return this.exec('const f = document.getElementById("flash"); return f && f.classList.contains("show") ? f.textContent : null;');
  }

  /** Waits for a flash equal to `want` (text) or matching it (RegExp); resolves to its text. */
  waitFlash(want) {
    return this.waitFor(async () => {
      const t = await this.flashText();
      return t !== null && (want instanceof RegExp ? want.test(t) : t === want) ? t : null;
    }, { message: `flash ${want}` });
  }

  /** Waits until the sidebar shows its account tiles. */
  waitSidebar({ timeout } = {}) {
    return this.waitFor(() => this.exec('return !!document.querySelector("#side .acct")'), { message: 'sidebar', timeout });
  }

  /** Clicks the sidebar tile of `acct` and waits for its balance dialog. */
  async openBalance(acct) {
    await this.click(`#side .acct[data-acct="${acct}"]`);
    await this.waitFor(() => this.exec('return !!document.getElementById("f_val")'), { message: 'balance dialog' });
  }

  alertText() { return this.cmd('GET', '/alert/text'); }
  acceptAlert() { return this.cmd('POST', '/alert/accept', {}); }
  dismissAlert() { return this.cmd('POST', '/alert/dismiss', {}); }

  /** Saves a PNG of the window after two animation frames, so it shows the current render. */
  async screenshot(name) {
    await this.exec('return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));');
    const b64 = await this.cmd('GET', '/screenshot');
    await mkdir(SHOTS, { recursive: true });
    const file = path.join(SHOTS, `${name}.png`);
    await writeFile(file, Buffer.from(b64, 'base64'));
    return file;
  }

  async quit() {
    if (this.sid) {
      try { await this.cmd('DELETE', ''); } catch { /* window already gone */ }
      this.sid = null;
    }
    if (this.driver && this.driver.exitCode === null) {
      // A program the driver started but could not end (a hung start) must not outlive the test.
      try {
        for (const pid of execFileSync('pgrep', ['-P', String(this.driver.pid)], { encoding: 'utf8' }).split(/\s+/).filter(Boolean)) {
          process.kill(Number(pid), 'SIGKILL');
        }
      } catch { /* no children left */ }
      this.driver.kill('SIGTERM');
      await new Promise((r) => this.driver.once('exit', r));
    }
  }

  async restart() {
    await this.quit();
    await this.start();
  }

  /** Ends the session and removes the home folder. */
  async close() {
    await this.quit();
    await rm(this.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

/** ISO date `days` after today (negative: before), in local time like the page. */
export function isoOffset(days, from = new Date()) {
  const d = new Date(from.getFullYear(), from.getMonth(), from.getDate() + days);
  const p = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
}

export const KEY = { ENTER: '\uE007', ESCAPE: '\uE00C', CONTROL: '\uE009', SHIFT: '\uE008' };
