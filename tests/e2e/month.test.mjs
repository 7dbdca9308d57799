// The Month tab in the real program: calendar, expense panel and the always-open item list with
// its search, row saves, and the series dialogs. The ledger lies in the current month, so the tab
// shows it at start; positions in the ledger file are fixed, which the rows' data-idx follow.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeHome, readData, writeFiles, KEY, HEADER, isoOffset } from './harness.mjs';

const NB = '\u00a0';
const MINUS = '\u2212';
const pad = (n) => String(n).padStart(2, '0');
const now = new Date();
const Y = now.getFullYear();
const M0 = now.getMonth();
const D = (day, m0 = M0) => {
  const d = new Date(Y, m0, day);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
};
const today = isoOffset(0);
const daysInMonth = new Date(Y, M0 + 1, 0).getDate();
const blanks = (new Date(Y, M0, 1).getDay() + 6) % 7;

const csv = (lines) => [HEADER, ...lines].join('\n') + '\n';
const configIn = (lang) => JSON.stringify({
  lang,
  accounts: [
    { name: 'Běžný', type: 'cash' }, { name: 'Spoření', type: 'cash' },
    { name: 'Hypotéka', type: 'loan' }, { name: 'Byt', type: 'asset' },
  ],
});
const config = configIn('cs');
const LINES = [
  `${D(1)},kotva,Běžný,,stav účtu,10000.00,0,0,,`, // 0
  `${D(5)},pohyb,Běžný,Jídlo,Albert,-850.00,0,0,,`, // 1
  `${D(2)},pohyb,Běžný,Bydlení,Nájem,-15000.00,0,1,,Lnajem`, // 2
  `${D(2, M0 - 1)},pohyb,Běžný,Bydlení,Nájem,-15000.00,0,1,,Lnajem`, // 3
  `${D(2, M0 + 1)},pohyb,Běžný,Bydlení,Nájem,-15000.00,0,1,,Lnajem`, // 4
  `${D(5)},pohyb,Běžný,Mzda,Výplata,42000.00,0,0,,`, // 5
  `${D(8)},pohyb,Běžný,,Na spoření,-5000.00,0,0,Spoření,`, // 6
  `${D(20)},pohyb,Hypotéka,,Úrok,-300.00,0,0,,`, // 7: loan, shown nowhere in the tab
  ...[1, 2, 3, 4, 5, 6, 7].map((k) => `${D(15)},pohyb,Běžný,Jídlo,Káva ${k},-50.00,0,0,,`), // 8–14
  `${D(25)},pohyb,Běžný,Zábava,Kino,-300.00,0,0,,`, // 15
  `${Y}-${pad((M0 + 6) % 12 + 1)}-02,pohyb,Běžný,Jiná,Nájem,-15000.00,0,0,,`, // 16: a one-off twin of the rent, half a year away
  `${D(28)},pohyb,Běžný,,Převod,-100.00,0,0,Zrušený účet,`, // 17: counter-account no longer known
];
const LEDGER = csv(LINES);

let app;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': LEDGER,
    'Dropbox/Trovanek/cashlark-config.json': config,
  }));
  await app.waitFor(() => app.exec('return !!document.querySelector("#main .erow")'), { message: 'month list' });
});
after(async () => { await app?.close(); });

const file = () => readData(app.home, 'cashlark.csv');
const fileLines = async () => (await file()).trimEnd().split('\n').slice(1);
const waitFile = (pred, message) => app.waitFor(async () => {
  const l = await fileLines();
  return pred(l) ? l : null;
}, { message });
const el = async (css) => app.$(css);
// A row at rest is drawn with light cells; a press on one turns the row into fields.
async function setField(css, text) {
  await app.click(css);
  const id = await el(css);
  await app.cmd('POST', `/element/${id}/clear`, {});
  if (text) await app.cmd('POST', `/element/${id}/value`, { text });
}
const rowCss = (idx) => `#main .erow[data-idx="${idx}"]`;
// What a row's cell shows: the value of a field, the text of a light cell.
const shownValue = (css) => app.exec('const f = document.querySelector(arguments[0]); return f.matches("input, select") ? f.value : f.textContent;', css);
// The rows the list shows (the search and the sign filter hide the others).
const listIdx = () => app.exec('return [...document.querySelectorAll("#main .erow")].filter((r) => r.offsetParent !== null).map((r) => Number(r.dataset.idx));');
const modalOpen = () => app.exec('return document.getElementById("modalRoot").children.length > 0');
const sideText = () => app.exec('return document.getElementById("side").textContent');
// The month tab at full width and below 1100 px, where the expense panel gives way.
async function shots(lang) {
  await app.cmd('POST', '/window/rect', { width: 1920, height: 1080 });
  await app.screenshot(`month-${lang}-1920`);
  await app.cmd('POST', '/window/rect', { width: 1000, height: 800 });
  await app.waitFor(() => app.exec('return getComputedStyle(document.getElementById("monthAside")).display === "none"'),
    { message: 'panel hidden below 1100 px' });
  await app.screenshot(`month-${lang}-1000`);
  await app.cmd('POST', '/window/rect', { width: 1920, height: 1080 });
}
// Full render: the month strip's button of the viewed month redraws everything.
const fullRender = () => app.click('.mstrip-b.on');

