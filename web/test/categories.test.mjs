// Category lists, their Czech order and the edits of category management, over small ledgers;
// the Categories tab's tables and management rows as the user reads them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  usedCategories, manualCats, allCategories, sortCategories,
  withCategoryAdded, withCategoryRenamed, withCategoryDeleted,
} from '../src/model/categories.js';
import { catTables, renderCat, catManageRows, catDatalist } from '../src/views/categories.js';
import { withState } from './with-state.mjs';

let rev = 0;
const ctxOf = (ledger, categories = { expense: [], income: [] }) =>
  ({ ledger, config: { accounts: [{ name: 'Běžný', type: 'cash' }], categories }, today: '2026-03-14', rev: ++rev });
const row = (datum, castka, kategorie, extra = {}) => ({
  datum, typ: 'pohyb', ucet: 'Běžný', kategorie, popis: '', castka, interni: 0, plan: 0, protiucet: '', link: '', ...extra,
});
const NB = '\u00a0';

test('Czech order: č after c, ch after h, ř after r, accented vowels next to their base letter', () => {
  assert.deepEqual(sortCategories(['čaj', 'ch', 'cukr', 'hra', 'ředitel', 'rum', 'éra', 'ex', 'dárky', 'ibis', 'Auto', 'zdraví', 'žrádlo']),
    ['Auto', 'cukr', 'čaj', 'dárky', 'éra', 'ex', 'hra', 'ch', 'ibis', 'rum', 'ředitel', 'zdraví', 'žrádlo']);
});

test('the used lists follow edits of a few rows as a count of the whole ledger gives them', () => {
  // Edits as the page makes them: a row replaced by a new object (another category, another sign,
  // a zero amount, an anchor), several at once, a row added, an earlier array put back (undo).
  const names = ['Jídlo', 'Výplata', 'Čistírna', 'Nájem', ''];
  let seed = 7;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const pick = (list) => list[Math.floor(random() * list.length)];
  const money = () => pick([-500, -20, 0, 15, 3000]);
  const fresh = (ledger, kind) => sortCategories([...new Set(ledger
    .filter((r) => r.typ === 'pohyb' && r.kategorie && (kind === 'income' ? r.castka > 0 : r.castka < 0))
    .map((r) => r.kategorie))]);
  const ledger = Array.from({ length: 12 }, (_, i) => row(`2026-01-${10 + i}`, money(), pick(names)));
  const saved = [];
  for (let step = 0; step < 400; step++) {
    const i = Math.floor(random() * ledger.length);
    const what = random();
    if (what < 0.1 && saved.length) {
      const back = saved.pop();
      ledger.length = 0;
      ledger.push(...back);
    } else {
      saved.push(ledger.slice());
      if (what < 0.5) ledger[i] = { ...ledger[i], kategorie: pick(names) };
      else if (what < 0.8) ledger[i] = { ...ledger[i], castka: money() };
      else if (what < 0.85) ledger[i] = { ...ledger[i], typ: ledger[i].typ === 'pohyb' ? 'kotva' : 'pohyb' };
      else if (what < 0.95) for (let k = 0; k < 3; k++) ledger[(i + k) % ledger.length] = row('2026-02-01', money(), pick(names));
      else ledger.push(row('2026-03-01', money(), pick(names)));
    }
    const ctx = ctxOf(ledger);
    for (const kind of ['income', 'expense']) assert.deepEqual(usedCategories(ctx, kind), fresh(ledger, kind), `step ${step} ${kind}`);
  }
});

test('used, manual and all lists of each kind', () => {
  const ledger = [
    row('2026-01-02', -100, 'Jídlo'),
    row('2026-01-03', 2000, 'Výplata'),
    row('2026-01-04', 50, 'Jídlo'),          // a refund: Jídlo is used in both kinds
    row('2026-01-05', 0, 'Nula'),            // zero amount: in neither kind
    row('2026-01-06', -30, ''),              // uncategorised: no name
    row('2026-01-07', -30, 'Čistírna', { protiucet: 'Spoření' }), // transfers and plans count too
    { ...row('2026-01-08', 5000, 'Kotva'), typ: 'kotva' },         // anchors never do
    row('2026-01-09', -10, 'Jídlo'),
  ];
  const ctx = ctxOf(ledger, { expense: ['Cestování', 'Jídlo', ''], income: ['Dary'] });
  assert.deepEqual(usedCategories(ctx, 'expense'), ['Čistírna', 'Jídlo']);
  assert.deepEqual(usedCategories(ctx, 'income'), ['Jídlo', 'Výplata']);
  assert.deepEqual(manualCats(ctx, 'expense'), ['Cestování', 'Jídlo', '']);
  assert.deepEqual(allCategories(ctx, 'expense'), ['Cestování', 'Čistírna', 'Jídlo']);
  assert.deepEqual(allCategories(ctx, 'income'), ['Dary', 'Jídlo', 'Výplata']);
  // absent lists count as empty
  assert.deepEqual(manualCats({ ledger: [], config: {}, rev: ++rev }, 'income'), []);
  assert.deepEqual(allCategories({ ledger: [], config: null, rev: ++rev }, 'income'), []);
  // the lists follow a changed ledger (new revision)
  ledger.push(row('2026-01-10', -5, 'Auto'));
  assert.deepEqual(usedCategories({ ...ctx, rev: ++rev }, 'expense'), ['Auto', 'Čistírna', 'Jídlo']);
});

