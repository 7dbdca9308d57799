// The language switch and the markup of the main area's frame, checked without a browser: the
// document is a small stand-in holding just what applyLang touches.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import * as i18n from '../src/i18n.js';
import { mainTitle, mainMarkup, steppedView, ledgerIsEmpty } from '../src/render.js';
import { withState } from './with-state.mjs';

const { applyLang, TITLE_BUTTONS } = i18n;
const indexHtml = readFileSync(new URL('../index.html', import.meta.url), 'utf8');

function fakeDocument(ids) {
  const els = Object.fromEntries(ids.map((id) => [id, { id, textContent: '', title: 'untouched' }]));
  return {
    els,
    documentElement: { lang: '' },
    getElementById: (id) => els[id] || null,
  };
}

test('the static document carries the Czech texts and tooltips of the language table', () => {
  for (const b of TITLE_BUTTONS) {
    const m = indexHtml.match(new RegExp(`<button id="${b.id}"([^>]*)>([^<]*)</button>`));
    assert.ok(m, `${b.id} present`);
    assert.equal(m[2], b.cs, `${b.id} text`);
    const title = m[1].match(/title="([^"]*)"/);
    assert.equal(title ? title[1] : null, b.tipCs, `${b.id} tooltip`);
  }
  // order of the title bar: brand, six actions, spacer, About, window buttons
  const order = [...indexHtml.matchAll(/id="(btn\w+|wMin|wClose)"|class="(spacer|brand|wbtns)"/g)]
    .map((m) => m[1] || m[2]);
  assert.deepEqual(order, ['brand', 'btnAdd', 'btnUndo', 'btnImport', 'btnExport', 'btnDelMonth',
    'btnDelAll', 'spacer', 'btnAbout', 'wbtns', 'wMin', 'wClose']);
  assert.match(indexHtml, /<html lang="cs">/);
  assert.ok(indexHtml.indexOf('assets/fonts.css') < indexHtml.indexOf('style.css'));
  assert.match(indexHtml, /<script src="app.js"><\/script>\s*<\/body>/);
});

test('applyLang switches tables, document language and title-bar texts', (t) => {
  const doc = fakeDocument(TITLE_BUTTONS.map((b) => b.id).filter((id) => id !== 'btnExport'));
  globalThis.document = doc;
  t.after(() => { delete globalThis.document; });

  withState({ lang: 'en' }, () => {
    applyLang();
    assert.equal(doc.documentElement.lang, 'en');
    assert.equal(i18n.MONTHS[0], 'January');
    assert.equal(i18n.DOW[0], 'Mon');
    assert.equal(doc.els.btnAdd.textContent, '+ Item');
    assert.equal(doc.els.btnUndo.textContent, '↶ Undo');
    assert.equal(doc.els.btnUndo.title, 'Undo last change (Ctrl+Z) · redo: Ctrl+Shift+Z or Ctrl+Y');
    assert.equal(doc.els.btnAbout.textContent, 'ⓘ About');
    assert.equal(doc.els.btnAdd.title, 'New item (Ctrl+N)', 'the Add button names its shortcut');
  });

  withState({ lang: 'cs' }, () => {
    applyLang();
    assert.equal(doc.documentElement.lang, 'cs');
    assert.equal(i18n.MONTHS[11], 'Prosinec');
    assert.equal(i18n.DOW[6], 'Ne');
    assert.equal(doc.els.btnAdd.textContent, '+ Položka');
    assert.equal(doc.els.btnDelAll.title, 'Smazat všechna data');
    assert.equal(doc.els.btnAbout.textContent, 'ⓘ O aplikaci');
  });
});

test('stepping: months wrap over the year in the Month tab, other tabs move the year only', () => {
  const cases = [
    // tab, year, month, d, expected year, month
    ['month', 2026, 0, -1, 2025, 11],
    ['month', 2025, 11, 1, 2026, 0],
    ['month', 2026, 5, 1, 2026, 6],
    ['month', 2026, 5, -1, 2026, 4],
    ['year', 2026, 0, -1, 2025, 0],
    ['year', 2026, 11, 1, 2027, 11],
    ['cat', 2026, 3, 1, 2027, 3],
  ];
  for (const [tab, y, m, d, wy, wm] of cases) {
    assert.deepEqual(steppedView(tab, y, m, d), { viewYear: wy, viewMonth: wm }, `${tab} ${y}-${m} ${d}`);
  }
});