test('calendar, expense panel and list of the month; screenshots in both languages and widths', async () => {
  const cal = await app.exec(`const c = document.querySelector('#main .cal');
    const cell = (d) => c.querySelector('.cell[data-date="' + d + '"]');
    const items = (d) => [...cell(d).querySelectorAll('.it')].map((i) => [i.className, i.textContent]);
    return {
      dow: [...c.querySelectorAll('.dow')].map((e) => e.textContent),
      blanks: c.querySelectorAll('.cell.empty').length,
      days: c.querySelectorAll('.cell[data-date]').length,
      today: c.querySelector('.cell.today')?.dataset.date ?? null,
      day2: items(arguments[0]), day8: items(arguments[1]), day20: items(arguments[2]),
      day15: cell(arguments[3]).querySelectorAll('.it').length,
      more: cell(arguments[3]).querySelector('.more')?.textContent ?? null,
    };`, D(2), D(8), D(20), D(15));
  assert.deepEqual(cal.dow, ['Po', 'Út', 'St', 'Čt', 'Pá', 'So', 'Ne']);
  assert.equal(cal.blanks, blanks);
  assert.equal(cal.days, daysInMonth);
  assert.equal(cal.today, today);
  const fut = (d) => (d > today ? ' future' : '');
  assert.deepEqual(cal.day2, [[`it${fut(D(2))}`, `Nájem${MINUS}15${NB}000 Kč`]]);
  assert.deepEqual(cal.day8, [[`it${fut(D(8))} transfer`, `⇄ Na spoření${MINUS}5${NB}000 Kč`]]);
  assert.deepEqual(cal.day20, [], 'a loan account\'s movement is not in the calendar');
  assert.equal(cal.day15, 5);
  assert.equal(cal.more, '+2 další');

  const aside = await app.exec(`const a = document.getElementById('monthAside');
    return { rows: [...a.querySelectorAll('.ma-row')].map((r) => [r.querySelector('span').textContent,
      r.querySelector('b').textContent, r.querySelector('.ma-bar span').style.width]),
      tot: a.querySelector('.ma-tot b').textContent };`);
  assert.deepEqual(aside.rows, [
    ['Bydlení', `${MINUS}15${NB}000 Kč`, '100%'],
    ['Jídlo', `${MINUS}1${NB}200 Kč`, '8%'],
    ['Zábava', `${MINUS}300 Kč`, '2%'],
  ]);
  assert.equal(aside.tot, `${MINUS}16${NB}500 Kč`);

  // By date, the income first on the 5th; the loan's row and the anchor are not listed. Rows below
  // the first few arrive a frame or two after the list, which a busy machine may take a while to paint.
  await app.waitFor(async () => (await listIdx()).length >= 13, { message: 'the whole list' });
  assert.deepEqual(await listIdx(), [2, 5, 1, 6, 8, 9, 10, 11, 12, 13, 14, 15, 17]);
  await app.click(`${rowCss(2)} .ie-popis`); // the row's fields, with their options
  const row2 = await app.exec(`const r = document.querySelector(arguments[0]);
    return { sign: r.querySelector('.ie-sign').dataset.sign, castka: r.querySelector('.ie-castka').value,
      serie: r.querySelector('.ie-serie-tag')?.textContent ?? null, transfer: r.dataset.transfer,
      ucet: [...r.querySelectorAll('.ie-ucet option')].map((o) => o.value),
      proti: [...r.querySelectorAll('.ie-proti option')].map((o) => o.textContent) };`, rowCss(2));
  assert.deepEqual(row2, {
    sign: 'out', castka: '15000', serie: '↻ série', transfer: '0',
    ucet: ['Běžný', 'Spoření'], proti: ['— bez protiúčtu —', 'Běžný', 'Hypotéka', 'Spoření', 'Byt'],
  });
  assert.equal(await app.text(`${rowCss(6)} .ie-transfer-tag`), '⇄ převod');
  // The divider stands before the first item after today, once.
  const divBefore = await app.exec(`const d = document.querySelector('#main .mli-div');
    const n = d && d.nextElementSibling; return d ? [document.querySelectorAll('#main .mli-div').length, Number(n.dataset.idx)] : null;`);
  const firstFuture = [[2, D(2)], [5, D(5)], [1, D(5)], [6, D(8)], [8, D(15)], [15, D(25)], [17, D(28)]].find(([, d]) => d > today);
  assert.deepEqual(divBefore, firstFuture ? [1, firstFuture[0]] : null);

  await shots('cs');
});

