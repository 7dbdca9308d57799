// Start-up of the real program on real documents: what the page reads from the ledger and
// configuration files and from its local recovery mirror, which flash it shows, and which copies of
// unreadable documents end up in the backup folder before anything could overwrite them.
//
// One app and one home serve every case: each case lays out its documents and local-storage
// entries, restarts the program and looks at what the fresh page made of them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, readdir, rm } from 'node:fs/promises';
import path from 'node:path';
import { startApp, makeHome, writeFiles, dataDir, HEADER } from './harness.mjs';

const row = (datum, typ, ucet, kategorie, popis, castka, interni = 0, plan = 0, protiucet = '', link = '') =>
  ({ datum, typ, ucet, kategorie, popis, castka, interni, plan, protiucet, link });

const crlf = (lines) => lines.map((l) => `${l}\r\n`).join('');
const lf = (lines) => lines.map((l) => `${l}\n`).join('');

const CRLF_LEDGER = crlf([
  HEADER,
  '2026-01-01,kotva,Účet,,Počáteční stav,12000.00,0,0,,',
  '2026-01-05,pohyb,Účet,Bydlení,"Nájem, leden",-1250.50,0,0,,',
  '2026-01-20,pohyb,Účet,Mzda,Výplata,30000.00,0,1,,L1a2b3c',
]);
const CRLF_ROWS = [
  row('2026-01-01', 'kotva', 'Účet', '', 'Počáteční stav', 12000),
  row('2026-01-05', 'pohyb', 'Účet', 'Bydlení', 'Nájem, leden', -1250.5),
  row('2026-01-20', 'pohyb', 'Účet', 'Mzda', 'Výplata', 30000, 0, 1, '', 'L1a2b3c'),
];

const MIRROR = lf([HEADER, '2026-02-03,pohyb,Hotovost,Jídlo,Oběd,-180.00,0,0,,', '2026-02-04,kotva,Hotovost,,,950.00,0,0,,']);
const MIRROR_ROWS = [
  row('2026-02-03', 'pohyb', 'Hotovost', 'Jídlo', 'Oběd', -180),
  row('2026-02-04', 'kotva', 'Hotovost', '', '', 950),
];
const FILE_ONE = lf([HEADER, '2026-02-01,pohyb,Účet,,Ze souboru,-10.00,0,0,,']);
const FILE_ONE_ROWS = [row('2026-02-01', 'pohyb', 'Účet', '', 'Ze souboru', -10)];

const BAD_DATES = lf([
  HEADER,
  '2026-03-01,pohyb,Účet,,Dobrý,-1.00,0,0,,',
  '32/01/2026,pohyb,Účet,,Lomítka,-2.00,0,0,,',
  ',pohyb,Účet,,Bez data,-3.00,0,0,,',
  '5. 3. 2026,pohyb,Účet,,Český zápis,-4.00,0,0,,',
  'včera,pohyb,Účet,,Slovem,-5.00,0,0,,',
]);
const SEMICOLON = crlf([
  'datum;typ;ucet;kategorie;popis;castka;interni;plan;protiucet;link',
  '05.01.2026;pohyb;Účet;Bydlení;Nájem;-1250,50;0;0;;',
  '06.01.2026;pohyb;Účet;Jídlo;Nákup;-312,00;0;0;;',
]);
const BOM_HEADER = `\uFEFF${lf([HEADER, '2026-01-05,pohyb,Účet,,Nájem,-1250.00,0,0,,'])}`;
// "Příjem" and "Výdaj" in a single-byte Central European code page: not UTF-8.
const LATIN2 = Buffer.concat([Buffer.from(`${HEADER}\n2026-01-05,pohyb,`), Buffer.from([0x50, 0xf8, 0xed, 0x6a, 0x65, 0x6d]),
  Buffer.from(',,V'), Buffer.from([0xfd]), Buffer.from('daj,-1.00,0,0,,\n')]);
const BROKEN_CONFIG = '{"lang": "en", "accounts": [{"name": "Účet"';
const PROFILES_FIRMA = JSON.stringify({ active: 'firma', profiles: [{ id: 'default', name: 'Hlavní' }, { id: 'firma', name: 'Firma' }] });

const skipped = (n) => `Přeskočeno ${n} řádků s nečitelným datem.`;
const keptData = (p) => `Původní soubor je uložen jako ${p}.`;
const keptConfig = (p) => `Nečitelné nastavení je uloženo jako ${p}.`;
const RESTORED_EMPTY = 'Obnoveno z lokální zálohy (soubor byl prázdný).';
const RESTORED_UNSAVED = 'Obnoveno z lokální zálohy (poslední změny nebyly uloženy do souboru).';

