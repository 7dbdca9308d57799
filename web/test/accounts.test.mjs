// The Accounts tab: what the form shows, how it is collected, renames (swaps and chains included)
// carried into the ledger by every path that collects the form, the balances a Save writes, and the
// three ways of deleting an account. The flows run over the real storage layer with an in-memory
// host, and over a stand-in for the form's fields.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { state } from '../src/state.js';
import { todayISO } from '../src/dates.js';
import { setEnv, setUi, undo, undoDepth } from '../src/storage.js';
import { modelContext, netWorth, accountBalance } from '../src/model/index.js';
import {
  formRows, accountsMarkup, collectForm, applyRenames, savedLedger, saveAccounts, addAccount,
  deleteSession, openDeleteAccount, jan1Kotva, collectAccountsForm, ledgerAfterDelete, badAmounts,
  sameDayChoices, savedMessage,
} from '../src/views/accounts.js';
import { anchorRow } from '../src/views/reanchor.js';
import { withState } from './with-state.mjs';

const TODAY = todayISO();
const kotva = (datum, ucet, castka, popis = 'stav účtu') => ({ ...anchorRow(ucet, datum, castka), popis });
const pohyb = (datum, ucet, castka, protiucet = '') => ({
  datum, typ: 'pohyb', ucet, kategorie: '', popis: 'x', castka, interni: 0, plan: 0, protiucet, link: '',
});
const pairs = (ledger) => ledger.map((r) => `${r.ucet}|${r.protiucet}`);

// The page's shell draws nothing here: renderAll and flash find no element to fill.
globalThis.document = {
  getElementById: () => null,
  createElement: () => ({ classList: { add() {}, remove() {} } }),
  body: { appendChild() {} },
  documentElement: {},
};

let saved;
beforeEach(() => {
  saved = { data: [], config: [] };
  const host = {
    core: {
      invoke: async (name, args) => {
        if (name === 'save_data') saved.data.push(args.content);
        if (name === 'save_config') saved.config.push(JSON.parse(args.content));
        return null;
      },
    },
  };
  const m = new Map();
  setEnv({ host, localStorage: { getItem: (k) => m.get(k) ?? null, setItem: (k, v) => m.set(k, v), removeItem: (k) => m.delete(k) }, setTimeout: () => {} });
  setUi({ renderAll() {}, flash() {} });
  Object.assign(state, { lang: 'cs', viewYear: 2026, ledger: [], config: { accounts: [], categories: { expense: [], income: [] }, currency: 'CZK', lang: 'cs' } });
});

// A stand-in for the form: each row {orig, name, type, cur, cur0, init, init0} answers the
// selectors the form is read with.
function form(rows) {
  const row = (r) => {
    const fields = {
      '.ai-name': { value: r.name, dataset: r.orig === undefined ? {} : { orig: r.orig } },
      '.ai-type': { dataset: { type: r.type ?? 'cash' } },
      '.ai-cur': { value: r.cur ?? '', dataset: { cur0: r.cur0 ?? r.cur ?? '' } },
      '.ai-init': { value: r.init ?? '', dataset: { init0: r.init0 ?? r.init ?? '' } },
    };
    return { querySelector: (c) => fields[c] };
  };
  return { querySelectorAll: () => rows.map(row) };
}
// The form as the page renders it for the current state, with `edits` applied by position.
function renderedForm(edits = {}) {
  const rows = formRows(modelContext(state), state.viewYear).map((r) => ({
    orig: r.name, name: r.name, type: r.type, cur: r.cur, cur0: r.cur, init: r.init, init0: r.init,
  }));
  for (const [i, e] of Object.entries(edits)) Object.assign(rows[i], e);
  return form(rows);
}
const names = () => state.config.accounts.map((a) => `${a.name}:${a.type}`);

