// The statement dialog: a bank's CSV file brought into one account. The file's bytes are read
// undecoded, so the user sees the detected encoding applied and can choose another; the columns
// are proposed (or taken as remembered for the bank's layout) and can be changed, with the
// preview following each change. Nothing changes until the user applies: then a backup, one
// undo step, the new movements appended, the ledger saved.

import { state } from '../state.js';
import { L, fmtDate, plural } from '../i18n.js';
import { esc } from '../format.js';
import { modal, closeModal, enhanceSelects, flash } from '../shell.js';
import { pushUndo, persist, saveConfig, invoke, backupOrFail } from '../storage.js';
import { modelContext, accountsInLedger, nonFlowAccounts } from '../model/index.js';
import { allCategories } from '../model/categories.js';
import {
  ENCODINGS, DELIMITERS, bytesOfBase64, detectEncoding, decodeBytes, readStatement, withHeader,
  previewRows, tally, statementMovements, mappingToRemember,
} from '../model/statement.js';
import { withAnchor } from './reanchor.js';
import { desktop, reasonText } from './desktop.js';

// Banks name their exports .csv or .txt.
export const STATEMENT_FILTERS = [{ name: 'CSV', extensions: ['csv', 'txt'] }];

// The configuration member that keeps a mapping per bank layout (the header row's text).
export const LAYOUTS_MEMBER = 'statementLayouts';

const remembered = () => {
  const m = state.config && state.config[LAYOUTS_MEMBER];
  return m && typeof m === 'object' && !Array.isArray(m) ? m : {};
};

// The accounts a statement can go to: every account that is neither a loan nor an asset.
export function statementAccounts(ctx = modelContext(state)) {
  const other = new Set(nonFlowAccounts(ctx));
  return accountsInLedger(ctx).filter((n) => !other.has(n));
}

// ───────────── Choosing the file ─────────────

// A small statement read once while the user chooses the first file: the engine compiles the
// reading and comparing code, and loads the decoders and number formats, then rather than with
// the user's thousands of rows.
let warm = false;
function warmUp() {
  if (warm) return;
  warm = true;
  const lines = ['Datum;Částka;Měna;Protistrana;Zpráva'];
  for (let i = 1; i <= 200; i++) lines.push(`${(i % 28) + 1}.${(i % 12) + 1}.2020;${i % 2 ? '-' : ''}${i} ${i % 10}00,5${i % 10};CZK;Obchod ${i % 7};platba ${i}`);
  lines.push('Konečný zůstatek;1 000,00');
  const bytes = new TextEncoder().encode(lines.join('\r\n'));
  detectEncoding(bytes);
  decodeBytes(bytes, 'windows-1250');
  const stmt = readStatement(decodeBytes(bytes, 'utf-8'));
  const p = previewRows(stmt, stmt.mapping, { ledger: state.ledger, account: '' });
  money(p.sum);
}

// The bytes of a file the user chooses: {bytes, name}, or null when nothing was chosen.
async function chooseBytes() {
  const d = desktop();
  setTimeout(warmUp, 0);
  if (!d.dialogs) return d.pickBytes();
  const path = await d.dialogs.open({ multiple: false, filters: STATEMENT_FILTERS });
  if (!path) return null;
  return bytesAt(path);
}

async function bytesAt(path) {
  const b64 = await invoke('read_bytes_at', { path });
  return { bytes: bytesOfBase64(b64), name: String(path).split('/').pop() };
}

// The account row's action: a file for that account.
export async function importStatement(account) {
  let file;
  try {
    file = await chooseBytes();
  } catch (e) {
    desktop().alert(L('Import se nezdařil: ', 'Import failed: ') + reasonText(e));
    return;
  }
  if (file) openStatement({ ...file, account });
}

// After the title bar's import turned a file down: the same file, offered as a bank statement.
// `source` is a path (with the host) or a File (in a browser).
export async function offerStatement(source) {
  const d = desktop();
  if (!d.confirm(L('Chcete tento soubor importovat jako výpis z banky do jednoho z účtů?',
    'Would you like to import this file as a bank statement into one of the accounts?'))) return;
  let file;
  try {
    file = typeof source === 'string'
      ? await bytesAt(source)
      : { bytes: new Uint8Array(await source.arrayBuffer()), name: source.name };
  } catch (e) {
    d.alert(L('Import se nezdařil: ', 'Import failed: ') + reasonText(e));
    return;
  }
  openStatement({ ...file, account: null });
}