// Kept copies are named by their content, so the same file is kept once.
const STAMP = String.raw`[0-9a-f]{16}`;
const KEPT_MAIN = new RegExp(`^cashlark-kept-${STAMP}\\.csv\\.txt$`);
const KEPT_FIRMA = new RegExp(`^cashlark-firma-kept-${STAMP}\\.csv\\.txt$`);
const KEPT_CONFIG = new RegExp(`^cashlark-config-kept-${STAMP}\\.json\\.txt$`);
const HOST_COPY_CSV = /^cashlark-unreadable-[0-9a-f]{16}-cashlark\.csv\.txt$/;
const HOST_COPY_CONFIG = /^cashlark-unreadable-[0-9a-f]{16}-cashlark-config\.json\.txt$/;

// files: documents in the data folder; local: local-storage entries before the start;
// rows: what the page must have loaded; flash(kept): the final flash text given the kept copies'
// paths by pattern index, or null for no flash at all; kept: [pattern, the bytes it must hold].
const CASES = [
  {
    name: 'a CRLF ledger loads every row, quoted commas and the last field intact',
    files: { 'cashlark.csv': CRLF_LEDGER },
    rows: CRLF_ROWS, flash: null, kept: [],
  },
  {
    name: 'unreadable dates: the readable rows load, the count is flashed and the text kept',
    files: { 'cashlark.csv': BAD_DATES },
    rows: [row('2026-03-01', 'pohyb', 'Účet', '', 'Dobrý', -1), row('2026-03-05', 'pohyb', 'Účet', '', 'Český zápis', -4)],
    flash: ([k]) => `${skipped(3)} ${keptData(k)}`,
    kept: [[KEPT_MAIN, BAD_DATES]],
  },
  {
    name: 'a semicolon file from a spreadsheet yields no rows; its bytes are kept',
    files: { 'cashlark.csv': SEMICOLON },
    rows: [], flash: ([k]) => `${skipped(2)} ${keptData(k)}`,
    kept: [[KEPT_MAIN, SEMICOLON]],
  },
  {
    name: 'a header with a byte-order mark yields no rows; its bytes are kept',
    files: { 'cashlark.csv': BOM_HEADER },
    rows: [], flash: ([k]) => `${skipped(1)} ${keptData(k)}`,
    kept: [[KEPT_MAIN, BOM_HEADER]],
  },
  {
    name: 'a semicolon file in another profile is kept under that profile\'s name',
    files: { 'cashlark-profiles.json': PROFILES_FIRMA, 'cashlark-firma.csv': SEMICOLON },
    rows: [], flash: ([k]) => `${skipped(2)} ${keptData(k)}`,
    kept: [[KEPT_FIRMA, SEMICOLON]],
  },
  {
    name: 'a ledger that is not UTF-8: the host keeps its bytes, the page starts empty and quiet',
    files: { 'cashlark.csv': LATIN2 },
    rows: [], flash: null,
    kept: [[HOST_COPY_CSV, LATIN2]],
  },
  {
    name: 'an empty ledger file with rows in the mirror restores the mirror',
    files: { 'cashlark.csv': '' }, local: { cashlark_csv: MIRROR },
    rows: MIRROR_ROWS, flash: () => RESTORED_EMPTY, kept: [],
  },
  {
    name: 'a missing ledger file with rows in the mirror restores the mirror',
    files: {}, local: { cashlark_csv: MIRROR },
    rows: MIRROR_ROWS, flash: () => RESTORED_EMPTY, kept: [],
  },
  {
    name: 'a ledger the user emptied stays empty: header-only file and mirror, no flash',
    files: { 'cashlark.csv': lf([HEADER]) }, local: { cashlark_csv: lf([HEADER]) },
    rows: [], flash: null, kept: [],
  },
  {
    name: 'a file with rows wins over a different mirror when no save was pending',
    files: { 'cashlark.csv': FILE_ONE }, local: { cashlark_csv: MIRROR },
    rows: FILE_ONE_ROWS, flash: null, kept: [],
  },
  {
    name: 'a mirror marked as holding unsaved changes wins over the file, which is kept first',
    files: { 'cashlark.csv': FILE_ONE }, local: { cashlark_csv: MIRROR, cashlark_unsaved: '1' },
    rows: MIRROR_ROWS, flash: ([k]) => `${RESTORED_UNSAVED} ${keptData(k)}`, kept: [[KEPT_MAIN, FILE_ONE]],
  },
  {
    name: 'the unsaved marker with a mirror equal to the file loads quietly and is cleared',
    files: { 'cashlark.csv': FILE_ONE }, local: { cashlark_csv: FILE_ONE, cashlark_unsaved: '1' },
    rows: FILE_ONE_ROWS, flash: null, kept: [], localAfter: { cashlark_unsaved: null },
  },
  {
    name: 'another profile never restores from the main profile\'s mirror',
    files: { 'cashlark-profiles.json': PROFILES_FIRMA, 'cashlark-firma.csv': '' }, local: { cashlark_csv: MIRROR },
    rows: [], flash: null, kept: [],
  },
  {
    name: 'another profile restores from its own mirror',
    files: { 'cashlark-profiles.json': PROFILES_FIRMA, 'cashlark-firma.csv': '' },
    local: { cashlark_csv: FILE_ONE, cashlark_csv_firma: MIRROR },
    rows: MIRROR_ROWS, flash: () => RESTORED_EMPTY, kept: [],
  },
  {
    name: 'a configuration that is not JSON is kept and reported; the defaults (Czech) apply',
    files: { 'cashlark-config.json': BROKEN_CONFIG, 'cashlark.csv': FILE_ONE },
    rows: FILE_ONE_ROWS, flash: ([k]) => keptConfig(k), lang: 'cs',
    kept: [[KEPT_CONFIG, BROKEN_CONFIG]],
  },
  {
    name: 'a configuration that is not UTF-8 is kept by the host; the defaults apply quietly',
    files: { 'cashlark-config.json': Buffer.from([0x7b, 0x22, 0x6c, 0x61, 0x6e, 0x67, 0x22, 0x3a, 0xe8, 0x7d]) },
    rows: [], flash: null, lang: 'cs',
    kept: [[HOST_COPY_CONFIG, Buffer.from([0x7b, 0x22, 0x6c, 0x61, 0x6e, 0x67, 0x22, 0x3a, 0xe8, 0x7d])]],
  },
];

