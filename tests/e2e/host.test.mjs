// The host as the page sees it: the scheme, the bridge and its commands against real files,
// the navigation lock and persistent local storage.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile, stat, readdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { startApp, makeHome, dataDir, writeFiles, RECORDER, recorderFiles } from './harness.mjs';
import { contentHash } from '../../web/src/sync/hash.js';

let app;
before(async () => {
  const home = await makeHome();
  await writeFiles(home, recorderFiles(home));
  app = await startApp(home);
});
after(async () => { await app?.close(); });

test('the page is served from the app scheme with its static document', async () => {
  const info = await app.exec(`return {
    protocol: location.protocol, title: document.title,
    hasBar: !!document.querySelector('#titlebar[data-drag-region]'),
    hasApp: !!document.querySelector('#app > #side') && !!document.querySelector('#app > #main'),
    hasModalRoot: !!document.getElementById('modalRoot'),
    bridge: typeof window.__HOST__?.core?.invoke,
  };`);
  assert.notEqual(info.protocol, 'http:');
  assert.notEqual(info.protocol, 'file:');
  assert.equal(info.title, 'Cashlark');
  assert.ok(info.hasBar && info.hasApp && info.hasModalRoot);
  assert.equal(info.bridge, 'function');
});

test('under automation the host notes its start-up steps, on the clock of the page\'s own marks', async () => {
  const steps = new Map([...app.driverLog.matchAll(/^cashlark-startup (\S+) ([\d.]+)$/gm)].map((m) => [m[1], Number(m[2])]));
  const order = ['exec', 'main', 'window-mapped', 'load-committed', 'load-finished'];
  assert.deepEqual(order.filter((s) => steps.has(s)), order, `noted: ${[...steps.keys()]}`);
  for (let i = 1; i < order.length; i++) {
    assert.ok(steps.get(order[i]) >= steps.get(order[i - 1]) - 10, `${order[i - 1]} before ${order[i]}`);
  }
  assert.ok(steps.has('window-drawn'));
  // The page's first script runs after the load was committed, on the same wall clock.
  const script = await app.exec(`const m = performance.getEntriesByName('cashlark:script start')[0];
    return m ? performance.timeOrigin + m.startTime : null;`);
  assert.ok(script !== null, 'the page marks its script start');
  assert.ok(script >= steps.get('load-committed') - 5 && script - steps.get('exec') < 60000,
    `script start ${script - steps.get('exec')} ms after exec`);
});

test('an unknown path answers index.html; page files have their types', async () => {
  const r = await app.exec(`
    const get = async (p) => { const r = await fetch(p); return { type: r.headers.get('content-type'), body: await r.text() }; };
    return Promise.all(['/missing.txt', '/index.html', '/app.js', '/style.css', '/assets/fonts/Inter-latin-ext.woff2'].map(get));`);
  const [missing, index, js, css, font] = r;
  assert.equal(missing.body, index.body);
  assert.match(index.body, /id="modalRoot"/);
  assert.match(index.type, /text\/html/);
  assert.match(js.type, /javascript/);
  assert.match(css.type, /text\/css/);
  assert.match(font.type, /font\/woff2/);
});

test('ledger, configuration and profile commands round-trip through real files', async () => {
  const dir = dataDir(app.home);
  const ledger = 'datum,typ,ucet,kategorie,popis,castka,interni,plan,protiucet,link\n2026-01-05,pohyb,mBank,,Nájem,-1250.00,0,0,,\n';
  assert.deepEqual(await app.invoke('save_data', { content: ledger }), { ok: true, value: null });
  assert.equal(await readFile(path.join(dir, 'cashlark.csv'), 'utf8'), ledger);
  for (const profile of [undefined, 'default', 'Default']) {
    const r = await app.invoke('load_data', profile === undefined ? {} : { profile });
    assert.deepEqual(r, { ok: true, value: ledger }, `profile ${profile}`);
  }
  assert.deepEqual(await app.invoke('load_data', { profile: 'nobody' }), { ok: true, value: '' });

  assert.deepEqual(await app.invoke('save_config', { content: '{"lang":"en"}', profile: 'Work Trip' }), { ok: true, value: null });
  assert.equal(await readFile(path.join(dir, 'cashlark-config-worktrip.json'), 'utf8'), '{"lang":"en"}');
  assert.deepEqual(await app.invoke('load_config', { profile: 'worktrip' }), { ok: true, value: '{"lang":"en"}' });

  assert.deepEqual(await app.invoke('save_profiles', { content: '{"active":"default"}' }), { ok: true, value: null });
  assert.deepEqual(await app.invoke('load_profiles'), { ok: true, value: '{"active":"default"}' });

  const b = await app.invoke('backup_data', { name: 'cashlark-20260105-093007.csv', content: ledger });
  assert.equal(b.ok, true);
  assert.equal(b.value, path.join(dir, 'zálohy', 'cashlark-20260105-093007.csv'));
  assert.equal(await readFile(b.value, 'utf8'), ledger);
  // A second backup in the same second keeps the first.
  const b2 = await app.invoke('backup_data', { name: 'cashlark-20260105-093007.csv', content: 'second' });
  assert.equal(b2.value, path.join(dir, 'zálohy', 'cashlark-20260105-093007-2.csv'));
  assert.equal(await readFile(b.value, 'utf8'), ledger);
});