// ───────────── The dialog ─────────────

const REASONS = {
  date: ['datum', 'date'],
  order: ['pořadí dne a měsíce', 'day/month order'],
  amount: ['částka', 'amount'],
  direction: ['směr', 'direction'],
  both: ['debet i kredit', 'debit and credit'],
};

function statusText(r) {
  switch (r.status) {
    case 'new': return L('nová', 'new');
    case 'repeat': return L('opakuje se v souboru', 'repeated in the file');
    case 'dup': return L('již v evidenci', 'already there');
    case 'bad': return `${L('nečitelná', 'unreadable')} (${L(...REASONS[r.reason])})`;
    default: return L('mimo tabulku', 'not a table row');
  }
}

const amountFormats = new Map();
// Amounts with their cents: a statement is compared with the bank's own figures.
function money(n) {
  const locale = state.lang === 'en' ? 'en-US' : 'cs-CZ';
  let f = amountFormats.get(locale);
  if (!f) amountFormats.set(locale, (f = new Intl.NumberFormat(locale, { minimumFractionDigits: 2, maximumFractionDigits: 2 })));
  const t = f.format(Math.abs(n));
  return Math.round(n * 100) < 0 ? `\u2212${t}` : t;
}

const DELIMITER_NAMES = { ';': ['středník ;', 'semicolon ;'], ',': ['čárka ,', 'comma ,'], '\t': ['tabulátor', 'tab'], '|': ['svislítko |', 'pipe |'] };

// The dialog's working state; one at a time, like the dialog.
let S = null;

export function openStatement({ bytes, name = '', account = null }) {
  const accounts = statementAccounts();
  const encoding = detectEncoding(bytes);
  S = {
    bytes, name, encoding, detected: encoding, chooseAccount: account === null,
    account: account ?? accounts[0] ?? '', accounts, stmt: null, preview: null, ledger: state.ledger, closing: false,
  };
  readFile();
  modal(`<div class="modal wide stmt" tabindex="-1">
  <h3>${L('Import výpisu', 'Import statement')}${S.chooseAccount ? '' : ` — ${esc(S.account)}`}</h3>
  <p class="hint">${L('Soubor', 'File')} <b>${esc(name)}</b>. ${S.stmt.remembered
    ? L('Sloupce jsou nastavené jako při minulém výpisu této banky; zkontroluj je v náhledu.',
      'The columns are set as for this bank\'s last statement; check them in the preview.')
    : L('Sloupce jsou navržené podle záhlaví; zkontroluj je v náhledu.', 'The columns are proposed from the header; check them in the preview.')} ${
    L('Nic se nezmění, dokud nepotvrdíš import.', 'Nothing changes until you confirm the import.')}</p>
  <div id="stmtSetup"></div>
  <div id="stmtMap"></div>
  <div id="stmtSummary" class="stmt-summary"></div>
  <div id="stmtPreview" class="stmt-preview"></div>
  <div class="actions"><button class="toolbtn" onclick="closeModal()">${L('Zrušit', 'Cancel')}</button>
    <button id="stmtApply" class="toolbtn primary"></button></div>
</div>`);
  renderSetup();
  renderMapping();
  renderPreview();
  document.getElementById('stmtApply').onclick = () => applyStatement();
}

function readFile(delimiter) {
  const text = decodeBytes(S.bytes, S.encoding);
  S.stmt = delimiter ? readStatement(text, remembered(), delimiter) : readStatement(text, remembered());
  S.mapping = { ...S.stmt.mapping, description: S.stmt.mapping.description.slice() };
  computePreview();
}

function computePreview() {
  S.ledger = state.ledger;
  S.preview = previewRows(S.stmt, S.mapping, { ledger: state.ledger, account: S.account });
}

const byId = (id) => document.getElementById(id);
const opt = (value, text, selected) => `<option value="${esc(value)}"${selected ? ' selected' : ''}>${esc(text)}</option>`;