test('form rows: configured accounts first, then orphans typed by the model; loans shown positive', () => {
  state.config.accounts = [{ name: 'Běžný', type: 'cash' }, { name: 'Úvěr', type: 'loan' }, { name: 'Byt', type: 'asset' }, { name: 'Jiný', type: 'weird' }];
  state.ledger = [
    kotva('2026-01-01', 'Běžný', 1200.5, 'počáteční zůstatek'),
    kotva('2026-01-01', 'Běžný', 99), // a second one that day: the first in ledger order counts
    kotva('2025-06-01', 'Úvěr', -50000.4),
    kotva('2026-01-01', 'Úvěr', -48000),
    pohyb('2025-02-01', 'Hotovost', -10),
  ];
  const rows = formRows(modelContext(state), 2026);
  assert.deepEqual(rows.map((r) => [r.name, r.type, r.orphan, r.cur, r.init]), [
    ['Běžný', 'cash', false, '99', '1201'],
    ['Úvěr', 'loan', false, '48000', '48000'],
    ['Byt', 'asset', false, '0', ''],
    ['Jiný', 'cash', false, '0', ''],
    ['Hotovost', 'cash', true, '0', ''],
  ]);
  assert.equal(jan1Kotva('Běžný', modelContext(state), 2026), state.ledger[0]);
  assert.equal(jan1Kotva('Běžný', modelContext(state), 2025), undefined);
  // Another viewed year: its own 1 January.
  assert.deepEqual(formRows(modelContext(state), 2025).map((r) => r.init), ['', '', '', '', '']);

  const html = withState({ lang: 'cs' }, () => accountsMarkup(rows, 2026));
  const badges = [...html.matchAll(/data-orig="([^"]*)">(<span class="badge orphan" title="účet je jen v datech">z dat<\/span>)?/g)].map((m) => [m[1], !!m[2]]);
  assert.deepEqual(badges, [['Běžný', false], ['Úvěr', false], ['Byt', false], ['Jiný', false], ['Hotovost', true]]);
  assert.match(html, /<div class="segbtns ai-type" data-type="loan"><button data-t="cash">účet<\/button><button data-t="loan" class="on">úvěr<\/button><button data-t="asset">aktivum<\/button><\/div><input class="ai-cur" inputmode="decimal" value="48000" data-cur0="48000" title="aktuální stav k dnešku \(dluh kladně\)">/);
  assert.match(html, /<input class="ai-init" inputmode="decimal" value="" data-init0="" placeholder="—" title="počáteční zůstatek k 1. 1. 2026">/);
  const en = withState({ lang: 'en' }, () => accountsMarkup(rows, 2026));
  assert.match(en, /title="opening balance as of Jan 1, 2026"/);
  assert.match(en, /<span class="badge orphan" title="account exists only in data">from data<\/span>/);
  assert.match(en, /<button id="addAcc" class="toolbtn tiny">\+ account<\/button>/);
});

test('an empty ledger: every account at 0 today and an empty 1 January field; markup is escaped', () => {
  state.config.accounts = [{ name: 'a "<b>" & c', type: 'cash' }];
  const rows = formRows(modelContext(state), 2026);
  assert.deepEqual(rows.map((r) => [r.cur, r.init]), [['0', '']]);
  const html = accountsMarkup(rows, 2026);
  assert.match(html, /value="a &quot;&lt;b&gt;&quot; &amp; c" data-orig="a &quot;&lt;b&gt;&quot; &amp; c"/);
});

test('collecting the form: names trimmed, an emptied name keeps the former one, unknown kinds are cash', () => {
  const { accounts, renames } = collectForm([
    { orig: 'A', name: '  A2 ', type: 'loan' },
    { orig: 'B', name: '   ', type: 'asset' },
    { orig: '', name: '', type: 'x' },
    { orig: 'C', name: 'C', type: 'cash' },
  ], 'cs');
  assert.deepEqual(accounts, [{ name: 'A2', type: 'loan' }, { name: 'B', type: 'asset' }, { name: 'účet', type: 'cash' }, { name: 'C', type: 'cash' }]);
  assert.deepEqual(renames, [['A', 'A2']]);
  assert.equal(collectForm([{ orig: '', name: '' }], 'en').accounts[0].name, 'account');
  // A name listed twice: renaming one entry leaves the rows with the one that keeps it.
  assert.deepEqual(collectForm([{ orig: 'N', name: 'N' }, { orig: 'N', name: 'X' }]).renames, []);
  assert.deepEqual(collectForm([{ orig: 'N', name: 'Y' }, { orig: 'N', name: 'X' }]).renames, [['N', 'Y']]);
  // A form without rows leaves the configuration alone.
  state.config.accounts = [{ name: 'Z', type: 'cash' }];
  assert.deepEqual(collectAccountsForm(form([])), []);
  assert.deepEqual(names(), ['Z:cash']);
});

