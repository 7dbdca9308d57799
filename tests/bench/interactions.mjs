// The interactions a user repeats, timed by the real-engine benchmark (engine.bench.mjs) from the
// input event to the second animation frame after it: the frame that shows the result has then
// been produced.
//
// One entry per interaction:
//   name    the figure's name in the output (`ui <name>=…`)
//   setup   run before every repetition, not timed: a page script (text, run through WebDriver's
//           execute; may return a promise) or an async function (app, i) using the e2e harness
//   input   the timed input, or a function (i) giving it: { click: css } clicks the element,
//           { key, modifiers } presses a key (W3C key values, KEY from the harness)
//   event   the DOM event the program reacts to ('click' or 'keydown'); for keys also `key`, the
//           event's key, so a modifier pressed first is not the one timed
//   written true when the figure also reports when the ledger file was written
//   teardown (optional) a page script run after each repetition, not timed, that puts the view
//           back where the next interaction expects it (the step back after a step forward)
//
// i counts the repetitions from 0.
// To add an interaction, add an entry: `node tests/bench/engine.bench.mjs --ui --only <name>`
// runs just it.
import { KEY } from '../e2e/harness.mjs';

// Opens the Month tab (or another) by script when it is not the open one.
export const openTab = (tab) => `
  const b = document.querySelector('#main .tabs button[data-tab="${tab}"]');
  if (b && !b.classList.contains('on')) b.click();`;

// The first account tile of the sidebar.
const FIRST_TILE = '#side .acct';

// A balance is saved, and undone, where the program opens: in the Month tab.
async function typeBalance(app, i) {
  await app.exec(openTab('month'));
  await app.click(FIRST_TILE);
  await app.waitFor(() => app.exec('return !!document.getElementById("f_val")'), { message: 'balance dialog' });
  // A different value each time, so every save changes the ledger.
  await app.type('#f_val', `${KEY.CONTROL}a${KEY.CONTROL}${100000 + i}`);
}

// The Month tab's search field, focused and empty.
async function emptySearch(app) {
  await app.exec(openTab('month'));
  await app.click('#listSearch');
  if (await app.exec('return document.getElementById("listSearch").value !== ""')) {
    await app.keys('a', [KEY.CONTROL]);
    await app.keys('\uE003'); // Backspace: the list is rebuilt in full again
  }
}

// The Month tab with no dialog open.
const monthNoDialog = `window.__cashlarkTest.closeModal(); ${openTab('month')}`;

// A new amount typed into the first one-off row of the Month tab's list, not yet committed. A row
// at rest is drawn with light cells: the press a user makes turns it into fields first.
async function typeRowAmount(app, i) {
  // The interaction before may have left a dialog open, which keeps the focus out of the list.
  await app.exec(`${monthNoDialog}
    const row = [...document.querySelectorAll('#main .erow')].find((r) => !r.querySelector('.ie-serie-tag'));
    row.querySelector('.ie-castka').dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
    row.querySelector('.ie-castka').id = 'benchAmount';`);
  await app.type('#benchAmount', `${KEY.CONTROL}a${KEY.CONTROL}${100 + i}`);
}


export const INTERACTIONS = [
  {
    name: 'tab-switch',
    setup: openTab('year'),
    input: { click: '#main .tabs button[data-tab="month"]' },
    event: 'click',
  },
  {
    name: 'month-step',
    setup: openTab('month'),
    input: { click: '#next' },
    event: 'click',
    teardown: `document.getElementById('prev').click();`,
  },
  {
    name: 'year-step',
    setup: openTab('year'),
    input: { click: '#next' },
    event: 'click',
    teardown: `document.getElementById('prev').click();`,
  },
  {
    name: 'year-tab',
    setup: openTab('month'),
    input: { click: '#main .tabs button[data-tab="year"]' },
    event: 'click',
  },
  {
    name: 'liab-switch',
    // The switch stands at the top of the tab, under the pinned top bar once the table scrolls.
    setup: `${openTab('year')}; document.getElementById('main').scrollTop = 0;`,
    input: (i) => ({ click: `#liabSel button[data-l="${i % 2 ? 'without' : 'with'}"]` }),
    event: 'click',
  },
  {
    // The cash outlook's switch between the sum and each account: the chart alone is drawn again,
    // so its cost in the Year tab's render shows on its own.
    name: 'outlook-switch',
    setup: `${openTab('year')}; document.getElementById('cashOutlook').scrollIntoView({ block: 'center' });`,
    input: (i) => ({ click: `#outlookMode button[data-o="${i % 2 ? 'sum' : 'each'}"]` }),
    event: 'click',
  },
  {
    name: 'accounts-tab',
    setup: openTab('month'),
    input: { click: '#main .tabs button[data-tab="acct"]' },
    event: 'click',
  },
  {
    name: 'accounts-save',
    // A different balance today for the first account each time, so every save changes the ledger.
    setup: async (app, i) => {
      await app.exec(openTab('acct'));
      await app.exec(`document.querySelector('#accList .ai-cur').value = '${200000 + i}';`);
    },
    input: { click: '#saveAcc' },
    event: 'click',
    written: true,
  },
  {
    name: 'balance-save',
    setup: typeBalance,
    input: { key: KEY.ENTER },
    event: 'keydown',
    key: 'Enter',
    written: true,
  },
  {
    name: 'undo',
    // Something to undo: a balance saved through its dialog.
    setup: async (app, i) => {
      await typeBalance(app, i);
      await app.keys(KEY.ENTER);
      await app.waitFor(() => app.exec('return !document.getElementById("f_val")'), { message: 'dialog closed' });
    },
    input: { key: 'z', modifiers: [KEY.CONTROL] },
    event: 'keydown',
    key: 'z',
    written: true,
  },
  {
    // One character typed into the month list's search: the list alone is rebuilt.
    name: 'search-key',
    setup: emptySearch,
    input: { key: 'e' },
    event: 'keydown',
    key: 'e',
  },
  {
    // The item editor for a new item, with its frequent-item chips and category suggestions.
    name: 'editor-open',
    setup: monthNoDialog,
    input: { click: '#btnAdd' },
    event: 'click',
  },
  {
    // The day dialog of the first calendar day that has items, with the calendar scrolled into view.
    name: 'day-open',
    setup: `${monthNoDialog}
      document.getElementById('main').scrollTop = 0;
      const cell = [...document.querySelectorAll('#main .cal .cell[data-date]')].find((c) => c.querySelector('.it'));
      cell.id = 'benchDay';`,
    input: { click: '#benchDay' },
    event: 'click',
  },
  {
    // Enter commits a changed amount of a list row: the row is written, the ledger saved and the
    // sidebar alone redrawn.
    name: 'row-save',
    setup: typeRowAmount,
    input: { key: KEY.ENTER },
    event: 'keydown',
    key: 'Enter',
    written: true,
  },
];