function renderSetup() {
  const { stmt } = S;
  const accounts = S.chooseAccount
    ? `<div><label for="stmtAccount">${L('Do účtu', 'Into account')}</label><select id="stmtAccount">${
      S.accounts.map((a) => opt(a, a, a === S.account)).join('')}</select></div>`
    : '';
  const encodings = ENCODINGS.map((e) => opt(e.id, e.id === S.detected ? `${e.label} (${L('zjištěno', 'detected')})` : e.label, e.id === S.encoding)).join('');
  const delimiters = DELIMITERS.map((d) => opt(d, L(...DELIMITER_NAMES[d]), d === stmt.delimiter)).join('');
  const headers = [opt(-1, L('bez záhlaví', 'no header'), stmt.headerIndex === -1)];
  // The first lines, and the header found further down should there be a long preamble.
  const offered = [...Array(Math.min(stmt.records.length, 40)).keys()];
  if (stmt.headerIndex >= 40) offered.push(stmt.headerIndex);
  for (const i of offered) {
    const t = stmt.records[i].filter((f) => f.trim() !== '').join(' · ');
    if (t === '') continue;
    headers.push(opt(i, `${i + 1}: ${t.length > 60 ? `${t.slice(0, 60)}…` : t}`, i === stmt.headerIndex));
  }
  byId('stmtSetup').innerHTML = `<div class="row">${accounts}
    <div><label for="stmtEnc">${L('Kódování', 'Encoding')}</label><select id="stmtEnc">${encodings}</select></div>
    <div><label for="stmtDelim">${L('Oddělovač', 'Delimiter')}</label><select id="stmtDelim">${delimiters}</select></div>
    <div><label for="stmtHeader">${L('Řádek záhlaví', 'Header row')}</label><select id="stmtHeader">${headers.join('')}</select></div></div>`;
  const acc = byId('stmtAccount');
  if (acc) acc.onchange = () => { S.account = acc.value; refresh(); };
  byId('stmtEnc').onchange = (e) => { S.encoding = e.target.value; readFile(S.stmt.delimiter); refreshAll(); };
  byId('stmtDelim').onchange = (e) => { readFile(e.target.value); refreshAll(); };
  byId('stmtHeader').onchange = (e) => {
    S.stmt = withHeader(S.stmt, Number(e.target.value), remembered());
    S.mapping = { ...S.stmt.mapping, description: S.stmt.mapping.description.slice() };
    computePreview();
    refreshAll();
  };
  enhanceSelects(byId('stmtSetup'));
}

function columnNames() {
  const { stmt } = S;
  const header = stmt.headerIndex >= 0 ? stmt.records[stmt.headerIndex] : [];
  let width = header.length;
  for (let i = stmt.headerIndex + 1; i < Math.min(stmt.records.length, stmt.headerIndex + 60); i++) width = Math.max(width, stmt.records[i].length);
  return [...Array(width).keys()].map((i) => (header[i] && header[i].trim()) || `${L('Sloupec', 'Column')} ${i + 1}`);
}

const MODES = [
  ['signed', 'Jeden sloupec se znaménkem', 'One signed column'],
  ['pair', 'Debet a kredit', 'Debit and credit'],
  ['direction', 'Částka a směr', 'Amount and direction'],
];