test('a changed list row is saved at once; the sidebar, the calendar and its panel follow, the list stays', async () => {
  const side = await sideText();
  const panelTotal = () => app.text('#monthAside .ma-tot b');
  const totalBefore = await panelTotal();
  await setField(`${rowCss(15)} .ie-castka`, '1.234,50');
  await app.click(`${rowCss(15)} .ie-popis`); // leaving the amount commits it
  await waitFile((l) => l[15] === `${D(25)},pohyb,Běžný,Zábava,Kino,-1234.50,0,0,,`, 'amount saved');
  await app.waitFor(async () => (await sideText()) !== side, { message: 'sidebar redrawn' });
  assert.equal(await app.text(`#main .cal .cell[data-date="${D(25)}"] .amt`), `${MINUS}1${NB}234 Kč`, 'the calendar shows the new amount'); // halves towards +∞
  assert.notEqual(await panelTotal(), totalBefore, 'the expense panel shows the new sum');
  assert.equal(await app.exec('return document.activeElement.className'), 'ie-popis', 'focus stays where the user went');
  // The redrawn calendar still opens its days.
  await app.click(`#main .cal .cell[data-date="${D(25)}"]`);
  await app.waitFor(modalOpen, { message: 'day dialog from the redrawn calendar' });
  await app.keys(KEY.ESCAPE);
  // Undone, the calendar and its panel show the amount before the change again; redone, the new one.
  const amount25 = () => app.text(`#main .cal .cell[data-date="${D(25)}"] .amt`);
  await app.keys('z', [KEY.CONTROL]);
  await waitFile((l) => l[15] === `${D(25)},pohyb,Běžný,Zábava,Kino,-300.00,0,0,,`, 'undone');
  await app.waitFor(async () => (await amount25()) === `${MINUS}300 Kč`, { message: 'the calendar shows the amount undone' });
  assert.equal(await panelTotal(), totalBefore);
  assert.equal(await shownValue(`${rowCss(15)} .ie-castka`), `${MINUS}300`, 'the row shows the amount undone');
  await app.keys('y', [KEY.CONTROL]);
  await waitFile((l) => l[15] === `${D(25)},pohyb,Běžný,Zábava,Kino,-1234.50,0,0,,`, 'redone');
  await app.waitFor(async () => (await amount25()) === `${MINUS}1${NB}234 Kč`, { message: 'the calendar shows the amount redone' });
  assert.equal(await shownValue(`${rowCss(15)} .ie-castka`), `${MINUS}1${NB}234,50`, 'the row shows the amount redone');

  // A changed date keeps the row in its place until the next full render.
  await app.click(`${rowCss(1)} .ie-datum`);
  await app.exec(`const f = document.querySelector(arguments[0]); f.value = arguments[1];
    f.dispatchEvent(new Event('change', { bubbles: true }));`, `${rowCss(1)} .ie-datum`, D(26));
  await waitFile((l) => l[1].startsWith(`${D(26)},pohyb,Běžný,Jídlo,Albert,`), 'date saved');
  assert.deepEqual(await listIdx(), [2, 5, 1, 6, 8, 9, 10, 11, 12, 13, 14, 15, 17]);

  // A counter-account that is no longer a known account is offered first and stays through an edit.
  assert.equal(await shownValue(`${rowCss(17)} .ie-proti`), 'Zrušený účet');
  await app.click(`${rowCss(17)} .ie-popis`);
  assert.deepEqual(await app.exec(`return [...document.querySelectorAll(arguments[0])].map((o) => [o.value, o.selected]).slice(0, 3);`,
    `${rowCss(17)} .ie-proti option`), [['', false], ['Zrušený účet', true], ['Běžný', false]]);
  await app.typeKeys(' starý');
  await app.click(`${rowCss(17)} .ie-castka`);
  await waitFile((l) => l[17] === `${D(28)},pohyb,Běžný,,Převod starý,-100.00,0,0,Zrušený účet,`, 'counter-account kept');

  // Passing through a field without a change, an empty date or an unreadable amount saves nothing.
  const before = await file();
  await setField(`${rowCss(5)} .ie-castka`, '42000');
  await setField(`${rowCss(5)} .ie-castka`, '1e3');
  await app.click(`${rowCss(5)} .ie-popis`);
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await file(), before);
  assert.equal(await app.exec(`return document.querySelector(arguments[0]).value`, `${rowCss(5)} .ie-castka`), '1e3',
    'the field keeps what was typed');

  await fullRender();
  assert.deepEqual(await listIdx(), [2, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 1, 17]);
  assert.equal(await app.text(`#main .cal .cell[data-date="${D(25)}"] .amt`), `${MINUS}1${NB}234 Kč`); // halves towards +∞
});

