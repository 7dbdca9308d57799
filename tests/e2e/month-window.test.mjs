// The Month list of a busy month in the real program: a generated ten-year ledger gives the
// viewed month well over a hundred items, of which the list holds only the rows in and near the
// view, at rest as light cells. Scrolling reaches every item in order; a press edits a cell as a
// field would; Tab walks into rows not drawn yet; the date is text in the page's language; typing
// that was not saved survives a row scrolling out and back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeHome, readData, KEY, sleep } from './harness.mjs';
import { generateLedger } from '../../web/src/model/generate.js';
import { serializeCSV, parseCSV } from '../../web/src/csv.js';
import { writeConfig, readConfig } from '../../web/src/documents.js';
import { todayISO } from '../../web/src/dates.js';
import { monthItems } from '../../web/src/model/month.js';

const today = todayISO();
const { ledger, config } = generateLedger({ rows: 20000, years: 10, today, variant: 7 });
const CSV = serializeCSV(ledger);
const CONFIG = writeConfig(config);
const rows = parseCSV(CSV);
const ctx = { ledger: rows, config: readConfig(CONFIG), today, rev: 0 };
const Y = Number(today.slice(0, 4));
const M0 = Number(today.slice(5, 7)) - 1;
const expected = (view = {}) => monthItems(ctx, { viewYear: Y, viewMonth: M0, ...view }).map((e) => e.idx);
const FIELDS = ['ie-datum', 'ie-popis', 'ie-castka', 'ie-ucet', 'ie-kat', 'ie-proti'];
const MINUS = '\u2212';

let app;
before(async () => {
  app = await startApp(await makeHome({
    'Dropbox/Trovanek/cashlark.csv': CSV,
    'Dropbox/Trovanek/cashlark-config.json': CONFIG,
  }));
  await app.waitSidebar({ timeout: 20000 });
  await app.waitFor(() => app.exec('return !!document.querySelector("#main .erow")'), { message: 'month list' });
  await app.cmd('POST', '/window/rect', { width: 1920, height: 1080 });
});
after(async () => { await app?.close(); });

const fileLines = async () => (await readData(app.home, 'cashlark.csv')).trimEnd().split('\n').slice(1);
const waitLine = (idx, pred, message) => app.waitFor(async () => {
  const l = (await fileLines())[idx];
  return pred(l) ? l : null;
}, { message, timeout: 15000 });
const rowCss = (idx) => `#main .erow[data-idx="${idx}"]`;
const frames = () => app.exec('return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(() => r(true))));');

// Scrolls the main area (a number, or 'list' for the list right under the top bar) and waits
// for the frame.
async function scrollTo(top) {
  await app.exec(`const m = document.getElementById('main');
    m.scrollTop = arguments[0] === 'list'
      ? m.querySelector('.mlist').getBoundingClientRect().top - m.getBoundingClientRect().top + m.scrollTop - m.querySelector('.topbar').offsetHeight
      : arguments[0];
    return true;`, top);
  await frames();
}

// The rows drawn now, in page order, and which of them are inside the visible part of the list.
const drawn = () => app.exec(`const m = document.getElementById('main').getBoundingClientRect();
  const bar = document.querySelector('#main .listbar').getBoundingClientRect();
  return [...document.querySelectorAll('#main .erows > .erow, #main .erows > .mli-div')].map((r) => {
    const b = r.getBoundingClientRect();
    return { idx: r.classList.contains('erow') ? Number(r.dataset.idx) : 'div', seen: b.bottom > bar.bottom && b.top < m.bottom };
  });`);

// Brings the row into the middle of the view and returns it in light form.
async function showRow(idx) {
  for (let i = 0; i < 3; i++) {
    await app.exec(`const m = document.getElementById('main'); const e = document.querySelector('#main .erows');
      const r = document.querySelector(arguments[0]);
      if (r) m.scrollTop += r.getBoundingClientRect().top - m.getBoundingClientRect().top - m.clientHeight / 2;
      else m.scrollTop = e.getBoundingClientRect().top - m.getBoundingClientRect().top + m.scrollTop + arguments[1] * 53 - m.clientHeight / 2;
      return true;`, rowCss(idx), expected().indexOf(idx));
    await frames();
    if (await app.exec('return !!document.querySelector(arguments[0])', rowCss(idx))) return;
  }
  throw new Error(`row ${idx} not drawn`);
}

async function pressAt(x, y) {
  await app.cmd('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
    { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' },
    { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
  ] }] });
  await app.cmd('DELETE', '/actions');
}

