// The ledger file changing on disk while the program runs, as a synchronisation client or a
// spreadsheet changes it: the window picks the change up, merges it with its own, and loses no row.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile, rename, rm, symlink, writeFile } from 'node:fs/promises';
import { spawn } from 'node:child_process';
import path from 'node:path';
import { startApp, makeHome, dataDir, isoOffset, sleep, KEY, HEADER } from './harness.mjs';

const today = isoOffset(0);
const day = isoOffset(-2);
const line = (popis, amount) => `${day},pohyb,Běžný,,${popis},${amount},0,0,,`;
const anchor = (acct, amount) => `${today},kotva,${acct},,stav účtu,${amount},0,0,,`;
const doc = (...lines) => [HEADER, ...lines].join('\n') + '\n';

const START = doc(`${isoOffset(-3)},kotva,Běžný,,stav účtu,1000.00,0,0,,`, line('rent', '-500.00'));

let app;
let file;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': START,
    'Dropbox/Trovanek/cashlark-config.json': JSON.stringify({ accounts: [{ name: 'Běžný', type: 'cash' }] }),
  }));
  file = path.join(dataDir(app.home), 'cashlark.csv');
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

const rows = () => app.exec('return window.__cashlarkTest.rows().map(r => r.popis + " " + r.castka);');
const fileLines = async () => (await readFile(file, 'utf8')).trim().split('\n').slice(1);
// A synchronisation client writes a temporary file and renames it over the document.
async function outsideWrite(text) {
  const tmp = path.join(dataDir(app.home), '.sync-client.tmp');
  await writeFile(tmp, text);
  await rename(tmp, file);
}

test('a row another machine added appears in the window without a restart', async () => {
  await outsideWrite(doc(...(await fileLines()), line('from-laptop', '-20.00')));
  await app.waitFor(async () => (await rows()).includes('from-laptop -20'), { message: 'outside row shown', timeout: 5000 });
  await app.waitFlash('Soubor se změnil na disku — načteno znovu.');
});

test('a change in the window while the file changed: both kept in the file', async () => {
  await app.openBalance('Běžný');
  await app.typeKeys('777');
  // The other machine's row lands just before the window saves; the save finds the file changed.
  await outsideWrite(doc(...(await fileLines()), line('from-desktop', '-30.00')));
  await app.keys(KEY.ENTER);
  await app.waitFor(async () => {
    const lines = await fileLines();
    return lines.includes(line('from-desktop', '-30.00')) && lines.includes(anchor('Běžný', '777.00'));
  }, { message: 'file holds both changes', timeout: 8000 });
  const shown = await rows();
  assert.ok(shown.includes('from-desktop -30') && shown.includes('stav účtu 777'), shown.join(' | '));
  assert.ok((await fileLines()).includes(line('from-laptop', '-20.00')));
});

test('a row changed differently on both sides: the file keeps its version, the window\'s goes to a copy', async () => {
  // Both sides change today's balance of the same account: the window to 888, the file to 999.
  await app.openBalance('Běžný');
  await app.typeKeys('888');
  const lines = (await fileLines()).map((l) => (l === anchor('Běžný', '777.00') ? anchor('Běžný', '999.00') : l));
  await outsideWrite(doc(...lines));
  await app.keys(KEY.ENTER);
  const flash = await app.waitFlash(/verze z okna je v .*cashlark-conflict-.*\.csv\.txt/);
  const copyPath = /je v (\S+\.csv\.txt)/.exec(flash)[1];
  assert.equal(path.dirname(copyPath), path.join(dataDir(app.home), 'zálohy'));
  assert.ok((await readFile(copyPath, 'utf8')).includes(anchor('Běžný', '888.00')));
  await app.waitFor(async () => (await fileLines()).includes(anchor('Běžný', '999.00')), { message: 'file version kept' });
  assert.ok(!(await fileLines()).includes(anchor('Běžný', '888.00')));
  assert.ok((await rows()).includes('stav účtu 999'));
});

test('a conflicted copy left by a synchronisation client is offered and merged', async () => {
  const copy = path.join(dataDir(app.home), 'cashlark (Jana\'s conflicted copy 2026-12-14).csv');
  await writeFile(copy, doc(...(await fileLines()), line('only-in-copy', '-5.00')));
  await app.waitFor(async () => {
    try { return /conflicted copy/.test(await app.alertText()); } catch { return false; }
  }, { message: 'merge offered', timeout: 5000 });
  await app.acceptAlert();
  await app.waitFor(async () => (await fileLines()).includes(line('only-in-copy', '-5.00')), { message: 'copy merged' });
  const names = await readdir(dataDir(app.home));
  assert.ok(names.includes(path.basename(copy)), 'the copy itself is left in place');
});

