// The item editor's preparation and the record it writes, the day dialog's items, and the two
// dialog-framework rules that decide what Enter and a pick in a drawn option list may do.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { prepareEditor, buildRecord, editorMarkup, dayItems, dayMarkup } from '../src/views/editor.js';
import { enterConfirms, pickOption } from '../src/shell.js';
import { withState } from './with-state.mjs';
import { amountMessage, dateMessage, elsewhereNote } from '../src/views/typed.js';

const TODAY = '2026-03-14';
let rev = 0;
const ACCOUNTS = [
  { name: 'Běžný', type: 'cash' }, { name: 'Spoření', type: 'cash' },
  { name: 'Hypotéka', type: 'loan' }, { name: 'Byt', type: 'asset' },
];
const ctxOf = (ledger) => ({ ledger, config: { accounts: ACCOUNTS, categories: { expense: [], income: [] } }, today: TODAY, rev: ++rev });
const row = (datum, ucet, castka, extra = {}) => ({
  datum, typ: 'pohyb', ucet, kategorie: '', popis: '', castka, interni: 0, plan: 0, protiucet: '', link: '', ...extra,
});

const LEDGER = [
  row('2026-01-05', 'Běžný', -1500, { popis: 'Nájem', kategorie: 'Bydlení' }),
  row('2026-02-05', 'Spoření', -1600, { popis: ' Nájem ', kategorie: 'Byty' }),
  row('2026-02-10', 'Běžný', 30000, { popis: 'Výplata', kategorie: 'Příjem' }),
  row('2026-03-14', 'Hypotéka', -5000, { popis: 'Splátka' }),
  row('2026-03-14', 'Běžný', -300, { popis: 'Plán', interni: 1, plan: 1, link: 'Lk1', protiucet: 'Stará banka' }),
  row('2026-03-14', 'Běžný', -1000, { protiucet: 'Spoření', kategorie: 'Spoření' }),
  row('2026-03-14', 'Byt', 100, { popis: 'Oprava' }),
  { ...row('2026-03-14', 'Běžný', 900), typ: 'kotva' },
  row('2026-03-20', 'Běžný', 0, { popis: 'Nic' }),
];

test('preparing a new item: today, the first flow account, an expense, frequent items as chips', () => {
  const e = prepareEditor(ctxOf(LEDGER));
  assert.equal(e.edited, null);
  assert.equal(e.datum, TODAY);
  assert.deepEqual(e.accounts, ['Běžný', 'Spoření']);
  assert.equal(e.account, 'Běžný');
  assert.equal(e.sign, 'out');
  assert.equal(e.amount, '');
  assert.equal(e.proti, '');
  assert.deepEqual(e.counters, ['Běžný', 'Spoření', 'Hypotéka', 'Byt']);
  assert.deepEqual(e.frequent.map((f) => [f.popis, f.ucet, f.kategorie, f.castka]), [
    ['Nájem', 'Spoření', 'Byty', -1600], ['Výplata', 'Běžný', 'Příjem', 30000], ['Splátka', 'Hypotéka', '', -5000],
    ['Plán', 'Běžný', '', -300], ['Oprava', 'Byt', '', 100], ['Nic', 'Běžný', '', 0]]);

  assert.equal(prepareEditor(ctxOf(LEDGER), '2026-05-01').datum, '2026-05-01');
  assert.deepEqual(prepareEditor(ctxOf([])).frequent, [], 'no chips without described movements');

  const p = prepareEditor(ctxOf(LEDGER), '2026-05-01', undefined, { ucet: 'Hypotéka', castka: 250, popis: 'x', kategorie: 'k' });
  assert.deepEqual([p.accounts[0], p.account, p.sign, p.amount, p.popis, p.kategorie], ['Hypotéka', 'Hypotéka', 'in', '250', 'x', 'k']);
  // a position without a row behaves as a new item
  const gone = prepareEditor(ctxOf(LEDGER), '2026-05-01', 99);
  assert.equal(gone.edited, null);
  assert.equal(gone.datum, '2026-05-01');
});

test('a new item goes to the account of the last new item, else the first configured cash account', () => {
  // The savings account has the first row of the file (a balance entered there first): the
  // ledger order must not decide where groceries go.
  const savingsFirst = [{ ...row('2026-03-01', 'Spoření', 50000), typ: 'kotva' }, row('2026-03-02', 'Běžný', -100)];
  const cases = [
    ['ledger order puts savings first', savingsFirst, null, 'Běžný'],
    ['the last new item went to savings', savingsFirst, 'Spoření', 'Spoření'],
    ['the last account is no longer offered (a loan, or gone)', savingsFirst, 'Hypotéka', 'Běžný'],
    ['an empty ledger', [], null, 'Běžný'],
  ];
  for (const [name, ledger, last, want] of cases) {
    assert.equal(prepareEditor(ctxOf(ledger), null, undefined, undefined, last).account, want, name);
  }
  const noCash = { ledger: [], config: { accounts: [{ name: 'Dluh', type: 'loan' }, { name: 'Karta', type: 'cash' }] }, today: TODAY, rev: ++rev };
  assert.equal(prepareEditor(noCash).account, 'Karta', 'a loan configured first is skipped');
  assert.equal(prepareEditor(ctxOf(savingsFirst), null, undefined, { ucet: 'Spoření' }, 'Běžný').account, 'Spoření', 'a preset account wins');
});