const active = () => app.exec(`const a = document.activeElement; const r = a.closest('.erow');
  return { tag: a.tagName, cls: a.className, s: a.dataset.s ?? null, idx: r ? Number(r.dataset.idx) : null,
    value: a.value ?? null, caret: typeof a.selectionStart === 'number' ? a.selectionStart : null };`);

test('the list holds only the rows near the view; scrolling reaches every item in order, with the divider', async () => {
  const want = expected();
  assert.ok(want.length > 100, `a busy month (${want.length} items)`);
  await scrollTo('list');
  const first = await drawn();
  assert.ok(first.length < want.length / 2, `${first.length} lines drawn of ${want.length}`);
  // Every drawn row is a whole editor with the classes the rows are found by.
  const marks = await app.exec(`return [...document.querySelectorAll('#main .erows > .erow')].map((r) =>
    [r.dataset.idx !== undefined, ...arguments[0].map((c) => r.querySelectorAll('.' + c).length),
     r.querySelectorAll('.ie-sign button[data-s]').length, !!r.querySelector('.mli-reg'), !!r.querySelector('.mli-del'), !!r.querySelector('.ie-bal')]);`, FIELDS);
  for (const m of marks) assert.deepEqual(m, [true, 1, 1, 1, 1, 1, 1, 2, true, true, true]);

  // The whole list, a window at a time: every item once, in the model's order, the divider once
  // before the first item after today; the list's height stays that of the whole list.
  const seen = [];
  const heights = new Set();
  const { max, step } = await app.exec(`const m = document.getElementById('main');
    return { max: m.scrollHeight - m.clientHeight, step: Math.floor(m.clientHeight * 0.7) };`);
  let top = await app.exec('return document.getElementById("main").scrollTop');
  for (;;) {
    for (const l of await drawn()) if (l.seen && seen.at(-1) !== l.idx && !seen.includes(l.idx)) seen.push(l.idx);
    heights.add(await app.exec('return document.querySelector("#main .erows").offsetHeight'));
    if (top >= max) break;
    top = Math.min(max, top + step);
    await scrollTo(top);
    assert.equal(await app.exec('return document.getElementById("main").scrollTop'), top, 'the scroll position stays where it was put');
  }
  const firstFuture = want.findIndex((idx) => rows[idx].datum > today);
  const withDivider = firstFuture < 0 ? want : [...want.slice(0, firstFuture), 'div', ...want.slice(firstFuture)];
  assert.deepEqual(seen, withDivider);
  assert.equal(heights.size, 1, `the list kept one height while scrolled (${[...heights]})`);
  // At the end the last item is in view.
  assert.equal((await drawn()).filter((l) => l.seen).at(-1).idx, want.at(-1));
  await app.screenshot('month-window-end');
});

test('the search and the sign filter select as before, and fast typing loses no character', async () => {
  await scrollTo('list');
  await app.click('#listSearch');
  await app.typeKeys('benz');
  assert.equal(await app.exec('return document.getElementById("listSearch").value'), 'benz');
  assert.equal((await active()).cls, 'search');
  const want = expected({ listFilter: 'benz' });
  assert.ok(want.length > 0 && want.length < expected().length, `${want.length} found`);
  await app.waitFor(async () => JSON.stringify((await drawn()).map((l) => l.idx).filter((i) => i !== 'div')) === JSON.stringify(want),
    { message: 'the rows of the search' });
  await app.click('.listbar .segbtns button[data-sign="in"]');
  const inc = expected({ listFilter: 'benz', listSign: 'in' });
  await app.waitFor(async () => JSON.stringify((await drawn()).map((l) => l.idx).filter((i) => i !== 'div')) === JSON.stringify(inc),
    { message: 'the rows of the search and the sign filter' });
  assert.equal(await app.exec('return !document.querySelector("#main .empty-note").classList.contains("hidden")'), inc.length === 0);
  await app.click('.listbar .segbtns button[data-sign="all"]');
  await app.exec('const s = document.getElementById("listSearch"); s.value = ""; s.dispatchEvent(new Event("input", { bubbles: true })); return 1;');
  await app.waitFor(async () => (await drawn()).length > 10, { message: 'the whole list again' });
});