let app;
before(async () => { app = await startApp(await makeHome()); });
after(async () => { await app?.close(); });

const backupDir = () => path.join(dataDir(app.home), 'zálohy');

async function listBackups() {
  try { return (await readdir(backupDir())).sort(); } catch { return []; }
}

// Waits until the first render is done and, when no flash is expected, until the 400 ms delayed
// flash would have shown.
async function settled(quiet) {
  await app.waitFor(() => app.exec('return !!document.querySelector("#main .topbar");'), { message: 'first render' });
  if (quiet) await new Promise((r) => setTimeout(r, 800));
}

for (const c of CASES) {
  test(c.name, async () => {
    // Lay out the documents and the local-storage entries, then start afresh on them.
    await rm(dataDir(app.home), { recursive: true, force: true });
    await writeFiles(app.home, Object.fromEntries(Object.entries(c.files).map(([f, v]) => [path.join('Dropbox', 'Trovanek', f), v])));
    await app.exec(`localStorage.clear();
      for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);
      return true;`, c.local || {});
    await app.restart();

    let keptPaths = [];
    if (c.flash) {
      const expectedLater = async () => {
        const names = await listBackups();
        keptPaths = c.kept.map(([re]) => path.join(backupDir(), names.find((n) => re.test(n)) ?? '?'));
        return c.flash(keptPaths);
      };
      let want;
      const got = await app.waitFor(async () => {
        want = await expectedLater();
        const t = await app.exec('const f = document.getElementById("flash"); return f && f.classList.contains("show") ? f.textContent : "";');
        return t === want ? t : '';
      }, { message: 'the flash' }).catch(async () => app.text('#flash'));
      assert.equal(got, want);
    }
    await settled(!c.flash);
    if (!c.flash) {
      // The flash's text, should there be one, says what went wrong.
      const shown = await app.exec('const f = document.getElementById("flash"); return f ? f.textContent || "(empty)" : null;');
      assert.equal(shown, null, 'no flash at all');
    }

    const rows = await app.exec('return window.__cashlarkTest.rows();');
    assert.deepEqual(rows, c.rows);
    const hero = await app.exec('return !!document.querySelector("#main .empty-hero");');
    assert.equal(hero, c.rows.length === 0, 'the welcome panel shows exactly when no rows were loaded');

    // Copies of what could not be read, byte for byte, and nothing else in the backup folder.
    const names = await listBackups();
    assert.equal(names.length, c.kept.length, `backup folder: ${names.join(', ')}`);
    for (const [re, bytes] of c.kept) {
      const name = names.find((n) => re.test(n));
      assert.ok(name, `a copy matching ${re} in ${names.join(', ')}`);
      assert.deepEqual(await readFile(path.join(backupDir(), name)), Buffer.from(bytes), name);
    }
    // Loading never writes a document: every file is exactly as it was laid out.
    for (const [f, v] of Object.entries(c.files)) {
      assert.deepEqual(await readFile(path.join(dataDir(app.home), f)), Buffer.from(v), `${f} untouched`);
    }
    if (!('cashlark.csv' in c.files)) {
      await assert.rejects(readFile(path.join(dataDir(app.home), 'cashlark.csv')), 'no ledger file written at start');
    }
    if (c.lang) assert.equal(await app.exec('return document.documentElement.lang;'), c.lang);
    for (const [k, v] of Object.entries(c.localAfter || {})) {
      assert.equal(await app.exec('return localStorage.getItem(arguments[0]);', k), v, `local entry ${k}`);
    }
  });
}