test('preparing an edit: the row\'s own values, an unknown counter-account offered first, no chips', () => {
  const ctx = ctxOf(LEDGER);
  const e = prepareEditor(ctx, '2026-04-01', 4);
  assert.equal(e.edited, LEDGER[4]);
  assert.deepEqual([e.datum, e.account, e.sign, e.amount, e.popis, e.proti], ['2026-03-14', 'Běžný', 'out', '300', 'Plán', 'Stará banka']);
  assert.deepEqual(e.counters, ['Stará banka', 'Běžný', 'Spoření', 'Hypotéka', 'Byt']);
  assert.deepEqual(e.frequent, []);
  assert.equal(prepareEditor(ctx, null, 8).sign, 'in', 'an amount of 0 shows as income');
  const loan = prepareEditor(ctx, null, 3);
  assert.deepEqual(loan.accounts, ['Hypotéka', 'Běžný', 'Spoření'], 'a row on a loan account keeps its account');

  const html = withState({ lang: 'cs' }, () => editorMarkup(e));
  assert.match(html, /<h3>Upravit položku<\/h3>/);
  assert.doesNotMatch(html, /quickrow/);
  assert.match(html, /<select id="f_proti"><option value="">— žádný —<\/option><option value="Stará banka" selected>/);
  assert.match(html, /<button id="save" class="toolbtn primary">Uložit změny<\/button>/);
});

const FIELDS = { datum: '2026-03-01', ucet: 'Běžný', popis: ' Nájem ', kategorie: '  Bydlení ', amount: '1500', sign: 'out', proti: '' };

test('the record: amount read with the stored numbers\' separators, sign from the switch', () => {
  const cases = [
    // typed, sign, stored
    ['1 200,50', 'out', -1200.5],
    ['1\u00a0200,50', 'in', 1200.5],
    ['1.234,50', 'out', -1234.5],
    ['1,234.50', 'in', 1234.5],
    ['1.200,50', 'in', 1200.5],
    ['1 200 Kč', 'out', -1200],
    ['€ 12,50', 'in', 12.5],
    ['-500', 'in', 500],
    ['-500', 'out', -500],
    ['\u2212500', 'in', 500],
    ['0', 'out', 0],
    ['1e3', 'out', 'amount'],
    ['', 'out', 'amount'],
    ['abc', 'in', 'amount'],
    // Only a text that reads as a number in full is one: never the smaller number of its start.
    ['12abc', 'out', 'amount'],
    ['2x00', 'out', 'amount'],
    ['1 5OO', 'in', 'amount'],
  ];
  for (const [amount, sign, want] of cases) {
    const r = buildRecord({ ...FIELDS, amount, sign }, null);
    if (typeof want === 'string') assert.equal(r.error, want, amount);
    else assert.ok(Object.is(r.record.castka, want), `${amount} ${sign} → ${r.record?.castka}`);
  }
  assert.equal(buildRecord({ ...FIELDS, datum: '' }, null).error, 'date');
});

test('the record: a date is saved only with a year from 1900 to 2200', () => {
  const cases = [
    // the date field's value (a year typed short arrives as it was typed), error or none
    ['0026-03-01', 'year'],
    ['1899-12-31', 'year'],
    ['2201-01-01', 'year'],
    ['+275760-09-13', 'date'],
    ['1900-01-01', undefined],
    ['2200-12-31', undefined],
    ['2026-03-01', undefined],
  ];
  for (const [datum, want] of cases) assert.equal(buildRecord({ ...FIELDS, datum }, null).error, want, datum);
});

test('what a refused field says, and where an item saved outside the viewed month went', () => {
  withState({ lang: 'cs' }, () => {
    assert.equal(amountMessage(' 68 3OO '), '„68 3OO" není částka: jen číslice, znaménko, oddělovače a měna.');
    assert.equal(amountMessage('  '), 'Zadej částku');
    assert.equal(dateMessage('range', '0026-03-01'), 'Rok 26 je mimo rozsah 1900–2200; nic se neuložilo.');
    assert.equal(dateMessage('missing', ''), 'Vyber datum');
    const cases = [
      // saved date, viewed year and month (from 0), note
      ['2027-03-05', 2026, 2, 'Uloženo do: březen 2027'],
      ['2026-04-05', 2026, 2, 'Uloženo do: duben 2026'],
      ['2026-03-31', 2026, 2, ''],
      ['2026-12-01', 2026, 11, ''],
    ];
    for (const [datum, y, m, want] of cases) assert.equal(elsewhereNote(datum, y, m), want, datum);
  });
  withState({ lang: 'en' }, () => {
    assert.equal(elsewhereNote('2027-03-05', 2026, 2), 'Saved to March 2027');
    assert.equal(amountMessage('2x00'), '"2x00" is not an amount: digits, a sign, separators and a currency only.');
  });
});