test('the sign switch saves at once; Enter in a description saves it and leaves the field', async () => {
  await app.click(`${rowCss(15)} .ie-sign button[data-s="in"]`);
  await waitFile((l) => l[15].includes(',Kino,1234.50,'), 'sign saved');
  assert.equal(await app.exec(`return document.querySelector(arguments[0]).getAttribute('list')`, `${rowCss(15)} .ie-kat`), 'catlist-in');

  await app.click(`${rowCss(15)} .ie-popis`);
  await app.typeKeys(' a <b>popcorn</b>');
  await app.keys(KEY.ENTER);
  await waitFile((l) => l[15].includes(',Kino a <b>popcorn</b>,'), 'description saved by Enter');
  assert.notEqual(await app.exec('return document.activeElement.className'), 'ie-popis');

  // Markup typed into a description shows literally everywhere after the next render.
  await fullRender();
  const shown = await app.exec(`return {
    cal: document.querySelector('#main .cal .cell[data-date="' + arguments[0] + '"] .lbl').textContent,
    bold: document.querySelectorAll('#main b, #side b').length,
    row: document.querySelector(arguments[1]).textContent,
    side: [...document.querySelectorAll('#side .up-p')].map((e) => e.textContent) };`, D(25), `${rowCss(15)} .ie-popis`);
  assert.equal(shown.cal, 'Kino a <b>popcorn</b>');
  assert.equal(shown.row, 'Kino a <b>popcorn</b>');
  // The coming-up list names the first eight items after today: early in the month the transfer
  // of the 8th and the coffees of the 15th fill it before the 25th.
  const listed = shown.side.filter((t) => t.includes('popcorn'));
  assert.ok(listed.every((t) => t === 'Kino a <b>popcorn</b>'), listed.join(' | '));
  if (D(25) > today && shown.side.length < 8) assert.equal(listed.length, 1);
  assert.equal(await app.exec('return [...document.querySelectorAll("#main b")].some((b) => b.textContent === "popcorn")'), false);
});

test('typing in the search keeps the focus and rebuilds only the list', async () => {
  await app.exec(`document.querySelector('#main .cal').dataset.mark = 'old';
    document.getElementById('monthAside').dataset.mark = 'old'; document.getElementById('side').firstElementChild.dataset.mark = 'old';`);
  await app.click('#listSearch');
  await app.typeKeys('KÁV');
  const s = await app.exec(`const a = document.activeElement;
    return { id: a.id, value: a.value, caret: a.selectionStart, end: a.selectionEnd,
      kept: [document.querySelector('#main .cal').dataset.mark, document.getElementById('monthAside').dataset.mark,
        document.getElementById('side').firstElementChild.dataset.mark] };`);
  assert.deepEqual(s, { id: 'listSearch', value: 'KÁV', caret: 3, end: 3, kept: ['old', 'old', 'old'] });
  assert.deepEqual(await listIdx(), [8, 9, 10, 11, 12, 13, 14]);
  await app.typeKeys('a 7');
  assert.deepEqual(await listIdx(), [14]);
  // The search bar sits right under the pinned top bar.
  const gap = await app.exec(`const t = document.querySelector('#main .topbar').getBoundingClientRect();
    const b = document.querySelector('#main .listbar').getBoundingClientRect(); return Math.round(b.top - t.bottom);`);
  assert.ok(Math.abs(gap) <= 1, `search bar ${gap}px from the top bar`);

  await app.click('.listbar .segbtns button[data-sign="in"]');
  assert.equal(await app.text('#main .mlist .empty-note'), 'žádné položky');
  await app.click('#listSearch');
  await app.keys('a', [KEY.CONTROL]);
  await app.keys('\uE003'); // Backspace
  await app.waitFor(async () => (await listIdx()).length === 2, { message: 'incomes listed' });
  assert.deepEqual(await listIdx(), [5, 15]);
  await app.click('.listbar .segbtns button[data-sign="all"]');
  assert.equal((await listIdx()).length, 13);
});