// A saved ledger is then changed by rows: the row numbers cross the bridge as numbers, the host
// answers the new text's fingerprint (the page's own, worked out the same way), and a patch
// against a text the host did not write is refused with the text the page recognises.
test('a ledger patch replaces rows of the text the host last wrote, through the bridge', async () => {
  const file = path.join(dataDir(app.home), 'cashlark-patched.csv');
  const header = 'datum,typ,ucet,kategorie,popis,castka,interni,plan,protiucet,link\n';
  const line = (popis) => `2026-01-05,pohyb,mBank,,${popis},-1.00,0,0,,\n`;
  const first = header + line('a') + line('"b, ""quoted""\nover two lines"') + line('c');
  const where = { profile: 'patched' };
  assert.deepEqual(await app.invoke('save_data', { ...where, content: first }), { ok: true, value: null });
  const r = await app.invoke('patch_data', {
    ...where, base: contentHash(first), expect: contentHash(first), at: 2, remove: 1, records: line('C') + line('d'),
  });
  const second = header + line('a') + line('"b, ""quoted""\nover two lines"') + line('C') + line('d');
  assert.deepEqual(r, { ok: true, value: contentHash(second) });
  assert.equal(await readFile(file, 'utf8'), second);
  const stale = await app.invoke('patch_data', { ...where, base: contentHash(first), at: 0, remove: 0, records: line('x') });
  assert.deepEqual(stale, { ok: false, error: 'the ledger patch does not fit the text the host holds', type: 'string' });
  assert.equal(await readFile(file, 'utf8'), second);
});

// Short and long texts, with what a text can hold that a careless conversion would lose or
// change: a byte order mark, CR LF, Czech letters, an emoji and a NUL. Two long answers in a row
// once crashed the host (a long text made in a script context ended with each answer).
test('texts of any length reach the page exactly as the files hold them', async () => {
  const tricky = '\uFEFFdatum,popis\r\n2026-01-05,Nájem – Řež 🏠 \u0000 end\n';
  const fill = (bytes) => {
    const pad = bytes - Buffer.byteLength(tricky);
    return tricky + 'x'.repeat(pad - 1) + '\n';
  };
  const kib = 1024;
  await mkdir(dataDir(app.home), { recursive: true });
  for (const bytes of [64 * kib - 1, 64 * kib, 192 * kib + 7]) {
    const text = fill(bytes);
    assert.equal(Buffer.byteLength(text), bytes);
    const where = { profile: `long${bytes}` };
    await writeFile(path.join(dataDir(app.home), `cashlark-long${bytes}.csv`), text);
    const read = await app.invoke('load_data', where);
    assert.equal(read.ok, true, `${bytes} bytes: ${read.error}`);
    assert.equal(typeof read.value, 'string', `${bytes} bytes`);
    assert.ok(read.value === text, `${bytes} bytes: the text read differs from the file's`);
    const at = await app.invoke('read_file_at', { path: path.join(dataDir(app.home), `cashlark-long${bytes}.csv`) });
    assert.ok(at.value === text, `${bytes} bytes, read at its path: the text read differs from the file's`);
  }
});

