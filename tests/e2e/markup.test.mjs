// Markup in the user's data is shown as text, never run: payloads in every account, category,
// description and profile name of a fixture appear literally in every tab that renders and in the
// dialogs that show them, and a flag that their handlers would set stays unset.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeHome, isoOffset, HEADER } from './harness.mjs';

const PAYLOADS = [
  '<img src=x onerror="window.__pwned=1">',
  '</td><td>x</td>',
  '"><svg onload=window.__pwned=2>',
  "' onmouseover='window.__pwned=3",
  '<script>window.__pwned=4</script>',
  '&amp; &lt;b&gt; &#60;',
  '<b>bold</b><!--',
  '<iframe srcdoc="<script>parent.__pwned=5</script>">',
];
const ACCOUNTS = [PAYLOADS[0], PAYLOADS[2], PAYLOADS[6], 'Běžný'];
const CATEGORIES = [PAYLOADS[1], PAYLOADS[3], PAYLOADS[5]];
const PROFILES = [PAYLOADS[4], PAYLOADS[7], PAYLOADS[0]];

const quote = (v) => (/[",\n]/.test(v) ? `"${v.replace(/"/g, '""')}"` : v);
const line = (fields) => fields.map((f) => quote(String(f))).join(',');
const today = isoOffset(0);
const LEDGER = [
  HEADER,
  ...ACCOUNTS.map((a) => line([isoOffset(-2), 'kotva', a, '', 'stav účtu', '1000.00', 0, 0, '', ''])),
  ...PAYLOADS.map((p, i) => line([today, 'pohyb', ACCOUNTS[i % ACCOUNTS.length], CATEGORIES[i % CATEGORIES.length], p, `-${10 + i}.00`, 0, 0, '', ''])),
  line([today, 'pohyb', 'Běžný', PAYLOADS[4], PAYLOADS[7], '500.00', 0, 0, '', '']),
].join('\n') + '\n';
const CONFIG = JSON.stringify({
  accounts: ACCOUNTS.map((name) => ({ name, type: 'cash' })),
  categories: { expense: CATEGORIES, income: [PAYLOADS[4]] },
});
const PROFILE_DOC = JSON.stringify({
  active: 'default',
  profiles: [{ id: 'default', name: PROFILES[0] }, { id: 'p1', name: PROFILES[1] }, { id: 'p2', name: PROFILES[2] }],
});

let app;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': LEDGER,
    'Dropbox/Trovanek/cashlark-config.json': CONFIG,
    'Dropbox/Trovanek/cashlark-profiles.json': PROFILE_DOC,
  }));
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

// Nothing of the payloads became markup: no flag, no handler attribute carrying them, none of the
// elements they would make; and which of them the region shows as text.
const inspect = (selector) => app.exec(`
  const root = document.querySelector(arguments[0]);
  const all = [...document.querySelectorAll('*')];
  const handlers = all.filter((e) => [...e.attributes].some((a) => a.name.startsWith('on') && a.value.includes('__pwned')));
  const made = document.querySelectorAll('img[src="x"], iframe, svg[onload], script:not([src])').length
    + [...document.querySelectorAll('b')].filter((b) => b.textContent === 'bold').length;
  return {
    pwned: window.__pwned ?? null,
    handlers: handlers.map((e) => e.tagName),
    made,
    // Text fields show their value, not text content: an edit field holding a payload shows it.
    text: root ? [root.textContent, ...[...root.querySelectorAll('input, textarea')].map((f) => f.value)].join(' ') : '',
  };`, selector);

function assertInert(seen, where) {
  assert.equal(seen.pwned, null, `${where}: a handler ran`);
  assert.deepEqual(seen.handlers, [], `${where}: handler attributes from data`);
  assert.equal(seen.made, 0, `${where}: elements made from data`);
}

const shows = (seen, texts, where) => {
  for (const p of texts) assert.ok(seen.text.includes(p), `${where} does not show ${JSON.stringify(p)} literally`);
};

test('every tab shows the payloads as text and runs none of them', async () => {
  const tabs = await app.exec('return [...document.querySelectorAll(".tabs button[data-tab]")].map((b) => b.dataset.tab);');
  assert.ok(tabs.length >= 4, tabs.join());
  for (const tab of tabs) {
    await app.exec('document.querySelector(`.tabs button[data-tab="${arguments[0]}"]`).click(); return true;', tab);
    await app.waitFor(() => app.exec('return document.querySelector(".tabs button.on")?.dataset.tab === arguments[0];', tab), { message: `tab ${tab}` });
    await app.exec('return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));');
    const side = await inspect('#side');
    assertInert(side, `tab ${tab}`);
    shows(side, ACCOUNTS, `the sidebar on tab ${tab}`);
    const main = await inspect('#main');
    assertInert(main, `tab ${tab}`);
    if (tab === 'month') shows(main, [...PAYLOADS, ...CATEGORIES], 'the month tab');
    if (tab === 'cat') shows(main, CATEGORIES, 'the categories tab');
    if (tab === 'acct') shows(main, ACCOUNTS, 'the accounts tab');
    await app.screenshot(`markup-${tab}`);
  }
});

async function openAndInspect(open, what) {
  await app.exec(open);
  await app.waitFor(() => app.exec('return document.getElementById("modalRoot").children.length > 0;'), { message: what });
  const seen = await inspect('#modalRoot');
  assertInert(seen, what);
  return seen;
}

async function closeDialog() {
  await app.exec('window.__cashlarkTest.closeModal(); return true;');
}

test('dialogs show the payloads as text: about with the profiles, the editor, a balance, a day', async () => {
  const about = await openAndInspect('document.getElementById("btnAbout").click(); return true;', 'the About dialog');
  shows(about, PROFILES, 'the About dialog');
  await app.screenshot('markup-about');
  await closeDialog();

  const editor = await openAndInspect('document.getElementById("btnAdd").click(); return true;', 'the item editor');
  shows(editor, ACCOUNTS, 'the item editor');
  await closeDialog();

  const balance = await openAndInspect(
    '[...document.querySelectorAll("#side .acct")].find((e) => e.dataset.acct === arguments[0]).click(); return true;'.replace('arguments[0]', JSON.stringify(ACCOUNTS[1])),
    'the balance dialog');
  shows(balance, [ACCOUNTS[1]], 'the balance dialog');
  await closeDialog();

  const day = await openAndInspect(`window.__cashlarkTest.openDay(${JSON.stringify(today)}); return true;`, 'the day dialog');
  shows(day, PAYLOADS, 'the day dialog');
  await app.screenshot('markup-day');
  await closeDialog();
  assertInert(await inspect('body'), 'the whole page at the end');
});