test('renames move rows on both sides; swaps and chains map from the names before the save', () => {
  const ledger = [
    pohyb('2026-01-01', 'A', -1, 'B'),
    pohyb('2026-01-02', 'B', -2, 'C'),
    pohyb('2026-01-03', 'C', -3),
    kotva('2026-01-04', 'A', 5),
    pohyb('2026-01-05', 'D', -4, 'A'),
  ];
  for (const [renames, want] of [
    [[['A', 'X']], ['X|B', 'B|C', 'C|', 'X|', 'D|X']],
    [[['A', 'B'], ['B', 'A']], ['B|A', 'A|C', 'C|', 'B|', 'D|B']], // swap
    [[['A', 'B'], ['B', 'C'], ['C', 'D']], ['B|C', 'C|D', 'D|', 'B|', 'D|B']], // chain
    [[['A', 'D']], ['D|B', 'B|C', 'C|', 'D|', 'D|D']], // joined with another account
  ]) {
    const out = applyRenames(ledger, renames);
    assert.deepEqual(pairs(out), want, JSON.stringify(renames));
    assert.notEqual(out, ledger);
  }
  assert.deepEqual(pairs(ledger), ['A|B', 'B|C', 'C|', 'A|', 'D|A']); // the input is untouched
});

test('a Save writes only changed, readable balances: opening balance as typed, a loan today stored negative', () => {
  const ledger = [
    kotva('2026-01-01', 'A', 1200.75, 'počáteční zůstatek'),
    kotva('2026-01-01', 'A', 7, 'počáteční zůstatek'),
    kotva(TODAY, 'L', -100),
    kotva(TODAY, 'L', -90),
    pohyb('2026-02-01', 'A', -10),
  ];
  const opts = { year: 2026, today: TODAY };
  const row = (name, type, cur, init, cur0 = cur, init0 = init) => ({ name, type, cur, cur0, init, init0 });

  // Nothing typed: nothing changes, decimals of the opening balance included.
  assert.deepEqual(savedLedger(ledger, [row('A', 'cash', '0', '1201'), row('L', 'loan', '90', '')], [], opts), ledger);

  const out = savedLedger(ledger, [
    row('A', 'cash', '0', '1.234,50', '0', '1201'), // the first opening anchor in ledger order gets it
    row('L', 'loan', '25 000', '-1000', '90', ''), // positive debt → negative; opening as typed
    row('B', 'cash', '1 000', '', '1000', ''), // same number, other spelling: a change
    row('C', 'cash', '1e3', 'abc', '0', ''), // unreadable: ignored
    row('  ', 'cash', '5', '5', '0', ''), // empty name: skipped
    row('D', 'asset', '-5', '', '0', '3'), // cleared opening field: nothing removed
  ], [], opts);
  assert.equal(out[0].castka, 1234.5);
  assert.equal(out[1].castka, 7);
  const tail = out.slice(2).map((r) => [r.datum, r.ucet, r.castka, r.popis, r.typ]);
  assert.deepEqual(tail, [
    ['2026-02-01', 'A', -10, 'x', 'pohyb'],
    ['2026-01-01', 'L', -1000, 'počáteční zůstatek', 'kotva'],
    [TODAY, 'L', -25000, 'stav účtu', 'kotva'],
    [TODAY, 'B', 1000, 'stav účtu', 'kotva'],
    [TODAY, 'D', -5, 'stav účtu', 'kotva'],
  ]);
  // Both of the loan's earlier anchors of today made way for the new one.
  assert.equal(out.filter((r) => r.ucet === 'L' && r.datum === TODAY).length, 1);
  // Renames come first, so the balances land on the new name.
  const renamed = savedLedger(ledger, [row('Z', 'cash', '50', '', '0', '')], [['A', 'Z']], opts);
  assert.deepEqual(renamed.filter((r) => r.ucet === 'Z').map((r) => r.castka), [1200.75, 7, -10, 50]);
});

