// The first screen kept between starts: a start on the same documents on the same day shows the
// picture the last start took of its first screen from the window's first frame, until the page
// has drawn its own; a save or an outside change of a document means the next start draws its
// own from nothing. The host notes each step under automation (on standard error, which the
// driver passes on).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, stat, appendFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { startApp, makeHome, dataDir, isoOffset, KEY, HEADER, sleep } from './harness.mjs';

const LEDGER = [
  HEADER,
  `${isoOffset(-3)},kotva,Běžný,,stav účtu,1000.00,0,0,,`,
  `${isoOffset(-1)},pohyb,Běžný,Jídlo,oběd,-120.00,0,0,,`,
  `${isoOffset(2)},pohyb,Běžný,Bydlení,nájem,-500.00,0,0,,`,
].join('\n') + '\n';
const CONFIG = JSON.stringify({ accounts: [{ name: 'Běžný', type: 'cash' }] });

let app;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': LEDGER,
    'Dropbox/Trovanek/cashlark-config.json': CONFIG,
  }));
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

const cache = () => path.join(app.home, 'cache', 'app.cashlark.Cashlark');
const picture = () => path.join(cache(), 'cashlark-first-screen.png');
const stampFile = () => path.join(cache(), 'cashlark-first-screen.stamp');
const exists = (file) => stat(file).then(() => true, () => false);
// The host's steps of this start: name → time (ms since the epoch).
const steps = () => new Map([...app.driverLog.matchAll(/^cashlark-startup (\S+) ([\d.]+)/gm)].map((m) => [m[1], Number(m[2])]));
const pictureKept = () => app.waitFor(async () => (await exists(stampFile())) && (await exists(picture())),
  { message: 'the first screen kept', timeout: 15000 });
const balance = async () => (await app.text('#side .acct[data-acct="Běžný"] .vl')).replace(/\u00a0/g, ' ');
const pageShown = () => app.waitFor(() => steps().has('page-first-frame'), { message: "the page's first frame noted", timeout: 15000 });

test('a start on unchanged documents shows the last first screen until the page has drawn its own', async () => {
  await pageShown();
  assert.equal(steps().has('first-screen-shown'), false, 'nothing was kept before the first start');
  await pictureKept();
  // A picture of the web view as it is on the screen.
  const png = await readFile(picture());
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  const size = await app.exec('return [window.innerWidth * devicePixelRatio, window.innerHeight * devicePixelRatio];');
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], size);

  await app.restart();
  await app.waitSidebar();
  await app.waitFor(() => steps().has('first-screen-dropped'), { message: 'the kept screen dropped', timeout: 15000 });
  const s = steps();
  assert.ok(s.has('first-screen-shown'), `noted: ${[...s.keys()]}`);
  // Shown with the window's first frame, before the page had even been asked for.
  assert.ok(s.get('first-screen-shown') <= s.get('window-drawn') + 1, 'shown in the first frame');
  assert.ok(s.get('first-screen-shown') < s.get('load-committed'));
  // Taken away only once the page's own first frame was on the screen.
  assert.ok(s.has('page-first-frame'));
  assert.ok(s.get('first-screen-dropped') >= s.get('page-first-frame'), 'dropped after the page drew its own');
  assert.equal(await balance(), '880 Kč', 'the page itself is there');
});

test('a save forgets the kept screen at once: the next start draws its own', async () => {
  await pictureKept();
  await app.openBalance('Běžný');
  await app.typeKeys('900');
  await app.keys(KEY.ENTER);
  await app.waitFor(async () => (await readFile(path.join(dataDir(app.home), 'cashlark.csv'), 'utf8')) !== LEDGER,
    { message: 'the change saved' });
  assert.equal(await exists(stampFile()), false, 'forgotten by the time the save is written');

  await app.restart();
  await app.waitSidebar();
  await pageShown();
  assert.equal(steps().has('first-screen-shown'), false);
  assert.equal(await balance(), '900 Kč');
  // This start's first screen is kept for the next.
  await pictureKept();
});

test('a document changed from outside since the last start means no kept screen', async () => {
  await pictureKept();
  await app.quit();
  // A synchronised edit while the program was closed: a row added to the ledger.
  await appendFile(path.join(dataDir(app.home), 'cashlark.csv'), `${isoOffset(-1)},pohyb,Běžný,Jídlo,večeře,-100.00,0,0,,\n`);
  await app.start();
  await app.waitSidebar();
  await pageShown();
  assert.equal(steps().has('first-screen-shown'), false);
  assert.equal(await app.exec('return window.__cashlarkTest.rows().length'), 5, 'the row added outside is read');
});

// A message belongs to the start that shows it: a screen with one on it is never the next start's
// first screen.
test('a start whose screen shows a message keeps no picture of it', async () => {
  await pictureKept();
  const before = await readFile(stampFile(), 'utf8');
  await app.quit();
  // The file emptied outside: the start restores the rows from its local copy and says so.
  await writeFile(path.join(dataDir(app.home), 'cashlark.csv'), '');
  await app.start();
  await app.waitSidebar();
  await app.waitFlash('Obnoveno z lokální zálohy (soubor byl prázdný).');
  await pageShown();
  // The picture would have been taken half a second after the page's first frame.
  await sleep(1500);
  const after = await readFile(stampFile(), 'utf8').catch(() => null);
  assert.ok(after === null || after === before, 'no picture kept under this start\'s stamp');
});