test('one press edits a light cell: the caret where pressed, the account list open, the sign toggled; nothing moves', async () => {
  const want = expected();
  const idx = want.find((i) => rows[i].popis.length >= 6 && !rows[i].link);
  await showRow(idx);
  const cellBoxes = () => app.exec(`const r = document.querySelector(arguments[0]);
    return arguments[1].map((c) => { const b = r.querySelector('.' + c).getBoundingClientRect(); return [c, b.left, b.top, b.width, b.height]; });`, rowCss(idx), FIELDS);
  const light = await cellBoxes();
  assert.equal(await app.exec('return document.querySelector(arguments[0]).tagName', `${rowCss(idx)} .ie-popis`), 'SPAN');
  // A point between the description's third and fourth letters.
  const at = await app.exec(`const c = document.querySelector(arguments[0]); const t = c.firstChild;
    const a = document.createRange(); a.setStart(t, 2); a.setEnd(t, 3);
    const b = document.createRange(); b.setStart(t, 3); b.setEnd(t, 4);
    const ra = a.getBoundingClientRect(), rb = b.getBoundingClientRect();
    return { x: (ra.right + rb.left) / 2 + 0.4, y: (ra.top + ra.bottom) / 2 };`, `${rowCss(idx)} .ie-popis`);
  await pressAt(at.x, at.y);
  assert.deepEqual(await active(), { tag: 'INPUT', cls: 'ie-popis', s: null, idx, value: rows[idx].popis, caret: 3 });
  // The fields stand exactly where the light cells stood.
  const real = await cellBoxes();
  for (let i = 0; i < FIELDS.length; i++) {
    for (let k = 1; k < 5; k++) assert.ok(Math.abs(real[i][k] - light[i][k]) < 0.6, `${FIELDS[i]} moved: ${light[i]} → ${real[i]}`);
  }
  await app.screenshot('month-window-edit');

  // The account of another row: its drawn list opens on the same press.
  const oneOffs = want.filter((i) => !rows[i].link && i !== idx && want.indexOf(i) > want.indexOf(idx));
  const other = oneOffs[1];
  const box = await app.exec('const b = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: b.left + b.width / 2, y: b.top + b.height / 2 };', `${rowCss(other)} .ie-ucet`);
  await pressAt(box.x, box.y);
  assert.deepEqual(await app.exec(`const p = document.querySelector('.sel-pop');
    return p && [document.activeElement.tagName, document.activeElement.className, p.querySelector('.sel-pop-opt.sel')?.textContent];`),
  ['SELECT', 'ie-ucet', rows[other].ucet]);
  // The arrows and Enter pick another account, which is saved.
  await app.keys('\uE015'); // ArrowDown
  await app.keys(KEY.ENTER);
  const ucet = (await waitLine(other, (l) => l.split(',')[2] !== rows[other].ucet, 'the account saved')).split(',')[2];
  assert.ok(ucet.length > 0);

  // The sign switch of a light row toggles on one press and saves; Ctrl+Z takes it back.
  const third = oneOffs[3];
  const flip = rows[third].castka < 0 ? 'in' : 'out';
  await app.exec('document.activeElement.blur(); return 1;');
  await app.click(`${rowCss(third)} .ie-sign button[data-s="${flip}"]`);
  const signed = await waitLine(third, (l) => (Number(l.split(',')[5]) < 0) === (flip === 'out'), 'the sign saved');
  assert.equal(Math.abs(Number(signed.split(',')[5])), Math.abs(rows[third].castka));
  assert.equal(await app.exec('return document.querySelector(arguments[0]).textContent.startsWith(arguments[1])', `${rowCss(third)} .ie-castka`, MINUS),
    flip === 'out', 'the amount at rest shows the new sign');
  await app.exec('document.activeElement.blur(); return 1;');
  await app.keys('z', [KEY.CONTROL]);
  await waitLine(third, (l) => Number(l.split(',')[5]) === rows[third].castka, 'the sign undone');
});