test('Save: the rename reaches the ledger and configuration in one undo step; undo leaves the orphan', async () => {
  state.config.accounts = [{ name: 'A', type: 'cash' }, { name: 'B', type: 'cash' }, { name: 'U', type: 'loan' }];
  state.ledger = [pohyb('2026-01-01', 'A', -1, 'B'), pohyb('2026-01-02', 'B', -2, 'A'), kotva('2026-01-01', 'U', -100)];
  // Swap A and B, set the loan to 300 today.
  saveAccounts(renderedForm({ 0: { name: 'B' }, 1: { name: 'A' }, 2: { cur: '300' } }));
  assert.equal(undoDepth(), 1);
  assert.deepEqual(pairs(state.ledger), ['B|A', 'A|B', 'U|', 'U|']);
  assert.equal(state.ledger[3].castka, -300);
  assert.deepEqual(names(), ['B:cash', 'A:cash', 'U:loan']);
  await new Promise((r) => setImmediate(r));
  assert.deepEqual(saved.config.at(-1).accounts, [{ name: 'B', type: 'cash' }, { name: 'A', type: 'cash' }, { name: 'U', type: 'loan' }]);
  assert.match(saved.data.at(-1), /\n2026-01-01,pohyb,B,,x,-1.00,0,0,A,\n/);

  // A plain rename, then undo: the rows go back to the old name, the configuration keeps the new one.
  saveAccounts(renderedForm({ 0: { name: 'Nový' } }));
  assert.deepEqual(pairs(state.ledger).slice(0, 2), ['Nový|A', 'A|Nový']);
  undo();
  assert.deepEqual(pairs(state.ledger).slice(0, 2), ['B|A', 'A|B']);
  const rows = formRows(modelContext(state), 2026);
  assert.deepEqual(rows.map((r) => [r.name, r.orphan]), [['Nový', false], ['A', false], ['U', false], ['B', true]]);
});

test('"+ account" after a typed rename carries it into the ledger; without one it only adds', () => {
  state.config.accounts = [{ name: 'A', type: 'cash' }];
  state.ledger = [pohyb('2026-01-01', 'A', -1), pohyb('2026-01-02', 'X', -2, 'A')];
  addAccount(renderedForm({ 0: { name: 'A2', type: 'loan' } }));
  assert.deepEqual(pairs(state.ledger), ['A2|', 'X|A2']);
  assert.deepEqual(names(), ['A2:loan', 'X:cash', 'nový účet:cash']); // the orphan X is adopted
  assert.equal(undoDepth(), 1);

  // Twice more without renames: two more new accounts, no ledger change, no undo step.
  const before = state.ledger;
  addAccount(renderedForm());
  addAccount(renderedForm());
  assert.deepEqual(names(), ['A2:loan', 'X:cash', 'nový účet:cash', 'nový účet:cash', 'nový účet:cash']);
  assert.equal(state.ledger, before);
  assert.equal(undoDepth(), 1);
});

test('✕ after a typed rename: each choice and Cancel carry the rename, in one undo step each', () => {
  const setup = () => {
    state.config.accounts = [{ name: 'A', type: 'cash' }, { name: 'B', type: 'cash' }];
    state.ledger = [pohyb('2026-01-01', 'A', -1), kotva('2026-01-01', 'A', 10), pohyb('2026-01-02', 'B', -2, 'A')];
  };
  // The ✕ of row B after renaming A to A2 (the form collected first).
  const start = (name = 'B') => {
    const renames = collectAccountsForm(renderedForm({ 0: { name: 'A2' } }));
    return deleteSession(name, renames);
  };
  const cases = [
    ['items', null, ['A2|', 'A2|'], ['A2:cash']],
    ['move', 'A2', ['A2|', 'A2|', 'A2|A2'], ['A2:cash']],
    ['keep', null, ['A2|', 'A2|', 'B|A2'], ['A2:cash']],
  ];
  for (const [choice, target, want, config] of cases) {
    setup();
    const depth = undoDepth();
    const s = start();
    assert.equal(s.count, 1);
    assert.deepEqual(s.targets, ['A2']);
    assert.equal(s.choose(choice, target), 'done');
    assert.deepEqual(pairs(state.ledger), want, choice);
    assert.deepEqual(names(), config);
    assert.equal(undoDepth(), depth + 1);
    assert.equal(s.choose('items'), null); // a deletion ends once
    undo();
    assert.deepEqual(pairs(state.ledger), ['A|', 'A|', 'B|A']);
  }

  // Cancel: the rename only.
  setup();
  const s = start();
  s.cancel();
  assert.deepEqual(pairs(state.ledger), ['A2|', 'A2|', 'B|A2']);
  assert.deepEqual(names(), ['A2:cash', 'B:cash']);

  // The renamed account itself is found by its rows under the former name.
  setup();
  const own = start('A2');
  assert.equal(own.count, 2);
  assert.deepEqual(own.targets, ['B']);
  own.choose('move', 'B');
  // The counter-account follows the move, as with a rename.
  assert.deepEqual(pairs(state.ledger), ['B|', 'B|', 'B|B']);
});

