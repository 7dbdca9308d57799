// Profiles and the About dialog in the real program: links through the host's opener, the
// language and currency switches, two budgets side by side in their own files, rename and removal,
// and what survives a restart.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir, writeFile, mkdir } from 'node:fs/promises';
import path from 'node:path';
import {
  startApp, makeHome, writeFiles, dataDir, readData, isoOffset, KEY, HEADER, RECORDER, recorderFiles, SHOTS,
} from './harness.mjs';

const pkg = JSON.parse(await readFile(new URL('../../package.json', import.meta.url), 'utf8'));
const today = isoOffset(0);
const MAIN_LEDGER = `${HEADER}\n${isoOffset(-2)},kotva,Běžný,,stav účtu,1000.00,0,0,,\n`;
const MAIN_CONFIG = JSON.stringify({ accounts: [{ name: 'Běžný', type: 'cash' }] });

let app;
before(async () => {
  const home = await makeHome({
    'Dropbox/Trovanek/cashlark.csv': MAIN_LEDGER,
    'Dropbox/Trovanek/cashlark-config.json': MAIN_CONFIG,
  });
  await writeFiles(home, recorderFiles(home));
  app = await startApp(home);
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

const inData = (name) => readData(app.home, name);
const json = async (name) => JSON.parse(await inData(name));
const local = (key) => app.exec('return localStorage.getItem(arguments[0]);', key);
const tileValue = (acct) => app.text(`#side .acct[data-acct="${acct}"] .vl`);
const dialogOpen = () => app.exec('return document.getElementById("modalRoot").children.length > 0;');
const about = () => app.exec('return !!document.querySelector("#modalRoot .modal.about");');

// The window, and the open dialog alone at full size, for a look at the details.
async function shots(name) {
  await app.screenshot(name);
  const id = await app.$('#modalRoot .modal');
  await mkdir(SHOTS, { recursive: true });
  await writeFile(path.join(SHOTS, `${name}-dialog.png`), Buffer.from(await app.cmd('GET', `/element/${id}/screenshot`), 'base64'));
}

async function openAbout() {
  if (await dialogOpen()) await app.keys(KEY.ESCAPE);
  await app.click('#btnAbout');
  await app.waitFor(about, { message: 'About dialog' });
}

// Opens the About dialog, clicks a profile's name and waits until that profile's figures show.
async function switchTo(id, tile) {
  await openAbout();
  await app.click(`.prof-name[data-switch="${id}"]`);
  await app.waitFor(async () => (await tileValue(tile)) !== null, { message: `profile ${id}` });
  assert.equal(await dialogOpen(), false);
}

test('the About dialog: wordmark, version, author and four links that reach the desktop', async () => {
  await openAbout();
  assert.equal(await app.text('.about-wordmark'), 'CASHLARK');
  assert.equal(await app.text('.about-ver'), 'v0.9');
  assert.equal(await app.text('.about-by'), `Vytvořil ${pkg.author.name}`);
  assert.equal(await app.text('.kofi-btn'), '☕\u00a0 Ko-fi');
  assert.deepEqual(await app.exec('return [...document.querySelectorAll(".about-links a")].map(a => a.textContent);'), ['Web', 'GitHub']);
  assert.deepEqual(await app.exec('return [...document.querySelectorAll(".prof-item")].map(p => p.className + ":" + p.textContent);'),
    ['prof-item active:Hlavní aktivní✎']);
  await shots('about-cs');

  for (const css of ['.about-by a', '.kofi-btn', '.about-links a:first-child', '.about-links a:last-child']) await app.click(css);
  const want = [pkg.author.url, pkg.funding.url, pkg.homepage, pkg.repository.url];
  const opened = await app.waitFor(async () => {
    const t = await readFile(path.join(app.home, RECORDER), 'utf8').catch(() => '');
    const lines = t.split('\n').filter(Boolean);
    return lines.length === want.length ? lines : null;
  }, { message: 'the desktop to receive the four addresses' });
  assert.deepEqual(opened.sort(), [...want].sort());
  assert.equal(await app.exec('return location.protocol;'), 'cashlark:', 'the page stayed where it was');
  assert.equal(await about(), true, 'the dialog stays open');
});

test('language and currency change the whole page at once and are saved', async () => {
  await app.click('.lang-seg [data-lang="en"]');
  await app.waitFor(async () => (await app.text('.about-set-lbl')) === 'Profile', { message: 'dialog in English' });
  assert.equal(await app.text('#btnAdd'), '+ Item');
  assert.equal(await app.text('#btnUndo'), '↶ Undo');
  assert.equal(await app.exec('return document.documentElement.lang;'), 'en');
  assert.equal(await app.text('.about-by'), `Created by ${pkg.author.name}`);
  assert.equal(await app.text('.lang-seg .on'), 'EN');
  assert.equal(await tileValue('Běžný'), '1,000 Kč');
  assert.equal(await app.text('#main .dow'), 'Mon', 'the page behind the dialog was rendered again');

  await app.click('.cur-seg [data-cur="USD"]');
  await app.waitFor(async () => (await tileValue('Běžný')) === '$ 1,000', { message: 'amounts in dollars' });
  assert.equal(await app.text('.cur-seg .on'), '$');
  assert.equal(await about(), true, 'the dialog stays open after a currency change');
  await shots('about-en');

  await app.waitFor(async () => {
    const c = await json('cashlark-config.json').catch(() => ({}));
    return c.lang === 'en' && c.currency === 'USD';
  }, { message: 'configuration saved' });
  assert.deepEqual((await json('cashlark-config.json')).accounts, [{ name: 'Běžný', type: 'cash' }]);
});

test('a new profile by Enter: one entry, its own documents, backups and local-storage keys', async () => {
  await openAbout();
  await app.click('#profAdd');
  await app.waitFor(() => app.exec('return document.activeElement && document.activeElement.id === "pmInput";'), { message: 'name field focused' });
  assert.equal(await app.exec('return document.getElementById("pmInput").placeholder;'), 'e.g. Business');
  await shots('profile-name');
  await app.typeKeys('Firma');
  await app.keys(KEY.ENTER);
  // The new profile starts with the default configuration: Czech, crowns, the default accounts.
  await app.waitFlash('Profil „Firma" vytvořen.');
  assert.equal(await dialogOpen(), false);
  assert.equal(await app.text('#btnAdd'), '+ Položka');
  assert.deepEqual(await json('cashlark-profiles.json'), {
    active: 'firma', profiles: [{ id: 'default', name: 'Hlavní' }, { id: 'firma', name: 'Firma' }],
  });
  assert.equal(await tileValue('Běžný'), null);
  await app.waitSidebar();

  // An item of the new profile: today's balance of one of its accounts.
  await app.openBalance('Hotovost');
  await app.typeKeys('777');
  await app.keys(KEY.ENTER);
  const row = `${today},kotva,Hotovost,,stav účtu,777.00,0,0,,`;
  await app.waitFor(async () => (await inData('cashlark-firma.csv').catch(() => '')).includes(row), { message: 'firma ledger saved' });
  assert.equal(await inData('cashlark.csv'), MAIN_LEDGER, 'the main ledger is untouched');
  assert.equal(await local('cashlark_csv_firma'), await inData('cashlark-firma.csv'));
  // The main profile's mirror holds nothing of the new profile (at most the main ledger, taken in
  // when the main profile was loaded).
  assert.equal(await local('cashlark_csv') ?? MAIN_LEDGER, MAIN_LEDGER, 'the main mirror has only the main ledger');
  const stamp = today.replace(/-/g, '');
  await app.waitFor(async () => (await local('cashlark_last_backup_firma')) === today, { message: 'firma daily backup' });
  const backups = await readdir(path.join(dataDir(app.home), 'zálohy'));
  const csvBackups = backups.filter((b) => b.endsWith('.csv'));
  assert.equal(csvBackups.length, 1, backups.join());
  assert.match(csvBackups[0], new RegExp(`^cashlark-firma-${stamp}-\\d{6}\\.csv$`));

  // Its own configuration: a currency of its own.
  await openAbout();
  await app.click('.cur-seg [data-cur="EUR"]');
  await app.waitFor(async () => (await json('cashlark-config-firma.json').catch(() => ({}))).currency === 'EUR', { message: 'firma configuration' });
  assert.equal((await json('cashlark-config.json')).currency, 'USD');
  assert.equal(JSON.parse(await local('cashlark_config_firma')).currency, 'EUR');
  await app.keys(KEY.ESCAPE);
});

test('switching back and forth shows each profile\'s own figures and language', async () => {
  await switchTo('default', 'Běžný');
  assert.equal(await tileValue('Běžný'), '$ 1,000');
  assert.equal(await tileValue('Hotovost'), null);
  assert.equal(await app.text('#btnAdd'), '+ Item');
  assert.equal((await json('cashlark-profiles.json')).active, 'default');

  await switchTo('firma', 'Hotovost');
  assert.equal(await tileValue('Hotovost'), '777 €');
  assert.equal(await app.text('#btnAdd'), '+ Položka');
  // The switch is said, and the sidebar's foot names the profile in use.
  // Read from the message's element, which keeps its text after the 1.8 s it shows: a slow round
  // trip of the driver must not miss it.
  await app.waitFor(async () => (await app.exec('return document.getElementById("flash")?.textContent')) === 'Přepnuto na profil „Firma".',
    { message: 'the switch said' });
  assert.equal(await app.exec('return document.querySelector("#side .side-foot").textContent'), 'Cashlark v0.9 · Firma');
  // A click on the active profile closes the dialog and changes nothing.
  await openAbout();
  await app.click('.prof-name[data-switch="firma"]');
  assert.equal(await dialogOpen(), false);
  assert.equal(await tileValue('Hotovost'), '777 €');
});

test('rename keeps the identifier; removal keeps the files and hands over to the main profile', async () => {
  await openAbout();
  await app.click('.prof-mini[data-rename="firma"]');
  await app.waitFor(() => app.exec('return document.getElementById("pmInput")?.value === "Firma";'), { message: 'rename dialog' });
  await app.typeKeys('Dílna');
  await app.click('#pmOk');
  await app.waitFor(about, { message: 'About dialog again' });
  assert.equal(await app.text('.prof-item.active .prof-name'), 'Dílna aktivní');
  await shots('about-profiles');
  assert.deepEqual((await json('cashlark-profiles.json')).profiles[1], { id: 'firma', name: 'Dílna' });

  // The main profile has no remove button.
  assert.equal(await app.exec('return document.querySelectorAll(".prof-mini[data-del]").length;'), 1);
  const firmaFile = await inData('cashlark-firma.csv');
  await app.click('.prof-mini[data-del="firma"]');
  assert.match(await app.alertText(), /^Odebrat profil „Dílna" ze seznamu\? Datové soubory zůstanou na disku/);
  await app.acceptAlert();
  await app.waitFor(async () => (await about()) && (await app.exec('return document.querySelectorAll(".prof-item").length;')) === 1,
    { message: 'About dialog without the removed profile' });
  assert.equal(await tileValue('Běžný'), '$ 1,000');
  assert.deepEqual(await json('cashlark-profiles.json'), { active: 'default', profiles: [{ id: 'default', name: 'Hlavní' }] });
  assert.equal(await inData('cashlark-firma.csv'), firmaFile);
  assert.equal((await json('cashlark-config-firma.json')).currency, 'EUR');
  assert.notEqual(await local('cashlark_csv_firma'), null);
  await app.keys(KEY.ESCAPE);
});

test('a profile name too long for its file names is refused with a message', async () => {
  const before = await inData('cashlark-profiles.json');
  await openAbout();
  await app.click('#profAdd');
  await app.waitFor(() => app.exec('return document.activeElement && document.activeElement.id === "pmInput";'), { message: 'name field focused' });
  await app.typeKeys('Firma '.repeat(50));
  await app.keys(KEY.ENTER);
  await app.waitFlash('The profile name is too long (at most 100 characters).');
  await app.screenshot('profile-name-too-long');
  assert.equal(await inData('cashlark-profiles.json'), before);
  assert.ok(!(await readdir(dataDir(app.home))).some((n) => n.startsWith('cashlark-firma-firma')));
  assert.equal(await tileValue('Běžný'), '$ 1,000');
});

test('language and currency survive a restart', async () => {
  await app.restart();
  await app.waitSidebar();
  assert.equal(await tileValue('Běžný'), '$ 1,000');
  assert.equal(await app.text('#btnAdd'), '+ Item');
  assert.equal(await app.exec('return document.documentElement.lang;'), 'en');
});
