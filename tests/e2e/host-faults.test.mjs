// The host against hostile files and calls in the real program: pipes, devices and huge files,
// a ledger that cannot be read, leftovers of an interrupted write, arguments the bridge cannot
// carry, lone surrogates, a Czech desktop, and a web process that dies.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdir, readFile, stat, truncate, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { startApp, makeHome, dataDir, KEY } from './harness.mjs';

// A Czech desktop: GTK sets the locale from the environment, and the C library's messages follow.
process.env.LANG = 'C.UTF-8';
process.env.LANGUAGE = 'cs';

const HUGE = 1_100_000_000; // sparse: costs no disk
const LEFTOVER = '.cashlark.csv.1700000000000000000.tmp';
const BACKUP_LEFTOVER = '.cashlark-20250101-120000.csv.1700000000000000001.tmp';

let app;
let ledger;
before(async () => {
  const home = await makeHome({
    [`Dropbox/Trovanek/${LEFTOVER}`]: 'datum,typ\n2025-01-0',
    [`Dropbox/Trovanek/zálohy/${BACKUP_LEFTOVER}`]: 'partial',
    'Dropbox/Trovanek/zálohy/cashlark-20250101-120000.csv': 'a real backup\n',
    'Dropbox/Trovanek/cashlark.csv': '',
    'huge.csv': '',
  });
  ledger = path.join(dataDir(home), 'cashlark.csv');
  await truncate(ledger, HUGE);
  await truncate(path.join(home, 'huge.csv'), HUGE);
  execFileSync('mkfifo', [path.join(home, 'pipe.csv')]);
  app = await startApp(home);
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

// Resolves to what the call answered, or 'unanswered' when it did not answer within 3 s.
const settle = (script, ...args) => app.exec(`
  const call = (async () => { ${script} })();
  const answered = call.then(v => ({ ok: true, value: v }), e => ({ ok: false, error: e, type: typeof e }));
  return Promise.race([answered, new Promise(r => setTimeout(() => r('unanswered'), 3000))]);`, ...args);

test('the start removes the temporary files an interrupted write left, and nothing else', async () => {
  const data = await readdir(dataDir(app.home));
  assert.ok(!data.includes(LEFTOVER), data.join());
  const backups = await readdir(path.join(dataDir(app.home), 'zálohy'));
  assert.deepEqual(backups, ['cashlark-20250101-120000.csv']);
});

test('a ledger too large to read is answered empty and never replaced; the failed save is flashed', async () => {
  assert.deepEqual(await app.invoke('load_data', {}), { ok: true, value: '' });
  const tooLarge = `file too large: ${HUGE} bytes (the limit is 33554432 bytes)`;
  assert.deepEqual(await app.invoke('save_data', { content: 'datum\n' }), { ok: false, error: tooLarge, type: 'string' });
  // A change in the page: its save is refused and said so.
  await app.openBalance('Hotovost');
  await app.typeKeys('100');
  await app.keys(KEY.ENTER);
  await app.waitFlash(`Uložení selhalo: ${tooLarge}`);
  assert.equal((await stat(ledger)).size, HUGE);
});

test('pipes, devices and huge files are refused at once with a clear text', async () => {
  const pipe = path.join(app.home, 'pipe.csv');
  const cases = [
    ['read_file_at', { path: pipe }, 'not a regular file'],
    ['read_file_at', { path: '/dev/zero' }, 'not a regular file'],
    ['read_file_at', { path: path.join(app.home, 'huge.csv') }, `file too large: ${HUGE} bytes (the limit is 536870912 bytes)`],
    ['write_file_at', { path: pipe, content: 'x' }, 'not a regular file'],
  ];
  for (const [name, args, error] of cases) {
    const r = await settle('return window.__HOST__.core.invoke(arguments[0], arguments[1]);', name, args);
    assert.deepEqual(r, { ok: false, error, type: 'string' }, `${name} ${args.path}`);
  }
  assert.ok((await stat(pipe)).isFIFO());
});

test('system error texts stay English on a Czech desktop', async () => {
  // The Czech catalogue is really in force for this environment.
  let czech = '';
  try { execFileSync('ls', [path.join(app.home, 'none')], { env: process.env, stdio: 'pipe' }); } catch (e) { czech = String(e.stderr); }
  assert.doesNotMatch(czech, /No such file/);
  assert.deepEqual(await app.invoke('read_file_at', { path: path.join(app.home, 'none.csv') }),
    { ok: false, error: 'No such file or directory (os error 2)', type: 'string' });
});

test('arguments that are not an object are refused with the command named', async () => {
  for (const [name, args] of [['load_data', 'work'], ['save_data', 5], ['load_profiles', ['x']], ['load_data', null]]) {
    const r = await app.invoke(name, args);
    assert.equal(r.ok, false, name);
    assert.match(r.error, new RegExp(`command \`${name}\` takes its arguments as an object`), `${name} ${JSON.stringify(args)}`);
  }
});

test('arguments the bridge cannot carry are refused at once, naming the argument', async () => {
  const cases = {
    'a function': ['{ content: () => 1 }', /arguments\.content .*function/],
    'a symbol': ['{ content: Symbol("s") }', /arguments\.content .*symbol/],
    'a throwing getter': ['{ get content() { throw new Error("no"); } }', /arguments\.content .*reading it failed/],
    'a proxy whose traps throw': ['new Proxy({}, { ownKeys() { throw new Error("no"); } })', /arguments .*cannot be listed/],
    'a member of a proxy that throws': ['{ content: new Proxy({}, { get() { throw 1; } , ownKeys: () => ["a"], getOwnPropertyDescriptor: () => ({ value: 1, enumerable: true, configurable: true }) }) }', /arguments\.content\.a .*reading it failed/],
    'deep nesting': ['(() => { let v = "x"; for (let i = 0; i < 100000; i++) v = [v]; return { content: v }; })()', /arguments\.content\[0\].*nested too deeply/],
    'a cycle': ['(() => { const o = {}; o.self = o; return { content: "x", more: o }; })()', /arguments\.more\.self.*nested too deeply/],
    'a big integer': ['{ content: 10n }', /arguments\.content .*bigint/],
  };
  for (const [what, [args, pattern]] of Object.entries(cases)) {
    const r = await settle(`return window.__HOST__.core.invoke('save_data', ${args});`);
    assert.notEqual(r, 'unanswered', what);
    assert.equal(r.ok, false, what);
    assert.equal(r.type, 'string', what);
    assert.match(r.error, /^command `save_data`: /, what);
    assert.match(r.error, pattern, what);
  }
  // A proxy over plain data is data: it is sent as such.
  const r = await settle(`return window.__HOST__.core.invoke('save_data', new Proxy({ content: 'via proxy', profile: 'proxy' }, {}));`);
  assert.deepEqual(r, { ok: true, value: null });
  assert.equal(await readFile(path.join(dataDir(app.home), 'cashlark-proxy.csv'), 'utf8'), 'via proxy');
});

test('a lone surrogate in a saved text is written as U+FFFD, and later saves go on working', async () => {
  const r = await app.exec(`
    const save = (content) => window.__HOST__.core.invoke('save_data', { content, profile: 'pasted' })
      .then(() => 'saved', (e) => 'refused: ' + e);
    return Promise.all([save('a\\ud800b,\\udc00'), save('ok \\ud83d\\ude00')]);`);
  assert.deepEqual(r, ['saved', 'saved']);
  const file = path.join(dataDir(app.home), 'cashlark-pasted.csv');
  assert.equal(await readFile(file, 'utf8'), 'ok \u{1F600}');
  await app.invoke('save_data', { content: 'x\ud800', profile: 'pasted' });
  assert.equal(await readFile(file, 'utf8'), 'x\uFFFD');
});

// Process ids of the program's web processes (the driver starts the program, the program its
// web and network processes).
function webProcesses(driverPid) {
  const children = (pid) => {
    try { return execFileSync('pgrep', ['-P', String(pid)], { encoding: 'utf8' }).split(/\s+/).filter(Boolean); } catch { return []; }
  };
  const name = (pid) => { try { return execFileSync('ps', ['-o', 'comm=', '-p', pid], { encoding: 'utf8' }).trim(); } catch { return ''; } };
  return children(driverPid).flatMap(children).filter((pid) => name(pid).startsWith('WebKitWebProces'));
}

// The automation session belongs to the dead page, so the reload is seen from outside: the host
// lives on and starts a new web process for the page (a blank window would start none).
test('when the web process dies the page is loaded again in a new web process', async () => {
  const pids = webProcesses(app.driver.pid);
  assert.ok(pids.length >= 1, 'a web process runs');
  for (const pid of pids) process.kill(Number(pid), 'SIGKILL');
  const fresh = await app.waitFor(() => {
    const now = webProcesses(app.driver.pid).filter((pid) => !pids.includes(pid));
    return now.length ? now : null;
  }, { timeout: 20000, message: 'a new web process' });
  assert.ok(fresh.length >= 1);
  assert.equal(app.driver.exitCode, null);
});