test('the ledger replaced while the delete dialog is open: nothing is deleted, the rename is kept', () => {
  state.config.accounts = [{ name: 'A', type: 'cash' }, { name: 'B', type: 'cash' }];
  state.ledger = [pohyb('2026-01-01', 'B', -1)];
  saveAccounts(renderedForm({ 1: { cur: '5' } })); // something to undo
  const s = deleteSession('B', collectAccountsForm(renderedForm({ 0: { name: 'A2' } })));
  assert.equal(s.count, 2);
  undo();
  assert.equal(s.choose('items'), 'stale');
  assert.deepEqual(state.ledger.map((r) => r.ucet), ['B']);
  assert.deepEqual(names(), ['A2:cash', 'B:cash']);
});

test('an account without rows goes at once; deleting the last one brings the defaults back as orphans', () => {
  state.config.accounts = [{ name: 'Jediný', type: 'cash' }];
  state.ledger = [pohyb('2026-01-01', 'Jiný', -1, 'Jediný')]; // named only as a counter-account
  openDeleteAccount('Jediný');
  assert.deepEqual(state.config.accounts, []);
  assert.equal(undoDepth(), 1);
  assert.deepEqual(pairs(state.ledger), ['Jiný|Jediný']);
  const rows = formRows(modelContext(state), 2026);
  assert.deepEqual(rows.map((r) => [r.name, r.type, r.orphan]), [
    ['Jiný', 'cash', true],
    ['Běžný účet', 'cash', true],
    ['Spořicí účet', 'cash', true],
    ['Hotovost', 'cash', true],
    ['Úvěr', 'loan', true],
  ]);
  // Any collection adopts them.
  collectAccountsForm(renderedForm());
  assert.equal(state.config.accounts.length, 5);
});

test('a loan\'s two balance fields both hold the debt as a positive number and store it negative', () => {
  state.config.accounts = [{ name: 'Běžný', type: 'cash' }, { name: 'Hypotéka', type: 'loan' }];
  state.ledger = [kotva('2026-01-01', 'Běžný', 100000, 'počáteční zůstatek')];
  // Both typed positive, as the hint says.
  saveAccounts(renderedForm({ 1: { cur: '2350000', init: '2500000' } }));
  const anchors = state.ledger.filter((r) => r.ucet === 'Hypotéka').map((r) => [r.datum, r.castka]);
  assert.deepEqual(anchors.sort(), [['2026-01-01', -2500000], [TODAY, -2350000]].sort());
  const ctx = modelContext(state);
  assert.equal(netWorth(ctx, '2026-01-01'), 100000 - 2500000);
  // The form shows both again as the positive debt; a Save without a change writes nothing.
  assert.deepEqual(formRows(ctx, 2026).map((r) => [r.cur, r.init]), [['100000', '100000'], ['2350000', '2500000']]);
  const before = state.ledger;
  saveAccounts(renderedForm());
  assert.deepEqual(state.ledger, before);

  // A file that already holds a positive opening anchor on a loan keeps it through a Save of the
  // other field.
  state.ledger = [kotva('2026-01-01', 'Hypotéka', 2500000, 'počáteční zůstatek')];
  saveAccounts(renderedForm({ 1: { cur: '2400000' } }));
  assert.deepEqual(state.ledger.filter((r) => r.ucet === 'Hypotéka').map((r) => r.castka), [2500000, -2400000]);
});