test('Tab and Shift+Tab walk every field of every row in order, into rows not drawn yet', async () => {
  const want = expected();
  await scrollTo('list');
  // Within a row: the fields in order, the sign's two buttons, the row's two actions.
  const a = want[3];
  await app.exec('document.querySelector(arguments[0]).focus(); return 1;', `${rowCss(a)} .ie-datum`);
  const walk = [await active()];
  for (let i = 0; i < 10; i++) {
    await app.keys('\uE004'); // Tab
    walk.push(await active());
  }
  assert.deepEqual(walk.map((w) => [w.idx, w.cls.replace(/ ?(on|bad)\b/g, ''), w.s]), [
    [a, 'ie-datum', null], [a, 'ie-popis', null], [a, '', 'out'], [a, '', 'in'], [a, 'ie-castka', null],
    [a, 'ie-ucet', null], [a, 'ie-kat', null], [a, 'ie-proti', null], [a, 'mli-btn mli-reg', null], [a, 'mli-btn mli-del', null],
    [want[4], 'ie-datum', null],
  ]);
  assert.equal(walk[0].tag, 'INPUT', 'a light cell reached by Tab is a field');

  // From the last drawn row on, and back from the first drawn row: the next row is drawn first.
  for (const back of [false, true]) {
    const edge = await app.exec(`const r = [...document.querySelectorAll('#main .erows > .erow')].at(arguments[0] ? 0 : -1);
      r.querySelector(arguments[0] ? '.ie-datum' : '.mli-del').focus({ preventScroll: true }); return Number(r.dataset.idx);`, back);
    const at = want.indexOf(edge);
    if (back ? at === 0 : at === want.length - 1) continue;
    const next = want[at + (back ? -1 : 1)];
    assert.equal(await app.exec('return !!document.querySelector(arguments[0])', rowCss(next)), false, 'the next row is not drawn yet');
    await app.keys('\uE004', back ? [KEY.SHIFT] : []);
    const now = await active();
    assert.deepEqual([now.idx, now.cls], [next, back ? 'mli-btn mli-del' : 'ie-datum']);
  }
  // Deep in the list: the walk goes on past the divider.
  const firstFuture = want.findIndex((idx) => rows[idx].datum > today);
  if (firstFuture > 0) {
    await showRow(want[firstFuture - 1]);
    await app.exec('document.querySelector(arguments[0]).focus(); return 1;', `${rowCss(want[firstFuture - 1])} .mli-del`);
    await app.keys('\uE004');
    assert.deepEqual(await active().then((x) => [x.idx, x.cls]), [want[firstFuture], 'ie-datum']);
  }
  // From the list bar's last button with the list scrolled deep: Tab goes to the list's first row.
  await showRow(want.at(-1));
  assert.equal(await app.exec('return !!document.querySelector(arguments[0])', rowCss(want[0])), false, 'the first row is not drawn');
  await app.exec(`const b = [...document.querySelectorAll('#main .listbar .segbtns button')].at(-1);
    b.focus({ preventScroll: true }); return 1;`);
  await app.keys('\uE004');
  assert.deepEqual(await active().then((x) => [x.idx, x.cls]), [want[0], 'ie-datum']);
  await app.exec('document.activeElement.blur(); return 1;');
});