test('titles of the four tabs in both languages', () => {
  const cases = [
    ['cs', 'month', 'Leden 2026'],
    ['en', 'month', 'January 2026'],
    ['cs', 'year', 'Roční přehled 2026'],
    ['en', 'year', 'Yearly overview 2026'],
    ['cs', 'cat', 'Kategorie 2026'],
    ['en', 'acct', 'Accounts'],
  ];
  for (const [lang, tab, want] of cases) {
    withState({ lang, tab, viewYear: 2026, viewMonth: 0 }, () => {
      assert.equal(mainTitle(), want, `${lang} ${tab}`);
    });
  }
});

const ROW = { datum: '2026-01-05', typ: 'pohyb', ucet: 'Účet', kategorie: '', popis: 'x', castka: -1,
  interni: 0, plan: 0, protiucet: '', link: '' };

test('main area: welcome panel while empty except in Accounts; arrows only in Month and Year', () => {
  const cases = [
    // tab, ledger rows, welcome shown, arrows shown
    ['month', [], true, true],
    ['year', [], true, true],
    ['cat', [], true, false],
    ['acct', [], false, false],
    ['month', [ROW], false, true],
    ['acct', [ROW], false, false],
  ];
  for (const [tab, ledger, hero, arrows] of cases) {
    // These rows have no anchor, so the reminder banner would stand above the top bar: closed here.
    withState({ tab, ledger, lang: 'cs', reanchorDismissed: true }, () => {
      const html = mainMarkup();
      const label = `${tab} with ${ledger.length} rows`;
      assert.equal(ledgerIsEmpty(), hero, label);
      assert.equal(html.includes('class="empty-hero"'), hero, label);
      assert.equal(html.includes('id="ehAcct"'), hero, label);
      assert.equal(html.includes('id="prev"') && html.includes('id="next"'), arrows, label);
      assert.ok(html.startsWith('<div class="topbar"><div class="monthbar"><div class="nav">'), label);
      // four tabs in order, the open one marked
      const tabs = [...html.matchAll(/<button data-tab="(\w+)"( class="on")?>/g)];
      assert.deepEqual(tabs.map((m) => m[1]), ['month', 'year', 'cat', 'acct'], label);
      assert.deepEqual(tabs.filter((m) => m[2]).map((m) => m[1]), [tab], label);
    });
  }
});

test('welcome panel and tab names follow the language', () => {
  withState({ tab: 'month', ledger: [], lang: 'en' }, () => {
    const html = mainMarkup();
    assert.match(html, /<div class="eh-title">Welcome to Cashlark<\/div>/);
    assert.match(html, />Enter account balances</);
    assert.match(html, />Add item</);
    assert.match(html, /data-tab="cat">Categories</);
  });
  withState({ tab: 'month', ledger: [], lang: 'cs' }, () => {
    const html = mainMarkup();
    assert.match(html, /<div class="eh-title">Vítej v Cashlark<\/div>/);
    assert.match(html, /class="toolbtn primary">Zadat stavy účtů</);
    assert.match(html, /data-tab="acct">Účty</);
  });
});

test('dates are written in the form of the page language', () => {
  const cases = [
    // iso, Czech date, Czech day, English date, English day
    ['2026-12-15', '15. 12. 2026', '15. 12.', '15 Dec 2026', '15 Dec'],
    ['2026-01-05', '5. 1. 2026', '5. 1.', '5 Jan 2026', '5 Jan'],
    ['2025-05-31', '31. 5. 2025', '31. 5.', '31 May 2025', '31 May'],
  ];
  for (const [iso, csDate, csDay, enDate, enDay] of cases) {
    withState({ lang: 'cs' }, () => {
      assert.equal(i18n.fmtDate(iso), csDate);
      assert.equal(i18n.fmtDay(iso), csDay);
    });
    withState({ lang: 'en' }, () => {
      assert.equal(i18n.fmtDate(iso), enDate);
      assert.equal(i18n.fmtDay(iso), enDay);
    });
  }
});

test('counted nouns take the form their count asks for', () => {
  const word = (n) => i18n.plural(n, ['účet', 'účty', 'účtů'], ['account', 'accounts']);
  const cases = [[0, 'účtů', 'accounts'], [1, 'účet', 'account'], [2, 'účty', 'accounts'], [4, 'účty', 'accounts'],
    [5, 'účtů', 'accounts'], [11, 'účtů', 'accounts'], [22, 'účtů', 'accounts']];
  for (const [n, cs, en] of cases) {
    withState({ lang: 'cs' }, () => assert.equal(word(n), cs, `cs ${n}`));
    withState({ lang: 'en' }, () => assert.equal(word(n), en, `en ${n}`));
  }
});
