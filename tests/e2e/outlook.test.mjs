// The cash outlook in the real program: an account that the others cover in the sum is still
// watched against its own minimum (sidebar and chart), a minimum set in the Accounts tab moves the
// warning, the chart's tip follows the keys to a day with an item, and a series repeated for the
// next twelve months runs into the next year on working days. Amounts as shown: groups split by
// U+00A0, the minus sign U+2212.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeHome, readData, isoOffset, HEADER } from './harness.mjs';
import { isWorkingDay } from '../../web/src/model/holidays.js';

const NB = '\u00a0';
const MINUS = '\u2212';
const today = isoOffset(0);
const fmtCz = (iso) => iso.split('-').map(Number).reverse().join('. ');

const csv = (lines) => [HEADER, ...lines].join('\n') + '\n';
const FILES = {
  'Dropbox/Trovanek/cashlark.csv': csv([
    `${today},kotva,Běžný,,stav účtu,500.00,0,0,,`,
    `${today},kotva,Spoření,,stav účtu,50000.00,0,0,,`,
    `${today},pohyb,Běžný,Služby,Internet,-500.00,0,0,,`,
    `${isoOffset(5)},pohyb,Běžný,Bydlení,Nájem,-1720.00,0,0,,`,
    `${isoOffset(10)},pohyb,Běžný,Mzda,Výplata,3000.00,0,0,,`,
  ]),
  'Dropbox/Trovanek/cashlark-config.json': JSON.stringify({
    accounts: [{ name: 'Běžný', type: 'cash' }, { name: 'Spoření', type: 'cash' }, { name: 'Úvěr', type: 'loan' }],
    lang: 'cs',
  }),
};