test('a balance typed wrong saves nothing of the form, and says which field', () => {
  const r = (cur, init, cur0 = '0', init0 = '') => ({ name: 'A', type: 'cash', cur, cur0, init, init0 });
  const cases = [
    // rows, bad fields
    [[r('0', '')], []],
    [[r('68 3OO', '')], [{ row: 0, field: 'cur' }]],
    [[r('0', '1 5OO')], [{ row: 0, field: 'init' }]],
    [[r('1 000 Kč', '2x00'), r('abc', '-5')], [{ row: 0, field: 'init' }, { row: 1, field: 'cur' }]],
    [[r('5x', '', '5x', '')], []], // shown, not typed: never the user's mistake
    [[r('  ', '')], []], // an emptied field is no change
  ];
  for (const [rows, want] of cases) assert.deepEqual(badAmounts(rows), want, JSON.stringify(rows));

  state.config.accounts = [{ name: 'A', type: 'cash' }, { name: 'B', type: 'cash' }];
  state.ledger = [pohyb('2026-01-01', 'A', -1)];
  const flashes = [];
  setUi({ renderAll() {}, flash(m) { flashes.push(m); } });
  const before = state.ledger;
  const depth = undoDepth();
  saveAccounts(renderedForm({ 0: { name: 'A2', cur: '500' }, 1: { cur: '68 3OO' } }));
  assert.equal(state.ledger, before);
  assert.equal(undoDepth(), depth);
  assert.deepEqual(names(), ['A:cash', 'B:cash'], 'the rename waits too');
});

test('on 1 January both balance fields name today: one anchor, from the field typed in last', () => {
  const today = '2026-01-01';
  const opts = { year: 2026, today };
  const ledger = [kotva(today, 'A', 500, 'počáteční zůstatek'), pohyb('2026-01-01', 'A', -1)];
  const row = (cur, init, last) => ({ name: 'A', type: 'cash', cur, cur0: '499', init, init0: '500', last });
  const cases = [
    // form row, the day's anchors of A afterwards, the choice reported
    ['both, opening last', row('700', '900', 'init'), [[900, 'počáteční zůstatek']], 'init'],
    ['both, today last', row('700', '900', 'cur'), [[700, 'stav účtu']], 'cur'],
    ['the opening only', row('499', '900', 'init'), [[900, 'počáteční zůstatek']], null],
    ['today only', row('700', '500', 'cur'), [[700, 'stav účtu']], null],
  ];
  for (const [what, r, want, kept] of cases) {
    const out = savedLedger(ledger, [r], [], opts);
    assert.deepEqual(out.filter((x) => x.typ === 'kotva').map((x) => [x.castka, x.popis]), want, what);
    assert.deepEqual(sameDayChoices([r], opts), kept ? [{ name: 'A', kept }] : [], what);
  }
  // Another day than 1 January: both are written, each on its own date.
  const later = savedLedger(ledger, [row('700', '900', 'init')], [], { year: 2026, today: '2026-01-02' });
  assert.deepEqual(later.filter((x) => x.typ === 'kotva').map((x) => [x.datum, x.castka]), [['2026-01-01', 900], ['2026-01-02', 700]]);
  assert.deepEqual(sameDayChoices([row('700', '900', 'init')], { year: 2026, today: '2026-01-02' }), []);
  withState({ lang: 'cs' }, () => {
    assert.equal(savedMessage([]), 'Účty uloženy.');
    assert.equal(savedMessage([{ name: 'A', kept: 'init' }]), 'Účty uloženy. A: dnes je 1. 1., platí „stav 1.1." (změněno naposled).');
  });
  withState({ lang: 'en' }, () => {
    assert.equal(savedMessage([{ name: 'A', kept: 'cur' }]), 'Accounts saved. A: today is Jan 1, "balance today" applies (changed last).');
  });
});

test('moving the items of a deleted account repoints the counter-accounts that named it', () => {
  state.config.accounts = [{ name: 'A', type: 'cash' }, { name: 'B', type: 'cash' }, { name: 'C', type: 'cash' }];
  const ledger = [
    kotva('2026-01-01', 'A', 100),
    kotva('2026-01-01', 'B', 0),
    kotva('2026-01-01', 'C', 0),
    pohyb('2026-01-05', 'A', -10, 'B'), // 10 from A to B
    pohyb('2026-01-06', 'C', 3),
  ];
  const ctx = (l) => ({ ...modelContext(state), ledger: l });
  const before = netWorth(ctx(ledger), '2026-01-31');
  const moved = ledgerAfterDelete(ledger, 'B', 'move', 'C');
  assert.deepEqual(pairs(moved), ['A|', 'C|', 'C|', 'A|C', 'C|']);
  assert.equal(netWorth(ctx(moved), '2026-01-31'), before);
  assert.equal(accountBalance(ctx(moved), 'C', '2026-01-31'), 13);
  assert.equal(before, 103);
  assert.deepEqual(pairs(ledger), ['A|', 'B|', 'C|', 'A|B', 'C|'], 'the input is untouched');
});