const openRepeat = async (idx) => {
  await app.click(`${rowCss(idx)} .mli-reg`);
  await app.waitFor(() => app.exec('return !!document.querySelector("#modalRoot .mgrid")'), { message: 'repeat dialog' });
};
const monthsOn = () => app.exec('return [...document.querySelectorAll("#modalRoot .mbtn.on")].map((b) => Number(b.dataset.m))');

test('repeat into months: preselection, the quick buttons, a series with adoption, and a rerun that adds nothing', async () => {
  // Kino (one-off) on the 25th: only its own month is preselected.
  await openRepeat(15);
  assert.equal(await app.text('#modalRoot h3'), 'Zopakovat do měsíců');
  assert.match(await app.text('#modalRoot .hint'), /^Kino a <b>popcorn<\/b> · 1\u00a0235 Kč · den 25\.Zmáčkni měsíce/);
  assert.deepEqual(await monthsOn(), [M0]);
  await app.click('#modalRoot #mRest');
  assert.deepEqual(await monthsOn(), Array.from({ length: 12 - M0 }, (_, k) => M0 + k));
  await app.click('#modalRoot .mbtn.on'); // toggles the first selected month off again
  await app.click('#modalRoot #mAll');
  assert.equal((await monthsOn()).length, 12);
  await app.click('#modalRoot .actions .toolbtn:not(.primary)');
  assert.equal(await modalOpen(), false);

  // Nájem's series: its months are preselected. None selected: an alert, nothing changes.
  await openRepeat(2);
  const pre = await monthsOn();
  assert.deepEqual(pre, [M0 - 1, M0, M0 + 1].filter((m) => m >= 0 && m <= 11).concat(M0 === 0 ? [11] : M0 === 11 ? [0] : []).sort((a, b) => a - b));
  for (const m of pre) await app.click(`#modalRoot .mbtn[data-m="${m}"]`);
  await app.click('#modalRoot #save');
  assert.equal(await app.alertText(), 'Vyber aspoň jeden měsíc.');
  await app.acceptAlert();
  assert.equal(await modalOpen(), true);

  // The one-off twin joins the series; every month without a row gets a new one.
  const before = await fileLines();
  await app.click('#modalRoot #mAll');
  await app.click('#modalRoot #save');
  const flash = await app.waitFlash(/^Série: /);
  assert.equal(await modalOpen(), false);
  const lines = await waitFile((l) => l.length > before.length, 'series rows');
  const inYear = lines.filter((l) => l.startsWith(`${Y}-`) && l.includes(',Nájem,') && l.endsWith(',Lnajem'));
  assert.deepEqual(inYear.map((l) => l.slice(0, 10)).sort(), Array.from({ length: 12 }, (_, k) => `${Y}-${pad(k + 1)}-02`));
  const added = lines.length - before.length;
  assert.equal(flash, `Série: ${added} nových, 1 připojeno (bez duplikátů).`);
  assert.equal(lines[16], `${Y}-${pad((M0 + 6) % 12 + 1)}-02,pohyb,Běžný,Jiná,Nájem,-15000.00,0,0,,Lnajem`);

  // Again with the same selection: nothing new, nothing linked.
  await openRepeat(2);
  assert.equal((await monthsOn()).length, 12);
  await app.click('#modalRoot #save');
  await app.waitFlash('Série: 0 nových, 0 připojeno (bez duplikátů).');
  assert.equal((await fileLines()).length, lines.length);

  // From the keyboard: Enter on a row's ↻ opens the dialog, which takes the focus (a second Enter
  // used to reach the ↻ behind it and open the dialog again); a month clicked on and then Enter
  // create the series with that month on (Enter used to click the month off again).
  const other = (M0 + 1) % 12;
  const kino = (l) => l.filter((x) => x.includes(',Kino a <b>popcorn</b>,'));
  assert.equal(kino(await fileLines()).length, 1);
  await app.exec('document.querySelector(arguments[0]).focus(); return true;', `${rowCss(15)} .mli-reg`);
  await app.keys(KEY.ENTER);
  await app.waitFor(() => app.exec('return !!document.querySelector("#modalRoot .mgrid")'), { message: 'repeat dialog by Enter' });
  assert.equal(await app.exec('return document.getElementById("modalRoot").contains(document.activeElement)'), true, 'the dialog has the focus');
  await app.click(`#modalRoot .mbtn[data-m="${other}"]`);
  assert.deepEqual(await monthsOn(), [M0, other].sort((a, b) => a - b));
  await app.keys(KEY.ENTER);
  await app.waitFlash(/^Série: 1 nových/);
  assert.equal(await modalOpen(), false);
  const twins = kino(await waitFile((l) => kino(l).length === 2, 'the series of Kino'));
  assert.deepEqual(twins.map((l) => l.slice(0, 10)).sort(), [D(25), `${Y}-${pad(other + 1)}-25`].sort());
});

