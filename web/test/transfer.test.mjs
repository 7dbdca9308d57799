// Import, export and deletion through the storage layer, with a host that keeps its files in memory
// and boxes and file dialogs that answer from a script.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { state } from '../src/state.js';
import { serializeCSV } from '../src/csv.js';
import { initialProfiles } from '../src/documents.js';
import { setEnv, setUi, undo, undoDepth } from '../src/storage.js';
import { setDesktop } from '../src/views/desktop.js';
import { importCSV, deleteMonth, deleteAll } from '../src/views/transfer.js';
import { exportCSV } from '../src/views/export.js';
import { scopeRows, scopeName, scopeLabel } from '../src/scope.js';
import { withState } from './with-state.mjs';
import { applyLang } from '../src/i18n.js';

const HEADER = 'datum,typ,ucet,kategorie,popis,castka,interni,plan,protiucet,link';

const row = (datum, typ, ucet, castka, popis = '', extra = {}) => ({
  datum, typ, ucet, kategorie: '', popis, castka, interni: 0, plan: 0, protiucet: '', link: '', ...extra,
});
// January 2026 with anchors, movements on a cash, a loan and an asset account, a row of another
// kind, and rows of other months; amounts with two decimals at most, as files hold them.
const LEDGER = [
  row('2025-12-31', 'kotva', 'Běžný', 1000, 'počáteční zůstatek'),
  row('2026-01-05', 'pohyb', 'Běžný', -250.5, 'Nákup, "velký"', { kategorie: 'Jídlo' }),
  row('2026-01-10', 'kotva', 'Běžný', 700, 'stav účtu'),
  row('2026-01-12', 'pohyb', 'Hypotéka', 5000, 'splátka', { protiucet: 'Běžný' }),
  row('2026-01-15', 'pohyb', 'Byt', -100, 'oprava'),
  row('2026-01-20', 'poznamka', 'Běžný', 0, 'jiný druh'),
  row('2026-02-01', 'pohyb', 'Běžný', 30000, 'Výplata', { kategorie: 'Mzda', link: 'Lk1' }),
  row('2027-01-03', 'pohyb', 'Běžný', -5, 'jiný rok'),
];

const STATEMENT_OFFER = 'Chcete tento soubor importovat jako výpis z banky do jednoho z účtů?';

const clone = (rows) => JSON.parse(JSON.stringify(rows));

// Files the host can read and write, commands it was sent, and failures to answer with.
function fakeHost() {
  const files = new Map();
  const calls = [];
  const fail = {};
  const invoke = async (name, args = {}) => {
    calls.push({ name, args });
    if (fail[name]) throw fail[name];
    switch (name) {
      case 'save_data': files.set('ledger', args.content); return null;
      case 'backup_data': files.set(`backup/${args.name}`, args.content); return `/home/u/Dropbox/Trovanek/zálohy/${args.name}`;
      case 'read_file_at': {
        if (!files.has(args.path)) throw 'No such file or directory (os error 2)';
        const f = files.get(args.path);
        if (typeof f === 'string') return f;
        // Bytes: answered as text only when they are UTF-8, as the host does.
        try { return new TextDecoder('utf-8', { fatal: true }).decode(f); } catch { throw 'stream did not contain valid UTF-8'; }
      }
      case 'read_bytes_at':
        if (!files.has(args.path)) throw 'No such file or directory (os error 2)';
        return Buffer.from(files.get(args.path)).toString('base64');
      case 'write_file_at': files.set(args.path, args.content); return null;
      default: throw `command ${name} not found`;
    }
  };
  return { core: { invoke }, files, calls, fail, names: () => calls.map((c) => c.name) };
}

let host, boxes, answers, chosen, flashes;
const settle = async () => { for (let i = 0; i < 20; i++) await new Promise((r) => setImmediate(r)); };
// The page in English while an operation runs (withState restores before a promise settles).
async function inEnglish(fn) {
  state.lang = 'en';
  applyLang();
  try {
    return await fn();
  } finally {
    state.lang = 'cs';
    applyLang();
  }
}
const backups = () => [...host.files.keys()].filter((k) => k.startsWith('backup/'));