test('files at a chosen path are read and written; failures reject with plain texts', async () => {
  const target = path.join(app.home, 'export', 'out.csv');
  assert.deepEqual(await app.invoke('write_file_at', { path: target, content: 'a,b\n' }), { ok: true, value: null });
  assert.deepEqual(await app.invoke('read_file_at', { path: target }), { ok: true, value: 'a,b\n' });

  const latin2 = path.join(app.home, 'latin2.csv');
  await writeFile(latin2, Buffer.from([0x50, 0xf8, 0xed, 0x6a, 0x65, 0x6d])); // "Příjem" in a single-byte code page
  assert.deepEqual(await app.invoke('read_file_at', { path: latin2 }),
    { ok: false, error: 'stream did not contain valid UTF-8', type: 'string' });
  assert.deepEqual(await app.invoke('read_file_at', { path: path.join(app.home, 'nope.csv') }),
    { ok: false, error: 'No such file or directory (os error 2)', type: 'string' });

  const cases = [
    ['no_such_command', {}, /no_such_command/],
    ['save_data', {}, /content/],
    ['save_data', { content: 5 }, /content/],
    ['backup_data', { name: '../x.csv', content: 'x' }, /./],
  ];
  for (const [name, args, pattern] of cases) {
    const r = await app.invoke(name, args);
    assert.equal(r.ok, false, name);
    assert.equal(r.type, 'string', name);
    assert.match(r.error, pattern, name);
  }
  // The refused backup name wrote nothing outside the backup folder.
  await assert.rejects(stat(path.join(dataDir(app.home), 'x.csv')));
});

test('shell.open refuses addresses outside the web, mail and phone pattern', async () => {
  const r = await app.exec(`
    const tryOpen = (u) => window.__HOST__.shell.open(u).then(() => 'opened', e => typeof e === 'string' ? 'refused' : 'object');
    return Promise.all(['ftp://example.com/x', 'javascript:alert(1)', 'file:///etc/passwd'].map(tryOpen));`);
  assert.deepEqual(r, ['refused', 'refused', 'refused']);
});

test('shell.open hands web, mail and phone addresses to the desktop', async () => {
  const addresses = ['https://example.com/help?q=1', 'mailto:someone@example.com', 'tel:123456789'];
  const r = await app.exec(`return Promise.all(arguments[0].map(u =>
    window.__HOST__.shell.open(u).then(() => 'opened', e => 'refused: ' + e)));`, addresses);
  assert.deepEqual(r, ['opened', 'opened', 'opened']);
  const recorded = await app.waitFor(async () => {
    const t = await readFile(path.join(app.home, RECORDER), 'utf8').catch(() => '');
    return t.split('\n').filter(Boolean).length === addresses.length ? t : null;
  }, { message: 'the recorder to see every address' });
  assert.deepEqual(recorded.split('\n').filter(Boolean).sort(), [...addresses].sort());
});

test('the web view never navigates away from the app', async () => {
  const before = await app.exec('return location.href;');
  await app.exec('location.href = "https://example.com/"; return true;');
  await new Promise((r) => setTimeout(r, 800));
  await app.exec('window.open("https://example.com/", "_blank"); return true;');
  await new Promise((r) => setTimeout(r, 400));
  assert.equal(await app.exec('return location.href;'), before);
  assert.equal(await app.exec('return typeof window.__HOST__.core.invoke;'), 'function');
  const handles = await app.cmd('GET', '/window/handles');
  assert.equal(handles.length, 1);
});

test('the bridge answers only the host script of the top frame, not the handler reached directly', async () => {
  const r = await app.exec(`
    const call = { op: 'invoke', name: 'save_data', args: { content: 'intruder', profile: 'intruder' } };
    const attempt = (handler) => handler.postMessage(call).then(() => 'answered', (e) => String(e?.message ?? e));
    const frame = document.createElement('iframe');
    document.body.appendChild(frame);
    const fromFrame = await attempt(frame.contentWindow.webkit.messageHandlers.cashlark);
    frame.remove();
    const direct = await attempt(window.webkit.messageHandlers.cashlark);
    return { fromFrame, direct };`);
  assert.match(r.fromFrame, /not available/);
  assert.match(r.direct, /not available/);
  await assert.rejects(stat(path.join(dataDir(app.home), 'cashlark-intruder.csv')));
  assert.deepEqual(await app.invoke('load_data', { profile: 'intruder' }), { ok: true, value: '' });
});

test('local storage survives a restart', async () => {
  await app.exec('localStorage.setItem("e2e_probe", "kept"); return true;');
  await app.restart();
  assert.equal(await app.exec('return localStorage.getItem("e2e_probe");'), 'kept');
  const entries = await readdir(path.join(app.home, 'data'));
  assert.ok(entries.includes('app.cashlark.Cashlark'), `the web view keeps its data under XDG_DATA_HOME: ${entries}`);
});