let app;
before(async () => {
  app = await startApp(await makeHome(FILES));
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

const warnings = () => app.exec(`return [...document.querySelectorAll('#side .below-min')].map((w) =>
  [w.dataset.acct, w.querySelector('span').textContent, w.querySelector('b').textContent]);`);
const openTab = async (tab) => {
  await app.click(`.tabs button[data-tab="${tab}"]`);
  await app.waitFor(() => app.exec('return document.querySelector(".tabs button.on").dataset.tab === arguments[0]', tab));
};
const setField = (css, value) => app.exec('const f = document.querySelector(arguments[0]); f.value = ""; f.focus();', css)
  .then(() => app.type(css, value));

test('an account below its minimum is named in the sidebar and marked in the chart; the minimum is set in the Accounts tab', async () => {
  // Covered by the savings in the sum, the current account still goes to −1 220 on its own.
  assert.deepEqual(await warnings(), [['Běžný', '⚠ Pod minimemBěžný', `${fmtCz(isoOffset(5))}${MINUS}1${NB}220 Kč`]]);
  assert.equal(await app.exec('return [...document.querySelectorAll("#side .flow-row.warn")].filter((r) => r.textContent.includes("Pod nulou")).length'), 0);

  await openTab('acct');
  assert.deepEqual(await app.exec('return [...document.querySelectorAll("#accList .cfg-row")].map((r) => r.querySelector(".ai-min").tagName + ":" + (r.querySelector(".ai-min").value ?? ""))'),
    ['INPUT:0', 'INPUT:0', 'SPAN:']);
  await setField('#accList .cfg-row[data-ai="0"] .ai-min', '-2 000');
  await setField('#accList .cfg-row[data-ai="1"] .ai-min', '60000');
  await app.click('#saveAcc');
  await app.waitFlash(/Účty uloženy/);
  assert.deepEqual(await warnings(), [['Spoření', '⚠ Pod minimemSpoření', `${fmtCz(today)}50${NB}000 Kč`]]);
  const config = await app.waitFor(async () => {
    const c = JSON.parse(await readData(app.home, 'cashlark-config.json'));
    return c.accountMinimums ? c : null;
  }, { message: 'the minimums saved' });
  assert.deepEqual(config.accountMinimums, { Běžný: -2000, Spoření: 60000 });

  await openTab('year');
  await app.waitFor(() => app.exec('return !!document.querySelector("#cashOutlook svg.olchart")'), { message: 'outlook chart' });
  const marks = await app.exec(`const c = document.querySelector('#cashOutlook');
    return { min: [...c.querySelectorAll('.ol-mark.min')].map((m) => [m.dataset.acct, m.dataset.date, m.textContent]),
      zeroMarks: c.querySelectorAll('.ol-mark.zero').length, zeroLine: c.querySelectorAll('line.zero').length,
      low: c.querySelector('.ol-low-lbl').textContent, head: c.querySelector('.side-h').textContent };`);
  assert.deepEqual(marks.min, [['Spoření', today, `pod minimem: Spoření ${today.slice(8, 10).replace(/^0/, '')}. ${Number(today.slice(5, 7))}.`]]);
  assert.equal(marks.zeroMarks, 0, 'the sum never goes below zero');
  assert.equal(marks.zeroLine, 0, 'a sum far from zero is drawn on its own scale');
  assert.match(marks.head, /^Výhled hotovosti/);
  // The lowest point of the sum: 50 500 − 500 today… then the rent.
  assert.equal(marks.low, `nejníže ${isoOffset(5).slice(8, 10).replace(/^0/, '')}. ${Number(isoOffset(5).slice(5, 7))}. 48${NB}780 Kč`);

  // The keys walk the days: the tip names the day, the sum and the day's items.
  await app.exec('document.querySelector("#cashOutlook svg.olchart").focus()');
  await app.waitFor(() => app.exec('return document.getElementById("olTip").dataset.date === arguments[0]', today));
  await app.keys('\uE00F'); // Page Down: the next day with items
  await app.waitFor(() => app.exec('return document.getElementById("olTip").dataset.date === arguments[0]', isoOffset(5)), { message: 'tip on the rent day' });
  const tip = await app.text('#olTip');
  assert.ok(tip.startsWith(fmtCz(isoOffset(5))), tip);
  assert.ok(tip.includes(`48${NB}780 Kč`) && tip.includes('Nájem') && tip.includes(`${MINUS}1${NB}720 Kč`), tip);
  await app.screenshot('outlook-year-cs');

  // Each account on its own line: one path per cash account.
  await app.click('#outlookMode button[data-o="each"]');
  await app.waitFor(() => app.exec('return document.querySelectorAll("#cashOutlook .ol-line.acct").length === 2'), { message: 'two account lines' });
  // The current account goes below zero: the zero line is drawn and labelled.
  assert.deepEqual(await app.exec(`const c = document.querySelector('#cashOutlook');
    const z = c.querySelector('line.zero');
    return [!!z, [...c.querySelectorAll('.ylbl')].some((t) => t.textContent === '0' && Math.abs(Number(t.getAttribute('y')) - 3 - Number(z.getAttribute('y1'))) < 0.2)];`), [true, true]);
  await app.screenshot('outlook-year-each-cs');
});

test('a series repeated for the next twelve months runs into the next year, moved to working days', async () => {
  await openTab('month');
  const idx = await app.waitFor(() => app.exec(`const r = [...document.querySelectorAll('#main .erow')].find((e) => e.querySelector('.ie-popis').textContent === 'Internet');
    return r ? r.dataset.idx : null;`), { message: 'the Internet row' });
  await app.click(`#main .erow[data-idx="${idx}"] .mli-reg`);
  await app.click('#mRange button[data-r="next"]');
  assert.equal(await app.exec('return document.querySelector(".mgrid").classList.contains("hidden")'), true);
  await app.click('#mShift button[data-s="after"]');
  await app.screenshot('outlook-repeat-dialog-cs');
  await app.click('#modalRoot #save');
  await app.waitFlash('Série: 12 nových, 0 připojeno (bez duplikátů).');

  const internet = async () => (await readData(app.home, 'cashlark.csv')).trim().split('\n').slice(1).map((l) => l.split(','))
    .filter((c) => c[4] === 'Internet');
  const rows = await app.waitFor(async () => { const r = await internet(); return r.length === 13 ? r : null; }, { message: 'the series saved' });
  const link = rows[0][9];
  assert.match(link, /^L[0-9a-z]+$/);
  assert.ok(rows.every((c) => c[9] === link), 'one series');
  const dates = rows.map((c) => c[0]).sort();
  assert.equal(dates[0], today, 'the source keeps its date');
  const y = Number(today.slice(0, 4));
  const m = Number(today.slice(5, 7));
  const lastMonth = `${y + 1}-${String(m).padStart(2, '0')}`;
  assert.ok(dates[12].startsWith(lastMonth) || dates[12] > `${lastMonth}-27`, `last copy in ${lastMonth}: ${dates[12]}`);
  for (const d of dates.slice(1)) assert.ok(isWorkingDay(d), `${d} is a working day`);

  // The delete question now offers this and the following rows.
  await app.click(`#main .erow[data-idx="${idx}"] .mli-del`);
  assert.equal(await app.text('#delFrom'), 'Smazat tento a další (13)');
  await app.click('#modalRoot .actions .toolbtn');
});

test('a balance entered as of another day is stored on that day and leaves today\'s as it is', async () => {
  const yesterday = isoOffset(-1);
  await app.openBalance('Spoření');
  await app.exec('const d = document.getElementById("f_date"); d.value = arguments[0]; d.dispatchEvent(new Event("change"));', yesterday);
  await app.exec('const f = document.getElementById("f_val"); f.value = "41 000"; f.focus();');
  await app.click('#modalRoot #save');
  await app.waitFlash(/^Stav nastaven\./);
  const anchors = await app.waitFor(async () => {
    const lines = (await readData(app.home, 'cashlark.csv')).trim().split('\n').filter((l) => l.includes(',kotva,Spoření,'));
    return lines.length === 2 ? lines : null;
  }, { message: 'the anchor of yesterday saved' });
  assert.deepEqual(anchors.map((l) => l.split(',').slice(0, 6).join(',')).sort(),
    [`${yesterday},kotva,Spoření,,stav účtu,41000.00`, `${today},kotva,Spoření,,stav účtu,50000.00`].sort());
  assert.equal(await app.text('#side .acct[data-acct="Spoření"] .vl'), `50${NB}000 Kč`);
});