beforeEach(() => {
  Object.assign(state, {
    ledger: clone(LEDGER), config: null, profilesMeta: initialProfiles(), activeProfile: 'default',
    lang: 'cs', currency: 'CZK', viewYear: 2026, viewMonth: 0,
  });
  host = fakeHost();
  boxes = [];
  answers = [];      // what the next confirmation boxes answer, in order (true when none is left)
  chosen = { open: null, save: null };
  flashes = [];
  // Today's daily backup is already made, so every backup seen here is one an operation asked for.
  const ls = new Map([['cashlark_last_backup', '2026-01-25']]);
  const localStorage = { getItem: (k) => ls.get(k) ?? null, setItem: (k, v) => ls.set(k, v), removeItem: (k) => ls.delete(k) };
  setEnv({ host, now: () => new Date(2026, 0, 25, 8, 30, 0), setTimeout: () => {}, warn: () => {}, localStorage });
  setUi({ renderAll() {}, flash() {}, applyLang() {} });
  setDesktop({
    confirm: (m) => { boxes.push(['confirm', m]); return answers.length ? answers.shift() : true; },
    alert: (m) => { boxes.push(['alert', m]); },
    flash: (m) => flashes.push(m),
    dialogs: {
      open: async (opts) => { boxes.push(['open', opts]); return chosen.open; },
      save: async (opts) => { boxes.push(['save', opts]); return chosen.save; },
    },
  });
});

test('scopes: rows of every kind by date prefix, file-name parts and titles in both languages', () => {
  const view = { viewYear: 2026, viewMonth: 0 };
  assert.deepEqual(scopeRows(LEDGER, 'month', view).map((r) => r.datum),
    ['2026-01-05', '2026-01-10', '2026-01-12', '2026-01-15', '2026-01-20']);
  assert.equal(scopeRows(LEDGER, 'year', view).length, 6);
  assert.equal(scopeRows(LEDGER, 'all', view).length, LEDGER.length);
  assert.deepEqual(scopeRows(LEDGER, 'month', { viewYear: 2025, viewMonth: 11 }).map((r) => r.datum), ['2025-12-31']);
  const cases = [
    ['month', { viewYear: 2026, viewMonth: 0 }, '2026-01', 'Měsíční přehled — Leden 2026', 'Monthly overview — January 2026'],
    ['month', { viewYear: 2025, viewMonth: 11 }, '2025-12', 'Měsíční přehled — Prosinec 2025', 'Monthly overview — December 2025'],
    ['year', { viewYear: 2026, viewMonth: 4 }, '2026', 'Roční přehled 2026', 'Yearly overview 2026'],
    ['all', { viewYear: 2026, viewMonth: 4 }, 'vse', 'Všechna data', 'All data'],
  ];
  for (const [scope, v, name, cs, en] of cases) {
    assert.equal(scopeName(scope, v), name);
    assert.equal(withState({ lang: 'cs' }, () => scopeLabel(scope, v)), cs);
    assert.equal(withState({ lang: 'en' }, () => scopeLabel(scope, v)), en);
  }
});

