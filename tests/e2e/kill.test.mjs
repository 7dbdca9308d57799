// Crash safety of saving in the real program: saves of a 20,000-row ledger run in a loop while the
// host, or the web process, is killed with SIGKILL at a random moment. After every kill the ledger
// file holds exactly one complete version, never an older one than the last confirmed save, and
// the next start leaves no temporary file behind; half of the rounds save by patches of the rows. CI runs CASHLARK_KILLS (20 by default); `make
// soak` runs 200.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { App, makeHome, dataDir, sleep } from './harness.mjs';
import { contentHash } from '../../web/src/sync/hash.js';

const KILLS = Number(process.env.CASHLARK_KILLS) || 20;
const ROWS = 20000;

// Version k of the ledger; the page builds it from the same source.
const version = (k, rows) => {
  const lines = ['datum,typ,ucet,kategorie,popis,castka,interni,plan,protiucet,link'];
  for (let i = 0; i < rows; i++) {
    lines.push(`2026-01-${String(1 + (i % 28)).padStart(2, '0')},pohyb,Běžný,Jídlo,verze ${k} řádek ${i},-${(i % 997) + 1}.${String(k % 100).padStart(2, '0')},0,0,,`);
  }
  return lines.join('\n') + '\n';
};

const children = (pid) => {
  try { return execFileSync('pgrep', ['-P', String(pid)], { encoding: 'utf8' }).split(/\s+/).filter(Boolean); } catch { return []; }
};
const command = (pid) => { try { return execFileSync('ps', ['-o', 'comm=', '-p', pid], { encoding: 'utf8' }).trim(); } catch { return ''; } };

let app;
after(async () => { await app?.close(); });

test(`${KILLS} kills of the host or the web process during saves leave one whole version and no temporary file`, async (t) => {
  app = new App(await makeHome());
  const ledger = path.join(dataDir(app.home), 'cashlark-kill.csv');
  const counts = { host: 0, web: 0, versions: new Set(), leftovers: 0, patched: 0 };
  let confirmed = -1;
  const summary = () => `kills: ${counts.host} of the host, ${counts.web} of the web process; `
    + `${counts.versions.size} distinct versions found; ${counts.patched} confirmed versions sent as patches; `
    + `${counts.leftovers} kills left a temporary file`;
  let round = 0;
  try {
    await rounds();
  } catch (e) {
    e.message = `${e.message} (in round ${round}; ${summary()})`;
    throw e;
  }
  t.diagnostic(`${summary()}, each removed by the next start; 0 torn, empty, missing or older`);

  async function rounds() {
    for (round = 0; round <= KILLS; round++) {
      await app.start();
      // What the previous kill left: one complete version, no older than the last confirmed save.
      const names = await readdir(dataDir(app.home)).catch(() => []);
      assert.deepEqual(names.filter((n) => n.endsWith('.tmp')), [], `round ${round}: temporary files left`);
      if (round > 0) {
        const text = await readFile(ledger, 'utf8');
        const k = Number(/verze (\d+) /.exec(text)?.[1]);
        assert.ok(Number.isInteger(k), `round ${round}: the file holds no version (${text.length} characters)`);
        assert.ok(text === version(k, ROWS), `round ${round}: version ${k} is torn (${text.length} characters)`);
        assert.ok(k >= confirmed, `round ${round}: version ${k} is older than the confirmed ${confirmed}`);
        counts.versions.add(k);
      }
      if (round === KILLS) break;

      // Saves in a loop, each version numbered; the page records the last one the host confirmed.
      // Every other pair of rounds the versions after the first go as patches of all rows against
      // the text the host last wrote, each naming the fingerprint the one before was answered with.
      const patches = round % 4 >= 2;
      const start = round * 100000;
      await app.exec(`
        const version = eval(arguments[0]);
        const [start, rows, patches, firstHash] = [arguments[1], arguments[2], arguments[3], arguments[4]];
        const invoke = (name, args) => window.__HOST__.core.invoke(name, { ...args, profile: 'kill' });
        window.__saves = { confirmed: -1, error: null };
        (async () => {
          let base = firstHash;
          for (let k = start; ; k++) {
            const text = version(k, rows);
            if (!patches || k === start) await invoke('save_data', { content: text });
            else {
              const records = text.slice(text.indexOf('\\n') + 1);
              base = await invoke('patch_data', { base, expect: base, at: 0, remove: rows, records });
            }
            window.__saves.confirmed = k;
          }
        })().catch((e) => { window.__saves.error = String(e); });
        return true;`, version.toString(), start, ROWS, patches, contentHash(version(start, ROWS)));
      await sleep(100 + Math.random() * 900);
      const program = children(app.driver.pid).find((pid) => command(pid) === 'cashlark');
      assert.ok(program, 'the program runs');
      const saves = await app.exec('return window.__saves;');
      assert.equal(saves.error, null, `round ${round}: a save failed`);
      confirmed = Math.max(confirmed, saves.confirmed);
      if (patches && saves.confirmed > start) counts.patched += saves.confirmed - start;
      const killWeb = round % 2 === 1;
      const victims = killWeb ? children(program).filter((pid) => command(pid).startsWith('WebKitWebProces')) : [program];
      assert.ok(victims.length, `round ${round}: a process to kill`);
      for (const pid of victims) process.kill(Number(pid), 'SIGKILL');
      if (killWeb) counts.web++; else counts.host++;
      await sleep(100);
      await app.quit(); // ends whatever is left of the program and its driver
      const left = (await readdir(dataDir(app.home)).catch(() => [])).filter((n) => n.endsWith('.tmp'));
      if (left.length) counts.leftovers++;
    }
  }
});