function renderMapping() {
  const m = S.mapping;
  const names = columnNames();
  const select = (id, key, label, optional) => `<div><label for="${id}">${label}</label><select id="${id}" data-key="${key}">${
    (optional ? opt(-1, L('— žádný —', '— none —'), m[key] < 0) : (m[key] < 0 ? opt(-1, L('— vyberte —', '— choose —'), true) : ''))
  }${names.map((n, i) => opt(i, n, m[key] === i)).join('')}</select></div>`;
  const amountSelects = m.amountMode === 'pair'
    ? select('stmtDebit', 'debit', L('Debet (výdaj)', 'Debit (out)')) + select('stmtCredit', 'credit', L('Kredit (příjem)', 'Credit (in)'))
    : m.amountMode === 'direction'
      ? select('stmtAmount', 'amount', L('Částka', 'Amount')) + select('stmtDir', 'direction', L('Směr', 'Direction'))
      : select('stmtAmount', 'amount', L('Sloupec částky', 'Amount column'));
  const orderAsked = m.dateOrder === null;
  const orders = (orderAsked ? opt('', L('— vyberte —', '— choose —'), true) : '')
    + opt('dmy', L('den/měsíc (31/12)', 'day/month (31/12)'), m.dateOrder === 'dmy')
    + opt('mdy', L('měsíc/den (12/31)', 'month/day (12/31)'), m.dateOrder === 'mdy');
  const desc = names.map((n, i) => `<label class="chip"><input type="checkbox" data-col="${i}"${m.description.includes(i) ? ' checked' : ''}>${esc(n)}</label>`).join('');
  byId('stmtMap').innerHTML = `<div class="row">${select('stmtDate', 'date', L('Datum', 'Date'))}
    <div><label for="stmtOrder">${L('Pořadí dne a měsíce', 'Day and month order')}</label><select id="stmtOrder"${orderAsked ? ' class="ask"' : ''}>${orders}</select></div></div>
  ${orderAsked ? `<p class="hint ask">${L('Z dat nejde poznat, zda je první den, nebo měsíc. Vyber pořadí.', 'The rows do not tell whether the day or the month comes first. Choose the order.')}</p>` : ''}
  <label>${L('Částka', 'Amount')}</label>
  <div class="segbtns" id="stmtMode">${MODES.map(([k, cs, en]) => `<button data-m="${k}"${k === m.amountMode ? ' class="on"' : ''}>${L(cs, en)}</button>`).join('')}</div>
  <div class="row">${amountSelects}</div>
  <label>${L('Popis (jeden nebo více sloupců)', 'Description (one or more columns)')}</label>
  <div class="stmt-cols" id="stmtDesc">${desc}</div>
  <div class="row">${select('stmtCat', 'category', `${L('Kategorie', 'Category')} <span class="opt">${L('(nepovinné)', '(optional)')}</span>`, true)}
    ${select('stmtCur', 'currency', `${L('Měna', 'Currency')} <span class="opt">${L('(nepovinné)', '(optional)')}</span>`, true)}
    ${select('stmtNote', 'note', `${L('Poznámka', 'Note')} <span class="opt">${L('(nepovinné)', '(optional)')}</span>`, true)}</div>`;
  const root = byId('stmtMap');
  for (const sel of root.querySelectorAll('select[data-key]')) {
    sel.onchange = () => { S.mapping[sel.dataset.key] = Number(sel.value); refresh(); };
  }
  byId('stmtOrder').onchange = (e) => {
    S.mapping.dateOrder = e.target.value || null;
    computePreview();
    renderMapping();
    renderPreview();
  };
  for (const b of root.querySelectorAll('#stmtMode button')) {
    b.onclick = () => {
      S.mapping.amountMode = b.dataset.m;
      computePreview();
      renderMapping();
      renderPreview();
    };
  }
  for (const box of root.querySelectorAll('#stmtDesc input')) {
    box.onchange = () => {
      const col = Number(box.dataset.col);
      const rest = S.mapping.description.filter((c) => c !== col);
      // Columns are joined in the file's order.
      S.mapping.description = box.checked ? [...rest, col].sort((a, b) => a - b) : rest;
      refresh();
    };
  }
  enhanceSelects(root);
}

function refresh() {
  computePreview();
  renderPreview();
}

function refreshAll() {
  renderSetup();
  renderMapping();
  renderPreview();
}

function rowMarkup(r, i) {
  const muted = r.status === 'other' || r.status === 'bad';
  const box = muted ? '' : `<input type="checkbox" data-i="${i}"${r.take ? ' checked' : ''}>`;
  // A line outside the table shows as it stands, in the description column.
  const shown = r.castka !== null && r.status !== 'other';
  const amount = shown
    ? `<span class="${r.castka < 0 ? 'neg' : 'pos'}">${money(r.castka)}</span>${r.currency && !r.foreign ? ` <small>${esc(r.currency)}</small>` : ''}`
    : '';
  const text = r.status === 'other' ? r.cells.filter((f) => f.trim() !== '').join(' · ') : r.popis;
  const cat = muted ? '' : `<button class="stmt-cat" data-i="${i}">${r.kategorie ? esc(r.kategorie) : '—'}</button>`;
  const flag = r.foreign ? ` <span class="badge">${L('jiná měna', 'other currency')} ${esc(r.currency)}</span>` : '';
  return `<tr class="st-${r.status}${r.foreign ? ' st-foreign' : ''}"><td>${box}</td><td>${r.datum ? fmtDate(r.datum) : ''}</td>`
    + `<td class="amt">${amount}</td><td class="ds">${esc(text)}</td>`
    + `<td>${cat}</td><td class="stt">${statusText(r)}${flag}</td></tr>`;
}