const series = async (link) => (await fileLines()).filter((l) => l.endsWith(`,${link}`));

test('editing a series row asks where: Cancel restores, one row, or the whole series (dates kept)', async () => {
  const start = await series('Lnajem');
  const n = start.length;
  await setField(`${rowCss(2)} .ie-castka`, '16000');
  await app.click(`${rowCss(2)} .ie-popis`);
  await app.waitFor(() => app.exec('return !!document.getElementById("seJen")'), { message: 'series question' });
  assert.equal(await app.text('#modalRoot h3'), 'Změnit opakovanou položku');
  assert.equal(await app.text('#modalRoot .hint'), `Nájem je v sérii o ${n} položkách. Kam má změna platit?`);
  assert.equal(await app.text('#seVse'), `Celá série (${n})`);
  await app.keys(KEY.ENTER); // neither choice is the default
  assert.equal(await modalOpen(), true);
  await app.click('#seCancel');
  assert.equal(await modalOpen(), false);
  assert.equal(await shownValue(`${rowCss(2)} .ie-castka`), `${MINUS}15${NB}000`);
  assert.deepEqual(await series('Lnajem'), start);

  await setField(`${rowCss(2)} .ie-castka`, '16000');
  await app.click(`${rowCss(2)} .ie-popis`);
  await app.waitFor(() => app.exec('return !!document.getElementById("seJen")'), { message: 'series question' });
  await app.click('#seJen');
  const one = await waitFile((l) => l[2].includes(',-16000.00,'), 'one row changed');
  assert.equal(one[2], `${D(2)},pohyb,Běžný,Bydlení,Nájem,-16000.00,0,1,,Lnajem`, 'plan marker and link kept');
  assert.equal((await series('Lnajem')).filter((l) => l.includes(',-15000.00,')).length, n - 1);

  await app.click(`${rowCss(2)} .ie-popis`);
  await app.typeKeys(' bytu');
  await app.keys(KEY.ENTER);
  await app.waitFor(() => app.exec('return !!document.getElementById("seVse")'), { message: 'series question' });
  assert.match(await app.text('#modalRoot .hint'), /^Nájem bytu je v sérii o/);
  await app.click('#seVse');
  // Only the description changed in this edit: every row takes it, and each keeps its own amount
  // (the other months were not part of the earlier change of this month alone).
  const all = await app.waitFor(async () => {
    const s = await series('Lnajem');
    return s.every((l) => l.includes(',Nájem bytu,')) ? s : null;
  }, { message: 'whole series changed' });
  assert.deepEqual(all.map((l) => l.slice(0, 10)), start.map((l) => l.slice(0, 10)), 'every row keeps its date');
  assert.equal(all.filter((l) => l.includes(',-16000.00,')).length, 1);
  assert.equal(all.filter((l) => l.includes(',-15000.00,')).length, n - 1);
  assert.equal(await shownValue(`${rowCss(2)} .ie-castka`), `${MINUS}16${NB}000`);
});