test('an exported file and a backup both import back to exactly the same rows', async () => {
  chosen.save = '/tmp/out/cashlark-vse.csv';
  assert.equal(await exportCSV('all'), true);
  assert.deepEqual(boxes.at(-1), ['save', { defaultPath: 'cashlark-vse.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] }]);
  assert.deepEqual(flashes, ['Exportováno.']);
  const exported = host.files.get('/tmp/out/cashlark-vse.csv');
  assert.equal(exported, serializeCSV(LEDGER));
  await deleteAll();
  await settle();
  const [backup] = backups();

  for (const [source, text] of [['export', exported], ['backup', host.files.get(backup)]]) {
    const before = [row('2030-01-01', 'pohyb', 'Jiný', -1.25, 'něco jiného')];
    state.ledger = clone(before);
    host.calls.length = 0;
    chosen.open = '/tmp/in.csv';
    host.files.set('/tmp/in.csv', text);
    await importCSV();
    await settle();
    assert.deepEqual(state.ledger, LEDGER, source);
    // The backup of the old rows comes before the file is read.
    assert.deepEqual(host.names(), ['backup_data', 'read_file_at', 'save_data'], source);
    assert.equal(host.files.get(`backup/${host.calls[0].args.name}`), serializeCSV(before));
    assert.deepEqual(boxes.at(-2), ['open', { multiple: false, filters: [{ name: 'CSV', extensions: ['csv'] }] }]);
    assert.deepEqual(boxes.at(-1), ['alert', `Importováno ${LEDGER.length} řádků.`]);
    assert.equal(host.files.get('ledger'), exported, 'the new ledger is saved');
  }
});

test('import: unreadable dates are skipped and counted; undo brings the old rows back and saves them', async () => {
  chosen.open = '/tmp/in.csv';
  host.files.set('/tmp/in.csv', `${HEADER}\n2026-03-01,pohyb,Běžný,,a,-1,0,0,,\n2026/03/02,pohyb,Běžný,,b,-2,0,0,,\n5.3.2026,pohyb,Běžný,,c,-3,0,0,,\nxx,pohyb,Běžný,,d,-4,0,0,,\n`);
  await inEnglish(importCSV);
  assert.deepEqual(state.ledger.map((r) => [r.datum, r.popis]), [['2026-03-01', 'a'], ['2026-03-05', 'c']]);
  assert.deepEqual(boxes[0][0], 'confirm');
  assert.equal(boxes[0][1], 'Import overwrites ALL current data. An automatic backup is made first.\nContinue?');
  assert.deepEqual(boxes.at(-1), ['alert', 'Imported 2 rows (2 skipped — unreadable date).']);
  assert.equal(undoDepth(), 1);
  undo();
  await settle();
  assert.deepEqual(state.ledger, LEDGER);
  assert.equal(host.files.get('ledger'), serializeCSV(LEDGER));
});

test('import refuses a text that is no ledger and changes nothing', async () => {
  const refused = [
    ['semicolons', 'datum;typ;castka\n2026-01-01;pohyb;-5\n'],
    ['no header', '2026-01-01,pohyb,Běžný,,a,-1,0,0,,\n2026-01-02,pohyb,Běžný,,b,-1,0,0,,\n'],
    ['header only', `${HEADER}\n`],
    ['every date unreadable', `${HEADER}\n2026/01/01,pohyb,Běžný,,a,-1,0,0,,\n`],
    ['no castka column', 'datum,typ,ucet\n2026-01-01,pohyb,Běžný\n'],
  ];
  chosen.open = '/tmp/in.csv';
  for (const [what, text] of refused) {
    boxes.length = 0;
    answers = [true, false]; // go on with the import; decline the statement offered after the refusal
    host.files.set('/tmp/in.csv', text);
    await importCSV();
    await settle();
    assert.deepEqual(state.ledger, LEDGER, what);
    assert.deepEqual(boxes.slice(-2), [
      ['alert', 'Tohle nevypadá jako cashlark CSV (chybí sloupce datum/typ/castka).'],
      ['confirm', STATEMENT_OFFER],
    ], what);
  }
  assert.equal(undoDepth(), 0);
  assert.ok(!host.names().includes('save_data'));
});

test('a file that is not UTF-8 is turned down as before, then offered as a statement; a missing file is not', async () => {
  chosen.open = '/tmp/vypis.csv';
  // "Datum;Částka" and a row in Windows-1250.
  host.files.set('/tmp/vypis.csv', Uint8Array.from([0x44, 0x61, 0x74, 0x75, 0x6d, 0x3b, 0xc8, 0xe1, 0x73, 0x74, 0x6b, 0x61, 0x0a]));
  answers = [true, false];
  await importCSV();
  await settle();
  assert.deepEqual(boxes.slice(-2), [['alert', 'Import se nezdařil: stream did not contain valid UTF-8'], ['confirm', STATEMENT_OFFER]]);
  assert.deepEqual(state.ledger, LEDGER);
  assert.equal(undoDepth(), 0);
  boxes.length = 0;
  chosen.open = '/tmp/none.csv';
  await importCSV();
  await settle();
  assert.deepEqual(boxes.at(-1), ['alert', 'Import se nezdařil: No such file or directory (os error 2)']);
});

test('import: cancel at the confirmation or in the dialog, and a file that cannot be read', async () => {
  answers = [false];
  await importCSV();
  assert.deepEqual(host.names(), [], 'cancelled before the backup');
  chosen.open = null;
  await importCSV();
  assert.deepEqual(host.names(), ['backup_data'], 'the backup stays when the choice is cancelled');
  assert.equal(boxes.at(-1)[0], 'open');
  chosen.open = '/tmp/missing.csv';
  await importCSV();
  assert.deepEqual(boxes.at(-1), ['alert', 'Import se nezdařil: No such file or directory (os error 2)']);
  assert.deepEqual(state.ledger, LEDGER);
  assert.equal(undoDepth(), 0);
});

test('a failed backup stops import, delete month and delete all with the host\'s message', async () => {
  host.fail.backup_data = 'Permission denied (os error 13)';
  const msg = 'Zálohu se nepodařilo vytvořit, data zůstala beze změny: Permission denied (os error 13)';
  for (const op of [importCSV, deleteMonth, deleteAll]) {
    boxes.length = 0;
    await op();
    await settle();
    assert.deepEqual(boxes.map((b) => b[0]), ['confirm', 'alert'], op.name);
    assert.equal(boxes[1][1], msg, op.name);
  }
  assert.deepEqual(state.ledger, LEDGER);
  assert.equal(undoDepth(), 0);
  assert.deepEqual(host.names(), ['backup_data', 'backup_data', 'backup_data']);

  // Nothing to back up is no failure: an empty ledger is imported into without a backup.
  host.fail.backup_data = null;
  state.ledger = [];
  chosen.open = '/tmp/in.csv';
  host.files.set('/tmp/in.csv', serializeCSV(LEDGER));
  await importCSV();
  assert.deepEqual(state.ledger, LEDGER);
});

test('CSV export of the viewed month holds its anchors; an empty month is the header and an empty line', async () => {
  chosen.save = '/tmp/m.csv';
  await exportCSV('month');
  assert.equal(boxes.at(-1)[1].defaultPath, 'cashlark-2026-01.csv');
  assert.equal(host.files.get('/tmp/m.csv'), [HEADER,
    '2026-01-05,pohyb,Běžný,Jídlo,"Nákup, ""velký""",-250.50,0,0,,',
    '2026-01-10,kotva,Běžný,,stav účtu,700.00,0,0,,',
    '2026-01-12,pohyb,Hypotéka,,splátka,5000.00,0,0,Běžný,',
    '2026-01-15,pohyb,Byt,,oprava,-100.00,0,0,,',
    '2026-01-20,poznamka,Běžný,,jiný druh,0.00,0,0,,',
  ].join('\n') + '\n');

  state.viewMonth = 5;
  await exportCSV('month');
  assert.equal(boxes.at(-1)[1].defaultPath, 'cashlark-2026-06.csv');
  assert.equal(host.files.get('/tmp/m.csv'), `${HEADER}\n\n`);

  await exportCSV('year');
  assert.equal(boxes.at(-1)[1].defaultPath, 'cashlark-2026.csv');
  assert.equal(host.files.get('/tmp/m.csv').split('\n').length, 1 + 6 + 1);
});

test('CSV export: cancelling writes nothing; a failed write says why', async () => {
  chosen.save = null;
  assert.equal(await exportCSV('all'), false);
  assert.ok(!host.names().includes('write_file_at'));
  chosen.save = '/nope/x.csv';
  host.fail.write_file_at = 'Permission denied (os error 13)';
  assert.equal(await inEnglish(() => exportCSV('all')), false);
  assert.deepEqual(boxes.at(-1), ['alert', 'Export failed: Permission denied (os error 13)']);
  assert.deepEqual(flashes, []);
});

test('without the host\'s dialogs: export downloads under the proposed name, import uses the file chooser', async () => {
  const downloads = [];
  setEnv({ host: null, download: (text, name, type) => downloads.push({ text, name, type }), warn() {}, localStorage: null });
  const picked = [];
  setDesktop({ confirm: () => true, alert: (m) => boxes.push(['alert', m]), pickFile: (onText) => picked.push(onText) });
  assert.equal(await exportCSV('month'), true);
  assert.deepEqual(downloads.map((d) => [d.name, d.type]), [['cashlark-2026-01.csv', 'text/csv']]);
  assert.equal(downloads[0].text.split('\n')[0], HEADER);
  await importCSV();
  assert.equal(picked.length, 1);
  picked[0](`${HEADER}\n2026-04-01,pohyb,Běžný,,z,-9,0,0,,\n`);
  assert.deepEqual(state.ledger.map((r) => r.popis), ['z']);
});

test('delete month removes its movements on every account and keeps anchors and other kinds', async () => {
  await deleteMonth();
  assert.equal(boxes[0][1], 'Smazat všechny 3 položky za Leden 2026?\n(Zůstatky zůstanou. Udělá se záloha, jde vrátit přes Zpět.)');
  assert.deepEqual(state.ledger.map((r) => `${r.datum} ${r.typ}`), [
    '2025-12-31 kotva', '2026-01-10 kotva', '2026-01-20 poznamka', '2026-02-01 pohyb', '2027-01-03 pohyb',
  ]);
  await settle();
  assert.deepEqual(host.names(), ['backup_data', 'save_data']);
  assert.equal(host.files.get(backups()[0]), serializeCSV(LEDGER));

  // Now only an anchor and another kind are left in January: nothing to delete.
  boxes.length = 0;
  await inEnglish(deleteMonth);
  assert.deepEqual(boxes, [['alert', 'January 2026: no items to delete.']]);

  undo();
  assert.deepEqual(state.ledger, LEDGER);
});

test('delete month and delete all do nothing when cancelled', async () => {
  answers = [false, false];
  await deleteMonth();
  await deleteAll();
  assert.deepEqual(state.ledger, LEDGER);
  assert.deepEqual(host.names(), []);
});

test('delete all empties the ledger, saves the header alone, and undo brings every row back', async () => {
  await deleteAll();
  assert.equal(boxes[0][1], `Smazat úplně všechna data (${LEDGER.length} záznamů)?\nUdělá se záloha a jde to vrátit přes Zpět.`);
  assert.deepEqual(state.ledger, []);
  await settle();
  assert.equal(host.files.get('ledger'), `${HEADER}\n\n`);
  assert.equal(host.files.get(backups()[0]), serializeCSV(LEDGER));

  boxes.length = 0;
  await deleteAll();
  assert.deepEqual(boxes, [['alert', 'Není co mazat.']]);

  undo();
  await settle();
  assert.deepEqual(state.ledger, LEDGER);
  assert.equal(host.files.get('ledger'), serializeCSV(LEDGER));
});

test('the day\'s first backup, taken within the same second as an operation\'s, does not replace it', async () => {
  const ls = new Map();
  setEnv({ host, now: () => new Date(2026, 0, 25, 8, 30, 0), setTimeout: () => {}, warn: () => {},
    localStorage: { getItem: (k) => ls.get(k) ?? null, setItem: (k, v) => ls.set(k, v), removeItem: (k) => ls.delete(k) } });
  await deleteMonth();
  await settle();
  assert.deepEqual(backups(), ['backup/cashlark-20260125-083000.csv', 'backup/cashlark-20260125-083001.csv']);
  assert.equal(host.files.get('backup/cashlark-20260125-083000.csv'), serializeCSV(LEDGER));
});