test('adding a name by hand', () => {
  const ctx = ctxOf([row('2026-01-02', -100, 'Jídlo')], { expense: ['Cestování'], income: [] });
  assert.deepEqual(withCategoryAdded(ctx, 'expense', '  Dárky  '), { expense: ['Cestování', 'Dárky'], income: [] });
  assert.equal(withCategoryAdded(ctx, 'expense', 'Jídlo'), null, 'already used in that kind');
  assert.equal(withCategoryAdded(ctx, 'expense', 'Cestování'), null, 'already in the list');
  assert.equal(withCategoryAdded(ctx, 'expense', '   '), null);
  assert.deepEqual(withCategoryAdded(ctx, 'income', 'Jídlo'), { expense: ['Cestování'], income: ['Jídlo'] }, 'the other kind');
  assert.deepEqual(withCategoryAdded(ctx, 'expense', 'jídlo').expense, ['Cestování', 'jídlo'], 'case-sensitive');
  assert.deepEqual(withCategoryAdded({ ledger: [], config: {}, rev: ++rev }, 'income', 'Dary'), { expense: [], income: ['Dary'] });
  assert.deepEqual(ctx.config.categories.expense, ['Cestování'], 'the configuration given is not changed');
});

test('renaming renames every row of both signs and merges into an existing name', () => {
  const ledger = [
    row('2026-01-02', -100, 'Jidlo'),
    row('2026-01-03', 40, 'Jidlo'),
    { ...row('2026-01-04', 900, 'Jidlo'), typ: 'kotva' },
    row('2026-01-05', -200, 'Jídlo'),
    row('2026-01-06', -300, 'Bydlení'),
  ];
  const before = JSON.stringify(ledger);
  const ctx = ctxOf(ledger, { expense: ['Jídlo', 'Dárky', 'Jidlo'], income: ['Jidlo'] });
  const r = withCategoryRenamed(ctx, 'expense', 'Jidlo', ' Jídlo ');
  assert.deepEqual(r.ledger.map((x) => x.kategorie), ['Jídlo', 'Jídlo', 'Jídlo', 'Jídlo', 'Bydlení']);
  assert.deepEqual(r.categories, { expense: ['Jídlo', 'Dárky'], income: ['Jidlo'] }, 'merged once, the other kind untouched');
  assert.equal(r.ledger[4], ledger[4], 'unchanged rows stay the same objects');
  assert.notEqual(r.ledger[0], ledger[0]);
  assert.equal(JSON.stringify(ledger), before, 'the ledger given is not changed');
  assert.deepEqual(usedCategories({ ...ctx, ledger: r.ledger, rev: ++rev }, 'expense'), ['Bydlení', 'Jídlo']);

  assert.equal(withCategoryRenamed(ctx, 'expense', 'Jidlo', '   '), null);
  assert.equal(withCategoryRenamed(ctx, 'expense', 'Jidlo', 'Jidlo '), null, 'same name after trimming');
});

test('deleting clears the category on every row and from the kind\'s list', () => {
  const ledger = [row('2026-01-02', -100, 'Jídlo'), row('2026-01-03', 40, 'Jídlo'), row('2026-01-04', -5, 'Jídlo bio')];
  const ctx = ctxOf(ledger, { expense: ['Jídlo', 'Dárky'], income: ['Jídlo'] });
  const r = withCategoryDeleted(ctx, 'expense', 'Jídlo');
  assert.deepEqual(r.ledger.map((x) => x.kategorie), ['', '', 'Jídlo bio']);
  assert.deepEqual(r.categories, { expense: ['Dárky'], income: ['Jídlo'] });
  assert.equal(ledger[0].kategorie, 'Jídlo');
});