test('delete: a one-off row at once; a series row one or all; a dialog never deletes a row it did not show', async () => {
  const n = (await series('Lnajem')).length;
  await app.click(`${rowCss(1)} .mli-del`);
  await waitFile((l) => !l.some((x) => x.includes(',Albert,')), 'one-off deleted without a question');
  assert.equal(await modalOpen(), false);

  // The rent now stands at position 1. Its dialog is open when the title bar's ↶ brings Albert
  // back to that position: the dialog's choice must then delete nothing.
  await app.waitFor(async () => (await listIdx()).includes(1), { message: 'list redrawn' });
  await app.click(`${rowCss(1)} .mli-del`);
  await app.waitFor(() => app.exec('return !!document.getElementById("delOne")'), { message: 'delete question' });
  assert.equal(await app.text('#modalRoot h3'), 'Smazat opakovanou položku');
  assert.equal(await app.text('#modalRoot .hint'), `Nájem bytu je v sérii o ${n} položkách.`);
  assert.equal(await app.text('#delAllS'), `Smazat celou sérii (${n})`);
  await app.exec('document.getElementById("btnUndo").click(); return true;');
  await waitFile((l) => l[1].includes(',Albert,'), 'undone');
  assert.equal(await modalOpen(), true);
  await app.click('#delOne');
  assert.equal(await modalOpen(), false);
  await new Promise((r) => setTimeout(r, 300));
  const kept = await fileLines();
  assert.ok(kept[1].includes(',Albert,'));
  assert.equal((await series('Lnajem')).length, n);

  await app.click(`${rowCss(2)} .mli-del`);
  await app.waitFor(() => app.exec('return !!document.getElementById("delOne")'), { message: 'delete question' });
  await app.click('#delOne');
  await app.waitFor(async () => (await series('Lnajem')).length === n - 1, { message: 'one series row deleted' });
  assert.ok(!(await fileLines()).some((l) => l.startsWith(`${D(2)},pohyb,Běžný,Bydlení,Nájem`)));

  await app.click('#next');
  const idx = await app.waitFor(() => app.exec(`const r = [...document.querySelectorAll('#main .erow')]
    .find((e) => e.querySelector('.ie-popis').textContent === 'Nájem bytu'); return r ? r.dataset.idx : null;`), { message: 'next month' });
  // The next month opens at the scroll position the last one was left at, where its first rows
  // can stand under the list's sticky bar (early in the month the list was scrolled to today):
  // the row is brought into view first, as a user would scroll to it.
  await app.exec('document.querySelector(arguments[0]).scrollIntoView({ block: "center" }); return true;', `${rowCss(idx)} .mli-del`);
  await app.click(`${rowCss(idx)} .mli-del`);
  await app.waitFor(() => app.exec('return !!document.getElementById("delAllS")'), { message: 'delete question' });
  await app.click('#delAllS');
  await app.waitFor(async () => (await series('Lnajem')).length === 0, { message: 'whole series deleted' });
  assert.ok((await fileLines()).some((l) => l.includes(',Kino a <b>popcorn</b>,')), 'other rows stay');
  await app.click('#prev');
});

test('in English: the strip, the panel, the list and the series dialog speak English', async () => {
  await writeFiles(app.home, { 'Dropbox/Trovanek/cashlark-config.json': configIn('en') });
  await app.restart();
  await app.waitFor(() => app.exec('return !!document.querySelector("#main .erow")'), { message: 'month list' });
  const MONTHS_EN = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];
  const t = await app.exec(`const q = (c) => document.querySelector(c);
    return { strip: [...document.querySelectorAll('.mstrip-b')].map((b) => b.textContent).join(' '), today: q('#btnToday').textContent,
      dow: q('#main .dow').textContent, aside: q('#monthAside .side-h').textContent, bar: q('.listbar .side-h').textContent,
      search: q('#listSearch').placeholder, segs: [...document.querySelectorAll('.listbar .segbtns button')].map((b) => b.textContent),
      sign: [...q('#main .erow .ie-sign').children].map((b) => b.textContent), proti: q('#main .erow .ie-proti').textContent,
      tot: q('#monthAside .ma-tot span').textContent };`);
  assert.deepEqual(t, {
    strip: 'Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec', today: 'Today', dow: 'Mon',
    aside: `Where it goes — ${MONTHS_EN[M0]}`, bar: `Items — ${MONTHS_EN[M0]} ${Y}`,
    search: 'search description / account / category…', segs: ['All', 'Income', 'Expenses'],
    sign: ['Expense', 'Income'], proti: '— no counter-account —', tot: 'Total expenses',
  });
  // The list's dates are written as the English page writes them.
  const MON = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'][M0];
  for (const d of await app.exec('return [...document.querySelectorAll("#main .erow .ie-datum")].map((e) => e.textContent);')) {
    assert.match(d, new RegExp(`^\\d{1,2} ${MON} ${Y}$`));
  }
  await app.click('#main .erow .mli-reg');
  await app.waitFor(() => app.exec('return !!document.querySelector("#modalRoot .mgrid")'), { message: 'repeat dialog' });
  assert.equal(await app.text('#modalRoot h3'), 'Repeat into months');
  assert.equal(await app.text('#modalRoot #save'), 'Create');
  await app.screenshot('month-en-repeat');
  await app.keys(KEY.ESCAPE);
  await shots('en');
});