function renderSummary() {
  const p = S.preview;
  const { counts, take, sum } = tally(p.rows);
  p.take = take;
  p.sum = sum;
  const parts = [
    `<b id="stmtTake">${plural(take, [`Přidá se ${take} položka`, `Přidají se ${take} položky`, `Přidá se ${take} položek`],
      [`${take} item will be added`, `${take} items will be added`])}</b>, ${L('součet', 'total')} <b class="amt">${money(sum)}</b>`,
    `${L('již v evidenci', 'already there')} ${counts.dup}`,
    `${L('opakované v souboru', 'repeated in the file')} ${counts.repeat}`,
    `${L('nečitelné', 'unreadable')} ${counts.bad}`,
  ];
  if (counts.foreign) parts.push(`${L('v jiné měně', 'in another currency')} ${counts.foreign}`);
  const closing = p.closing !== null && p.lastDate
    ? `<label class="stmt-closing"><input type="checkbox" id="stmtClosing"${S.closing ? ' checked' : ''}>${
      L(`Zadat konečný zůstatek výpisu ${money(p.closing)} jako stav účtu k ${fmtDate(p.lastDate)}`,
        `Enter the statement's closing balance ${money(p.closing)} as the account's balance on ${fmtDate(p.lastDate)}`)}</label>`
    : '';
  byId('stmtSummary').innerHTML = `<p>${parts.join(' · ')}</p>${closing}`;
  const c = byId('stmtClosing');
  if (c) c.onchange = () => { S.closing = c.checked; renderApply(); };
  renderApply();
}

function renderApply() {
  const b = byId('stmtApply');
  const closing = S.closing && S.preview.closing !== null && S.preview.lastDate;
  const n = S.preview.take;
  b.textContent = `${L('Importovat', 'Import')} ${n} ${plural(n, ['položku', 'položky', 'položek'], ['item', 'items'])}`;
  b.disabled = !S.account || (S.preview.take === 0 && !closing);
}

// Rows shown at a time: a table of thousands of rows takes the engine seconds to lay out.
export const PAGE_ROWS = 50;

const FILTERS = [
  ['all', 'Vše', 'All', () => true],
  ['take', 'K přidání', 'To be added', (r) => r.take],
  ['dup', 'V evidenci', 'Already there', (r) => r.status === 'dup'],
  ['bad', 'Nečitelné a mimo tabulku', 'Unreadable and not rows', (r) => r.status === 'bad' || r.status === 'other'],
];

function renderPreview() {
  S.page = 0;
  S.filter = S.filter || 'all';
  byId('stmtPreview').innerHTML = `<div class="stmt-bar"><div class="segbtns" id="stmtFilter">${
    FILTERS.map(([k, cs, en]) => `<button data-f="${k}"${k === S.filter ? ' class="on"' : ''}>${L(cs, en)}</button>`).join('')}</div>
    <div class="stmt-pager"><button id="stmtPrev" class="toolbtn tiny">‹</button><span id="stmtPage"></span><button id="stmtNext" class="toolbtn tiny">›</button></div></div>
    <div class="stmt-scroll"></div>`;
  renderSummary();
  for (const b of byId('stmtFilter').querySelectorAll('button')) {
    b.onclick = () => {
      S.filter = b.dataset.f;
      S.page = 0;
      for (const o of byId('stmtFilter').querySelectorAll('button')) o.classList.toggle('on', o === b);
      renderTable();
    };
  }
  byId('stmtPrev').onclick = () => { S.page--; renderTable(); };
  byId('stmtNext').onclick = () => { S.page++; renderTable(); };
  renderTable();
}