test('tables: income largest first, expense largest first, ties in order of first occurrence', () => {
  const map = new Map([
    ['A', { inc: 0, exp: -100 }], ['B', { inc: 300, exp: -100 }], ['C', { inc: 300, exp: 0 }],
    ['D', { inc: 0, exp: -500 }], ['Z', { inc: 0, exp: 0 }], ['E', { inc: 50, exp: 0 }],
  ]);
  const t = catTables(map);
  assert.deepEqual(t.income, [['B', 300], ['C', 300], ['E', 50]]);
  assert.deepEqual(t.expense, [['D', -500], ['A', -100], ['B', -100]]);
  assert.equal(t.incomeTotal, 650);
  assert.equal(t.expenseTotal, -700);
});

const tableRows = (html, n) => {
  const t = [...html.matchAll(/<table class="year">.*?<\/table>/g)][n][0];
  return [...t.matchAll(/<tr( class="sum")?>(.*?)<\/tr>/g)].slice(1)
    .map((m) => [...m[2].matchAll(/<td([^>]*)>(.*?)<\/td>/g)].map((c) => `${c[1].trim()}|${c[2]}`));
};

test('the tab for the viewed month and year, with markup in names shown literally', () => {
  const ledger = [
    row('2026-03-02', -100, '<b>x</b>'),
    row('2026-03-03', -50, ''),
    row('2026-04-03', 2000, 'Výplata'),
    row('2025-03-03', -999, 'Loni'),
  ];
  const config = { accounts: [{ name: 'Běžný', type: 'cash' }], categories: { expense: ['Plán "A"'], income: [] } };
  const view = { ledger, config, viewYear: 2026, viewMonth: 2, rev: ++rev };

  const year = withState({ ...view, catPeriod: 'year', lang: 'cs' }, renderCat);
  assert.match(year, /<div class="segbtns wrap" id="catPeriodSel"><button data-p="month">Měsíc — Březen 2026<\/button><button data-p="year" class="on">Rok 2026<\/button><\/div>/);
  assert.match(year, /<div class="side-h">Příjmy — Rok 2026<\/div>/);
  assert.deepEqual(tableRows(year, 0), [['|Výplata', `class="pos"|2${NB}000 Kč`], ['|Celkem', `class="pos"|2${NB}000 Kč`]]);
  assert.deepEqual(tableRows(year, 1), [
    ['|&lt;b&gt;x&lt;/b&gt;', `class="neg"|\u2212100 Kč`], ['|(bez kategorie)', `class="neg"|\u221250 Kč`],
    ['|Celkem', `class="neg"|\u2212150 Kč`]]);

  const month = withState({ ...view, catPeriod: 'month', lang: 'en', rev: ++rev }, renderCat);
  assert.match(month, /<div class="side-h">Income — March 2026<\/div>/);
  assert.deepEqual(tableRows(month, 0), [['colspan="2" class="empty-note"|no data'], ['|Total', 'class="pos"|0 Kč']]);
  assert.match(month, /\(no category\)/);
  assert.match(month, /<input id="cmAddE" placeholder="new expense category…"><button class="toolbtn tiny" data-add="expense">\+ add<\/button>/);

  withState({ ...view, lang: 'cs', rev: ++rev }, () => {
    const rows = catManageRows('expense');
    assert.equal(rows, [
      '<div class="cm-row"><input class="cm-name" data-kind="expense" data-orig="&lt;b&gt;x&lt;/b&gt;" value="&lt;b&gt;x&lt;/b&gt;"><button class="toolbtn tiny danger cm-del" data-kind="expense" data-name="&lt;b&gt;x&lt;/b&gt;">✕</button></div>',
      '<div class="cm-row"><input class="cm-name" data-kind="expense" data-orig="Loni" value="Loni"><button class="toolbtn tiny danger cm-del" data-kind="expense" data-name="Loni">✕</button></div>',
      '<div class="cm-row"><input class="cm-name" data-kind="expense" data-orig="Plán &quot;A&quot;" value="Plán &quot;A&quot;"><span class="badge" title="zatím u žádné položky">nepoužitá</span><button class="toolbtn tiny danger cm-del" data-kind="expense" data-name="Plán &quot;A&quot;">✕</button></div>',
    ].join(''));
    assert.equal(catManageRows('income').includes('nepoužitá'), false);
    assert.equal(catDatalist('catlist-in', 'income'), '<datalist id="catlist-in"><option value="Výplata"></option></datalist>');
  });
  withState({ ledger: [row('2026-01-01', 0, 'Nula')], config, lang: 'cs', rev: ++rev }, () => {
    assert.equal(catManageRows('income'), '<div class="empty-note">žádné kategorie</div>');
  });
});