test('the record of a new item and of an edited one (series, interni and plan kept)', () => {
  assert.deepEqual(buildRecord({ ...FIELDS, proti: 'Spoření' }, null).record, {
    datum: '2026-03-01', typ: 'pohyb', ucet: 'Běžný', kategorie: 'Bydlení', popis: ' Nájem ', castka: -1500,
    interni: 0, plan: 0, protiucet: 'Spoření', link: '',
  });
  assert.equal(buildRecord({ ...FIELDS, proti: 'Běžný' }, null).record.protiucet, '', 'same account as counter-account');
  const edited = LEDGER[4];
  const r = buildRecord({ ...FIELDS, proti: 'Stará banka' }, edited).record;
  assert.deepEqual([r.interni, r.plan, r.link, r.protiucet], [1, 1, 'Lk1', 'Stará banka']);
});

test('day items: flow movements of the day with their ledger positions, transfers marked', () => {
  const ctx = ctxOf(LEDGER);
  const items = dayItems(ctx, '2026-03-14');
  assert.deepEqual(items.map((i) => [i.index, i.transfer]), [[4, true], [5, true]], 'a counter-account not configured still makes a transfer');
  assert.equal(items[0].row, LEDGER[4]);
  assert.deepEqual(dayItems(ctx, '2026-03-15'), []);

  const html = withState({ lang: 'cs' }, () => dayMarkup('2026-03-14', [
    ...items, { row: row('2026-03-20', 'Běžný', -5, { popis: '<img src=x>' }), index: 8, transfer: false },
  ], '2026-03-16'));
  assert.match(html, /<h3>14\. 3\. 2026<\/h3>/);
  assert.match(html, /<div class="di" data-edit="5"><span>⇄ Spoření<span class="badge">převod<\/span><\/span><span><b class="mut">\u22121\u00a0000 Kč<\/b><button class="x" data-i="5">✕<\/button><\/span><\/div>/);
  assert.match(html, /<span>&lt;img src=x&gt;<span class="badge">budoucí<\/span><\/span><span><b class="neg">/);
  assert.match(withState({ lang: 'en' }, () => dayMarkup('2026-03-15', [], TODAY)), /<div class="daylist"><div class="empty-note">no items<\/div><\/div>/);
});

test('Enter confirms a dialog except on a multi-line field or a button with an action of its own', () => {
  // A stand-in for a button inside or outside a group of choices.
  const button = (choice) => ({ tagName: 'BUTTON', type: 'button', matches: () => choice });
  const cases = [
    [{ tagName: 'INPUT', type: 'text' }, true],
    [{ tagName: 'INPUT', type: 'date' }, true],
    [{ tagName: 'INPUT', type: 'checkbox' }, true],
    [{ tagName: 'DIV' }, true],
    [null, true],
    [{ tagName: 'TEXTAREA' }, false],
    [{ tagName: 'BUTTON', type: 'button' }, false],
    [{ tagName: 'BUTTON', type: 'submit' }, false],
    [{ tagName: 'INPUT', type: 'button' }, false],
    [{ tagName: 'A' }, false],
    [button(true), true],
    [button(false), false],
  ];
  for (const [target, want] of cases) assert.equal(enterConfirms(target), want, JSON.stringify(target));
});

test('a pick from a drawn list changes only a select that is still on the page', (t) => {
  globalThis.Event ??= class { constructor(type, o) { this.type = type; this.bubbles = !!o?.bubbles; } };
  const fakeSelect = (connected) => {
    const sel = {
      isConnected: connected, selectedIndex: 0, events: [],
      options: [{ value: 'a' }, { value: 'b' }],
      get value() { return this.options[this.selectedIndex].value; },
      dispatchEvent(e) { this.events.push(e.type); },
    };
    return sel;
  };
  const live = fakeSelect(true);
  assert.equal(pickOption(live, 1), true);
  assert.deepEqual([live.value, live.events], ['b', ['change']]);
  assert.equal(pickOption(live, 1), false, 'the current value: no event');
  assert.deepEqual(live.events, ['change']);
  const detached = fakeSelect(false);
  assert.equal(pickOption(detached, 1), false);
  assert.deepEqual([detached.value, detached.events], ['a', []]);
});