function renderTable() {
  const rows = S.preview.rows;
  const test = FILTERS.find(([k]) => k === S.filter)[3];
  const shown = [];
  rows.forEach((r, i) => { if (test(r)) shown.push(i); });
  const pages = Math.max(1, Math.ceil(shown.length / PAGE_ROWS));
  S.page = Math.min(Math.max(S.page, 0), pages - 1);
  const from = S.page * PAGE_ROWS;
  const slice = shown.slice(from, from + PAGE_ROWS);
  byId('stmtPage').textContent = shown.length
    ? L(`řádky ${from + 1}–${from + slice.length} z ${shown.length}`, `rows ${from + 1}–${from + slice.length} of ${shown.length}`)
    : L('žádné řádky', 'no rows');
  byId('stmtPrev').disabled = S.page === 0;
  byId('stmtNext').disabled = S.page >= pages - 1;
  const scroll = byId('stmtPreview').querySelector('.stmt-scroll');
  scroll.innerHTML = `<table class="stmt-table"><thead><tr><th></th><th>${L('Datum', 'Date')}</th><th>${L('Částka', 'Amount')}</th>`
    + `<th>${L('Popis', 'Description')}</th><th>${L('Kategorie', 'Category')}</th><th>${L('Stav', 'Status')}</th></tr></thead>`
    + `<tbody>${slice.map((i) => rowMarkup(rows[i], i)).join('')}</tbody></table>`;
  scroll.scrollTop = 0;
  const table = scroll.firstElementChild;
  // One handler for the whole table.
  table.onchange = (e) => {
    const t = e.target;
    if (t.matches('input[type="checkbox"][data-i]')) {
      rows[Number(t.dataset.i)].take = t.checked;
      renderSummary();
    } else if (t.matches('select.stmt-catsel')) {
      rows[Number(t.dataset.i)].kategorie = t.value;
    }
  };
  table.onclick = (e) => {
    const b = e.target.closest('button.stmt-cat');
    if (b) openCategory(b, rows[Number(b.dataset.i)], Number(b.dataset.i));
  };
}

// The category of one row, chosen from the user's categories of its kind; the list is made only
// for the row the user opens.
function openCategory(button, row, i) {
  const ctx = modelContext(state);
  const names = allCategories(ctx, row.castka > 0 ? 'income' : 'expense');
  if (row.kategorie && !names.includes(row.kategorie)) names.unshift(row.kategorie);
  const sel = document.createElement('select');
  sel.className = 'stmt-catsel';
  sel.dataset.i = String(i);
  sel.innerHTML = opt('', L('— bez kategorie —', '— no category —'), !row.kategorie) + names.map((n) => opt(n, n, n === row.kategorie)).join('');
  button.replaceWith(sel);
  enhanceSelects(sel.parentElement);
  sel.focus();
}

async function applyStatement() {
  const d = desktop();
  if (!S) return;
  const s = S;
  // The ledger changed while the dialog was open (undo, a reload): what the preview calls new or
  // already there may no longer hold.
  if (s.ledger !== state.ledger) {
    computePreview();
    renderPreview();
    flash(L('Data se mezitím změnila, náhled je obnovený. Zkontroluj ho a potvrď znovu.',
      'The data changed meanwhile; the preview was refreshed. Check it and confirm again.'));
    return;
  }
  const movements = statementMovements(s.preview.rows, s.account);
  const closing = s.closing && s.preview.closing !== null && s.preview.lastDate ? s.preview.closing : null;
  if (!movements.length && closing === null) return;
  byId('stmtApply').disabled = true;
  try {
    await backupOrFail();
  } catch (e) {
    d.alert(L(`Zálohu se nepodařilo vytvořit, data zůstala beze změny: ${reasonText(e)}`,
      `The backup could not be made; the data were left unchanged: ${reasonText(e)}`));
    if (S === s) renderApply();
    return;
  }
  if (state.ledger !== s.ledger || !pushUndo()) {
    if (S === s) renderApply();
    return;
  }
  let ledger = state.ledger.concat(movements);
  if (closing !== null) ledger = withAnchor(ledger, s.account, s.preview.lastDate, closing);
  state.ledger = ledger;
  if (s.stmt.layoutKey) {
    state.config[LAYOUTS_MEMBER] = { ...remembered(), [s.stmt.layoutKey]: mappingToRemember(s.mapping) };
    saveConfig();
  }
  persist();
  closeModal();
  S = null;
  const { counts } = tally(s.preview.rows);
  const n = movements.length;
  const added = plural(n, [`Přidána ${n} položka`, `Přidány ${n} položky`, `Přidáno ${n} položek`],
    [`Added ${n} item`, `Added ${n} items`]);
  d.alert(L(`${added}, ${counts.dup} již bylo v evidenci, ${counts.bad} nečitelných.`,
    `${added}, ${counts.dup} were already there, ${counts.bad} unreadable.`));
}