test('another tab opens at its top, not at the scroll position the month list was left at', async () => {
  const main = 'document.getElementById("main")';
  // A low window, so that every tab has something to scroll.
  const { width, height } = await app.cmd('GET', '/window/rect');
  await app.cmd('POST', '/window/rect', { width, height: 400 });
  await app.exec(`${main}.scrollTop = ${main}.scrollHeight; return true;`);
  assert.ok(await app.exec(`return ${main}.scrollTop > 200`), 'the month tab scrolls down to its list');
  await app.click('.tabs button[data-tab="cat"]');
  assert.equal(await app.exec(`return ${main}.scrollTop`), 0);
  // Its period switch, the first thing under the top bar, is in view.
  assert.ok(await app.exec(`const r = document.getElementById('catPeriodSel').getBoundingClientRect();
    return r.top >= document.querySelector('.topbar').getBoundingClientRect().bottom;`));
  await app.exec(`${main}.scrollTop = ${main}.scrollHeight; return true;`);
  assert.ok(await app.exec(`return ${main}.scrollTop > 100`), 'the categories tab scrolls too');
  await app.click('.tabs button[data-tab="month"]');
  assert.equal(await app.exec(`return ${main}.scrollTop`), 0);
  // Re-rendering the open tab keeps where the user is. A user's scroll is drawn before the next
  // click; the list learns its position from the scroll event of that frame.
  await app.exec(`${main}.scrollTop = 300; return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));`);
  await app.click('.tabs button[data-tab="month"]');
  assert.equal(await app.exec(`return ${main}.scrollTop`), 300);
  await app.cmd('POST', '/window/rect', { width, height });
});

test('in a narrow window the About and window buttons stay whole and in view, the actions stay whole down to 860 px, the month names fit', async () => {
  const { width, height } = await app.cmd('GET', '/window/rect');
  for (const w of [1000, 860, 820]) {
    await app.cmd('POST', '/window/rect', { width: w, height: 760 });
    await app.waitFor(() => app.exec('return innerWidth < arguments[0] + 1', w), { message: `window ${w} px wide` });
    const bar = await app.exec(`const vw = innerWidth;
      const box = (id) => { const e = document.getElementById(id); const r = e.getBoundingClientRect();
        return { inView: r.left >= 0 && r.right <= vw + 0.5, whole: e.scrollWidth <= e.clientWidth + 1 }; };
      return { close: box('wClose'), min: box('wMin'), about: box('btnAbout'),
        // Where they can, the actions start above the sidebar's edge; in a narrow window the
        // wordmark gives up that room rather than cut an action's name.
        firstAction: Math.round(document.getElementById('btnAdd').getBoundingClientRect().left),
        cutActions: vw < 860 ? [] : [...document.querySelectorAll('#titlebar .toolbtn')].filter((b) => b.scrollWidth > b.clientWidth + 1).map((b) => b.id),
        cutMonths: [...document.querySelectorAll('.mstrip-b, .mstrip-today')].filter((b) => b.scrollWidth > b.clientWidth).map((b) => b.textContent) };`);
    const { firstAction, ...rest } = bar;
    assert.deepEqual(rest, {
      close: { inView: true, whole: true }, min: { inView: true, whole: true }, about: { inView: true, whole: true },
      cutActions: [], cutMonths: [],
    }, `at ${w} px`);
    assert.ok(firstAction >= 100 && firstAction <= 288, `the wordmark keeps its room (${firstAction})`);
  }
  await app.screenshot('month-cs-820-titlebar');
  await app.cmd('POST', '/window/rect', { width, height });
});