test('the date is text in the page\'s language; Czech, ISO and English forms save; Alt+Down opens a month grid', async () => {
  const want = expected();
  const idx = want.find((i) => !rows[i].link && Number(rows[i].datum.slice(8)) > 3 && Number(rows[i].datum.slice(8)) < 27);
  await showRow(idx);
  const [y, m, d] = rows[idx].datum.split('-').map(Number);
  assert.equal(await app.text(`${rowCss(idx)} .ie-datum`), `${d}. ${m}. ${y}`);
  const iso = (day) => `${y}-${String(m).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
  const MON = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'][m - 1];
  const forms = [[`${d - 1}. ${m}. ${y}`, d - 1], [iso(d - 2), d - 2], [`${d + 1} ${MON} ${y}`, d + 1], [`${m}/${d}/${y}`, d]];
  for (const [typed, day] of forms) {
    await app.click(`${rowCss(idx)} .ie-datum`);
    await app.keys('a', [KEY.CONTROL]);
    await app.typeKeys(typed);
    await app.keys(KEY.ENTER);
    await waitLine(idx, (l) => l.startsWith(`${iso(day)},`), `the date typed as ${typed}`);
    // The row, back at rest, shows the saved date in Czech.
    assert.equal(await app.text(`${rowCss(idx)} .ie-datum`), `${day}. ${m}. ${y}`);
  }
  // A text that names no day is not saved and says why.
  await app.click(`${rowCss(idx)} .ie-datum`);
  await app.keys('a', [KEY.CONTROL]);
  await app.typeKeys('31. 2. 2026');
  await app.keys(KEY.ENTER);
  await app.waitFlash(/není datum/);
  assert.equal(await app.exec('return document.querySelector(arguments[0]).classList.contains("bad")', `${rowCss(idx)} .ie-datum`), true);
  assert.ok((await fileLines())[idx].startsWith(`${iso(d)},`));

  // Alt+Down opens the grid on the field's month; the arrows move a day, Enter takes it.
  await app.click(`${rowCss(idx)} .ie-datum`);
  await app.keys('a', [KEY.CONTROL]);
  await app.typeKeys(`${d}. ${m}. ${y}`);
  await app.keys('\uE015', ['\uE00A']); // Alt+ArrowDown
  assert.equal(await app.exec('return document.querySelector(".date-pop .dp-day.hl")?.dataset.date ?? null'), iso(d));
  await app.screenshot('month-window-datepick');
  await app.keys('\uE014'); // ArrowRight
  await app.keys(KEY.ENTER);
  await waitLine(idx, (l) => l.startsWith(`${iso(d + 1)},`), 'the day taken from the grid by the keyboard');
  assert.equal(await app.exec('return !!document.querySelector(".date-pop")'), false);
  // A press on the field's icon opens the grid; a press on a day takes it.
  const icon = await app.exec('const b = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: b.right - 12, y: b.top + b.height / 2 };', `${rowCss(idx)} .ie-datum`);
  await pressAt(icon.x, icon.y);
  assert.ok(await app.exec('return !!document.querySelector(".date-pop")'), 'the grid opens on the icon');
  await app.click(`.date-pop .dp-day[data-date="${iso(d - 3)}"]`);
  await waitLine(idx, (l) => l.startsWith(`${iso(d - 3)},`), 'the day pressed in the grid');
  await app.exec('document.activeElement.blur(); return 1;');
});

test('typing that was not saved stays in a row that scrolls out and back, until the next full render', async () => {
  const want = expected();
  const idx = want.find((i) => !rows[i].link && rows[i].castka < 0);
  await showRow(idx);
  await app.click(`${rowCss(idx)} .ie-castka`);
  await app.keys('a', [KEY.CONTROL]);
  await app.typeKeys('12x');
  await app.keys(KEY.ENTER);
  await app.waitFlash(/není částka/);
  const before = (await fileLines())[idx];
  // Far away the row is no longer drawn; back, it shows the typed text, marked.
  await scrollTo(1e7);
  assert.equal(await app.exec('return !!document.querySelector(arguments[0])', rowCss(idx)), false);
  await showRow(idx);
  assert.deepEqual(await app.exec(`const f = document.querySelector(arguments[0]);
    return [f.tagName, f.value, f.classList.contains('bad')];`, `${rowCss(idx)} .ie-castka`), ['INPUT', '12x', true]);
  assert.equal((await fileLines())[idx], before, 'nothing was saved');
  // A full render shows the stored row again.
  await app.click('.mstrip-b.on');
  await showRow(idx);
  assert.equal(await app.exec('return document.querySelector(arguments[0]).tagName', `${rowCss(idx)} .ie-castka`), 'SPAN');
  assert.equal(await app.text(`${rowCss(idx)} .ie-castka`).then((t) => t.startsWith(MINUS)), true);
  await sleep(10);
});

test('at a width where some rows wrap and others do not, scrolling up through rows not drawn before never jumps', async () => {
  // At 1650 px a row with the series or transfer tag takes a second line.
  await app.cmd('POST', '/window/rect', { width: 1650, height: 800 });
  try {
    await scrollTo(1e7);
    // The row at the top of the view and where it stands; after a scroll by `by` pixels it must
    // stand exactly `by` lower, whatever the rows drawn above it measured.
    const topRow = () => app.exec(`const m = document.getElementById('main');
      const bar = document.querySelector('#main .listbar').getBoundingClientRect().bottom;
      const r = [...document.querySelectorAll('#main .erows > .erow')].find((e) => e.getBoundingClientRect().top >= bar);
      return r && { idx: Number(r.dataset.idx), y: r.getBoundingClientRect().top, heights: [...new Set([...document.querySelectorAll('#main .erows > .erow')].map((e) => e.offsetHeight))] };`);
    const heights = new Set();
    for (let i = 0; i < 12; i++) {
      const before = await topRow();
      const by = 230;
      await app.exec('document.getElementById("main").scrollTop -= arguments[0]; return 1;', by);
      await frames();
      const after = await app.exec('const r = document.querySelector(arguments[0]); return r ? r.getBoundingClientRect().top : null;', rowCss(before.idx));
      assert.ok(after !== null, `row ${before.idx} stays drawn`);
      assert.ok(Math.abs(after - (before.y + by)) < 1, `row ${before.idx} moved by ${after - before.y}, not ${by}`);
      for (const h of before.heights) heights.add(h);
    }
    assert.ok(heights.size > 1, `rows of more than one height were drawn (${[...heights]})`);
    await app.screenshot('month-window-narrow');
  } finally {
    await app.cmd('POST', '/window/rect', { width: 1920, height: 1080 });
  }
});