test('a ledger deleted while the window is open is written again at the next change', async () => {
  const before = await fileLines();
  await rm(file);
  await app.waitFlash('Soubor s daty zmizel z disku — při příští změně se zapíše znovu z okna.');
  await app.openBalance('Běžný');
  await app.typeKeys('1234');
  await app.keys(KEY.ENTER);
  await app.waitFor(async () => {
    try { return (await fileLines()).includes(anchor('Běžný', '1234.00')); } catch { return false; }
  }, { message: 'file written again' });
  const after = await fileLines();
  for (const l of before.filter((x) => !x.startsWith(`${today},kotva,Běžný`))) assert.ok(after.includes(l), l);
});

// Another program that rewrites the ledger in place: truncates it, writes the first half (the cut
// falls inside a row's text, after its date and kind), pauses, then writes the rest. Resolves once the first half is on disk;
// `done` resolves when it has closed the file.
function slowInPlaceWriter(target, text, pauseMs) {
  const cut = text.lastIndexOf('\n', Math.floor(text.length / 2)) + 27;
  const script = `
    const fs = require('fs');
    const [target, text, cut, pause] = [process.argv[1], process.argv[2], +process.argv[3], +process.argv[4]];
    const fd = fs.openSync(target, 'w');
    fs.writeSync(fd, text.slice(0, cut));
    process.stdout.write('half\\n');
    setTimeout(() => { fs.writeSync(fd, text.slice(cut)); fs.closeSync(fd); }, pause);`;
  const child = spawn(process.execPath, ['-e', script, target, text, String(cut), String(pauseMs)], { stdio: ['ignore', 'pipe', 'inherit'] });
  const done = new Promise((resolve) => child.on('exit', resolve));
  const half = new Promise((resolve) => child.stdout.once('data', resolve));
  return { half, done };
}

// Runs once in `make test`; `CASHLARK_INPLACE_TRIALS=30` (make soak) repeats it.
const TRIALS = Number(process.env.CASHLARK_INPLACE_TRIALS || 1);

test('a balance typed while another program rewrites the ledger in place loses none of its rows', async () => {
  const many = Array.from({ length: 400 }, (_, i) => line(`bulk-${i}`, `-${i + 1}.00`));
  await outsideWrite(doc(...(await fileLines()), ...many));
  await app.waitFor(async () => (await rows()).includes('bulk-399 -400'), { message: 'bulk rows shown', timeout: 8000 });
  for (let trial = 0; trial < TRIALS; trial++) {
    const added = line(`slow-writer-${trial}`, '-7.00');
    const balance = `${1000 + trial}`;
    const before = await fileLines();
    await app.openBalance('Běžný');
    await app.typeKeys(balance);
    const writer = slowInPlaceWriter(file, doc(...before, added), 1500);
    await writer.half;
    const saved = Date.now();
    await app.keys(KEY.ENTER);
    await writer.done;
    assert.ok(Date.now() - saved > 500, 'the balance was saved while the writer paused');
    await app.waitFor(async () => (await fileLines()).includes(anchor('Běžný', `${balance}.00`)),
      { message: `balance ${balance} saved (trial ${trial})`, timeout: 20000 });
    const after = await fileLines();
    for (const l of before.filter((x) => !x.startsWith(`${today},kotva,Běžný`))) assert.ok(after.includes(l), `trial ${trial}: lost ${l}`);
    assert.ok(after.includes(added), `trial ${trial}: the writer's new row`);
    assert.ok(after.every((l) => l.split(',').length === 10), `trial ${trial}: a row cut short`);
    assert.equal(after.length, new Set(after).size, `trial ${trial}: a row doubled`);
  }
});

test('a conflict copy that is a link to a ledger outside the data folder is not offered', async () => {
  const outside = path.join(app.home, 'someone-elses.csv');
  await writeFile(outside, doc(line('foreign-row', '-9.00')));
  await symlink(outside, path.join(dataDir(app.home), 'cashlark (linked conflicted copy).csv'));
  // A regular copy written after it is offered, so the report of the link has surely been handled.
  const copy = path.join(dataDir(app.home), 'cashlark (later conflicted copy).csv');
  await writeFile(copy, doc(...(await fileLines()), line('regular-copy-row', '-3.00')));
  await app.waitFor(async () => {
    try { return /later conflicted copy/.test(await app.alertText()); } catch { return false; }
  }, { message: 'regular copy offered', timeout: 8000 });
  const offered = await app.alertText();
  assert.ok(!/linked/.test(offered), offered);
  await app.acceptAlert();
  await app.waitFor(async () => (await fileLines()).includes(line('regular-copy-row', '-3.00')), { message: 'copy merged' });
  await sleep(1000);
  await assert.rejects(app.alertText(), 'no second box for the link');
  assert.ok(!(await fileLines()).includes(line('foreign-row', '-9.00')));
});
