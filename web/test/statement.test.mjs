import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  bytesOfBase64, detectEncoding, decodeBytes, readRecords, detectDelimiter, readAmount, readDate,
  dateOrderOf, directionOf, readStatement, previewRows, statementMovements, tally, normText,
} from '../src/model/statement.js';

// Single-byte Central European code pages, for the letters the fixtures use.
const CP1250 = { á: 0xe1, č: 0xe8, ď: 0xef, é: 0xe9, ě: 0xec, í: 0xed, ň: 0xf2, ó: 0xf3, ř: 0xf8, š: 0x9a, ť: 0x9d, ú: 0xfa, ů: 0xf9, ý: 0xfd, ž: 0x9e, Č: 0xc8, Ř: 0xd8, Š: 0x8a, Ž: 0x8e, Ú: 0xda };
const ISO88592 = { ...CP1250, š: 0xb9, ť: 0xbb, ž: 0xbe, Š: 0xa9, Ž: 0xae };
function singleByte(text, table) {
  return Uint8Array.from([...text].map((c) => {
    if (c.charCodeAt(0) < 0x80) return c.charCodeAt(0);
    if (!(c in table)) throw new Error(`no byte for ${c}`);
    return table[c];
  }));
}
const utf8 = (text) => new TextEncoder().encode(text);
const utf16le = (text) => Uint8Array.from(Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]));

const move = (over) => ({ datum: '2026-01-01', typ: 'pohyb', ucet: 'Běžný', kategorie: '', popis: '', castka: 0, interni: 0, plan: 0, protiucet: '', link: '', ...over });

// The statement as the dialog first shows it.
function open(bytes, { ledger = [], account = 'Běžný', remembered = {} } = {}) {
  const encoding = detectEncoding(bytes);
  const stmt = readStatement(decodeBytes(bytes, encoding), remembered);
  return { encoding, stmt, preview: previewRows(stmt, stmt.mapping, { ledger, account }) };
}

const sumOf = (rows) => Math.round(rows.filter((r) => r.take).reduce((s, r) => s + r.castka, 0) * 100) / 100;

// Layouts banks write, each as a small file: how it is decoded and split, and what is taken.
const LAYOUTS = [
  {
    name: 'Windows-1250, semicolons, a preamble, a summary line with the closing balance, a row in another currency',
    bytes: singleByte([
      'Výpis z účtu;123456789/0800',
      'Období;01.01.2026 - 31.01.2026',
      'Počáteční zůstatek;10 000,00',
      '',
      'Datum zaúčtování;Částka;Měna;Název protiúčtu;Zpráva pro příjemce;Poznámka',
      '02.01.2026;-1 250,50;CZK;Žabka;Nákup potravin;',
      '03.01.2026;25 000,00;CZK;Zaměstnavatel s.r.o.;Výplata;leden',
      '05.01.2026;-89,00;CZK;Kavárna Čtvrť;;',
      '05.01.2026;-89,00;CZK;Kavárna Čtvrť;;',
      '06.01.2026;-12,00;EUR;Spotify;;',
      '07.01.2026;abc;CZK;Chyba;;',
      'Konečný zůstatek;33 559,50',
    ].join('\r\n'), CP1250),
    encoding: 'windows-1250',
    delimiter: ';',
    counts: { new: 4, repeat: 1, dup: 0, bad: 1, other: 1, foreign: 1 },
    take: 4,
    sum: 23571.5,
    first: { datum: '2026-01-02', castka: -1250.5, popis: 'Žabka, Nákup potravin' },
    closing: 33559.5,
    lastDate: '2026-01-07', // the unreadable row's date counts: the bank's balance includes it
  },
  {
    name: 'debit and credit columns, commas, quoted amounts with groups, ISO dates',
    bytes: utf8([
      'Date,Description,Debit,Credit,Balance',
      '2026-02-01,Coffee,3.50,,996.50',
      '2026-02-02,Salary,,"2,000.00","2,996.50"',
      '2026-02-03,Rent,"1,200.00",,"1,796.50"',
    ].join('\n')),
    encoding: 'utf-8',
    delimiter: ',',
    counts: { new: 3, repeat: 0, dup: 0, bad: 0, other: 0, foreign: 0 },
    take: 3,
    sum: 796.5,
    first: { datum: '2026-02-01', castka: -3.5, popis: 'Coffee' },
    closing: null,
  },
  {
    name: 'an amount with a direction column, pipes, d.m.yyyy and d. m. yyyy',
    bytes: utf8([
      'Datum|Částka|Směr|Protistrana|Zpráva',
      '1.3.2026|500,00|Příchozí|Jan Novák|vrácení',
      '2. 3. 2026|1 200,00|Odchozí|Nájem s.r.o.|nájem březen',
      '3.3.2026|10,00|Nevím|Někdo|',
    ].join('\n')),
    encoding: 'utf-8',
    delimiter: '|',
    counts: { new: 2, repeat: 0, dup: 0, bad: 1, other: 0, foreign: 0 },
    take: 2,
    sum: -700,
    first: { datum: '2026-03-01', castka: 500, popis: 'Jan Novák, vrácení' },
    closing: null,
    reasons: ['direction'],
  },
  {
    name: 'US dates with a byte-order mark, a currency symbol, a note column',
    bytes: utf8('\ufeff' + [
      'Posting Date,Amount,Payee,Memo',
      '01/15/2026,-45.20,Grocery,',
      '01/02/2026,"$1,500.00",Employer,paycheck',
    ].join('\n')),
    encoding: 'utf-8',
    delimiter: ',',
    counts: { new: 2, repeat: 0, dup: 0, bad: 0, other: 0, foreign: 0 },
    take: 2,
    sum: 1454.8,
    first: { datum: '2026-01-15', castka: -45.2, popis: 'Grocery' },
    closing: null,
    lastDate: '2026-01-15',
  },
  {
    name: 'tabs, yyyymmdd, a trailing minus, parentheses, a plus, a total after the table',
    bytes: utf8([
      'Datum\tPopis\tCastka',
      '20260401\tNakup\t150,00-',
      '20260402\tVratka\t(20,00)',
      '20260403\tPrijem\t+300,00',
      'Celkem\t\t130,00',
      '',
    ].join('\n')),
    encoding: 'utf-8',
    delimiter: '\t',
    counts: { new: 3, repeat: 0, dup: 0, bad: 0, other: 1, foreign: 0 },
    take: 3,
    sum: 130,
    first: { datum: '2026-04-01', castka: -150, popis: 'Nakup' },
    closing: null,
  },
  {
    name: 'UTF-16 with a byte-order mark, a quoted field with a line break, d.m.yy',
    bytes: utf16le('Datum;Částka;Popis\r\n10.05.2026;-100,00;"Platba\r\nkartou; obchod ""U Lípy"""\r\n11.05.26;50,00;Vklad\r\n'),
    encoding: 'utf-16le',
    delimiter: ';',
    counts: { new: 2, repeat: 0, dup: 0, bad: 0, other: 0, foreign: 0 },
    take: 2,
    sum: -50,
    first: { datum: '2026-05-10', castka: -100, popis: 'Platba kartou; obchod "U Lípy"' },
    closing: null,
  },
  {
    name: 'ISO-8859-2 with CR line ends and a closing balance before the table',
    bytes: singleByte('Konečný zůstatek: 1 000,00 Kč\r\rDatum;Částka;Popis\r1.6.2026;-10;Šťastný Žák\r2.6.2026;-20;Čaj\r', ISO88592),
    encoding: 'iso-8859-2',
    delimiter: ';',
    counts: { new: 2, repeat: 0, dup: 0, bad: 0, other: 0, foreign: 0 },
    take: 2,
    sum: -30,
    first: { datum: '2026-06-01', castka: -10, popis: 'Šťastný Žák' },
    closing: 1000,
    lastDate: '2026-06-02',
  },
];

test('statement layouts: encoding, delimiter, rows taken, their sum, closing balance', async (t) => {
  for (const c of LAYOUTS) {
    await t.test(c.name, () => {
      const { encoding, stmt, preview } = open(c.bytes);
      assert.equal(encoding, c.encoding);
      assert.equal(stmt.delimiter, c.delimiter);
      assert.deepEqual(preview.counts, c.counts);
      assert.equal(preview.take, c.take);
      assert.equal(Math.round(preview.sum * 100) / 100, c.sum);
      assert.equal(sumOf(preview.rows), c.sum);
      const first = preview.rows.find((r) => r.status !== 'other');
      assert.deepEqual({ datum: first.datum, castka: first.castka, popis: first.popis }, c.first);
      assert.equal(preview.closing, c.closing);
      if (c.lastDate) assert.equal(preview.lastDate, c.lastDate);
      if (c.reasons) assert.deepEqual(preview.rows.filter((r) => r.status === 'bad').map((r) => r.reason), c.reasons);
      // Nothing is dropped: every non-blank line after the header is a preview row.
      const lines = stmt.records.slice(stmt.headerIndex + 1).filter((r) => r.some((f) => f.trim() !== '')).length;
      assert.equal(preview.rows.length, lines);
      for (const r of statementMovements(preview.rows, 'Běžný')) {
        assert.doesNotMatch(r.popis, /[\r\n]/);
        assert.match(r.datum, /^\d{4}-\d{2}-\d{2}$/);
        assert.ok(Number.isFinite(r.castka));
      }
    });
  }
});

test('the Windows-1250 file reads with its Czech letters; decoded as UTF-8 it would not', () => {
  const bytes = LAYOUTS[0].bytes;
  const text = decodeBytes(bytes, 'windows-1250');
  assert.match(text, /Název protiúčtu/);
  assert.match(text, /Kavárna Čtvrť/);
  assert.match(decodeBytes(bytes, 'utf-8'), /\uFFFD/);
  // The same letters in ISO-8859-2 read differently: choosing the other code page shows it.
  assert.doesNotMatch(decodeBytes(bytes, 'iso-8859-2'), /Čtvrť/);
});

test('the header is the table\'s: a narrower preamble pair over a dated line is not taken for it', () => {
  const { stmt, preview } = open(utf8([
    'Zůstatek ke dni;Částka',
    '01.01.2026;10 000,00',
    '',
    'Datum;Popis;Částka;Měna',
    '02.01.2026;Nákup;-100,00;CZK',
    '03.01.2026;Vklad;50,00;CZK',
  ].join('\n')));
  assert.equal(stmt.headerIndex, 3);
  assert.deepEqual(preview.rows.map((r) => [r.datum, r.castka, r.popis]), [['2026-01-02', -100, 'Nákup'], ['2026-01-03', 50, 'Vklad']]);
});

test('a table without a header: columns are proposed from the values, every line is a row', () => {
  const { stmt, preview } = open(utf8('2026-03-01;-10,50;Pekárna\n2026-03-02;200,00;Vrácení\n'));
  assert.equal(stmt.headerIndex, -1);
  assert.equal(stmt.layoutKey, '');
  assert.deepEqual(preview.rows.map((r) => [r.datum, r.castka, r.popis, r.status]),
    [['2026-03-01', -10.5, 'Pekárna', 'new'], ['2026-03-02', 200, 'Vrácení', 'new']]);
});

test('summary lines are told from movements named like them', () => {
  const { preview } = open(utf8([
    'Datum;Popis;Částka',
    '02.01.2026;TotalEnergies CZ;-1 000,00',
    '03.01.2026;Total Energies;-500,00',
    '04.01.2026;Balance Fitness;-300,00',
    '31.01.2026;Konečný zůstatek;8 200,00',
    'Celkem;;-1 800,00',
    'Total: -1 800,00',
  ].join('\n')));
  assert.deepEqual(preview.rows.map((r) => [r.popis || r.cells.join(';'), r.status]), [
    ['TotalEnergies CZ', 'new'], ['Total Energies', 'new'], ['Balance Fitness', 'new'],
    ['Konečný zůstatek', 'other'], ['Celkem;;-1 800,00', 'other'], ['Total: -1 800,00', 'other'],
  ]);
  assert.equal(preview.closing, 8200);
});

test('detectEncoding', async (t) => {
  for (const [name, bytes, want] of [
    ['plain ASCII', utf8('a;b\n1;2'), 'utf-8'],
    ['UTF-8 without a mark', utf8('Částka;Kč'), 'utf-8'],
    ['UTF-8 with a mark', utf8('\ufeffČástka'), 'utf-8'],
    ['UTF-16 LE', utf16le('Částka'), 'utf-16le'],
    ['UTF-16 BE', Uint8Array.from([0xfe, 0xff, 0, 0x41]), 'utf-16be'],
    ['Windows-1250 with š', singleByte('šŽ', CP1250), 'windows-1250'],
    ['ISO-8859-2 with š', singleByte('šŽ', ISO88592), 'iso-8859-2'],
    ['a code page without telling letters', singleByte('čá', CP1250), 'windows-1250'],
  ]) {
    await t.test(name, () => assert.equal(detectEncoding(bytes), want));
  }
});

test('bytesOfBase64 gives the bytes the host sent', () => {
  assert.deepEqual([...bytesOfBase64('S+gg+ug=')], [0x4b, 0xe8, 0x20, 0xfa, 0xe8]);
  assert.deepEqual([...bytesOfBase64('')], []);
});

test('readRecords: quotes, line breaks in quotes, CR LF, LF and CR, a trailing line end', () => {
  assert.deepEqual(readRecords('a;"b;c"\r\n"x\ny";"say ""hi"""\rlast;', ';'), [['a', 'b;c'], ['x\ny', 'say "hi"'], ['last', '']]);
  assert.deepEqual(readRecords('a,b\n', ','), [['a', 'b']]);
  assert.deepEqual(readRecords('5" screen,2', ','), [['5" screen', '2']]);
  assert.deepEqual(readRecords('', ','), []);
});

test('detectDelimiter takes the delimiter that splits the lines evenly', async (t) => {
  for (const [name, text, want] of [
    ['semicolons with decimal commas', 'Datum;Částka;Popis\n1.1.2026;-1,50;a, b\n2.1.2026;2,00;c', ';'],
    ['commas with quoted decimal commas', 'date,amount,text\n2026-01-01,"1,5",x;y\n2026-01-02,"2,5",z', ','],
    ['tabs', 'a\tb\tc\n1\t2\t3', '\t'],
    ['pipes', 'a|b|c\n1|2|3', '|'],
  ]) {
    await t.test(name, () => assert.equal(detectDelimiter(text), want));
  }
});

test('readAmount', async (t) => {
  const cases = [
    ['1 234,50', 1234.5, ''],
    ['1\u00a0234,50 Kč', 1234.5, 'CZK'],
    ['1\u202f234,5', 1234.5, ''],
    ['-1.234,56', -1234.56, ''],
    ['1,234.56', 1234.56, ''],
    ["1'234.50 CHF", 1234.5, 'CHF'],
    ['CZK -250,00', -250, 'CZK'],
    ['EUR 12.00', 12, 'EUR'],
    ['-€5.00', -5, 'EUR'],
    ['$1,500.00', 1500, 'USD'],
    ['150,00-', -150, ''],
    ['(20,00)', -20, ''],
    ['(1,234.50 USD)', -1234.5, 'USD'],
    ['+300', 300, ''],
    ['\u2212 42', -42, ''],
    ['0,5', 0.5, ''],
    ['1.234.567,00', 1234567, ''],
  ];
  for (const [text, value, currency] of cases) {
    await t.test(text, () => assert.deepEqual(readAmount(text), { value, currency }));
  }
  await t.test('a lone separator group is read by the column\'s decimal separator', () => {
    assert.equal(readAmount('1,234', ',').value, 1.234);
    assert.equal(readAmount('1,234', '.').value, 1234);
    assert.equal(readAmount('1.234', ',').value, 1234);
  });
  for (const text of ['abc', '12-5', '1,2,3.4.5', '--5', 'Celkem', '1 2a']) {
    await t.test(`unreadable: ${text}`, () => assert.equal(readAmount(text).error, 'amount'));
  }
  await t.test('empty', () => assert.deepEqual(readAmount('  '), { empty: true }));
});

test('readDate and the day/month order', async (t) => {
  const cases = [
    ['5.1.2026', null, '2026-01-05'],
    ['05.01.2026', null, '2026-01-05'],
    ['5. 1. 2026', null, '2026-01-05'],
    ['5.1.26', null, '2026-01-05'],
    ['2026-01-05', null, '2026-01-05'],
    ['2026-1-5', null, '2026-01-05'],
    ['2026-01-05T10:15:00', null, '2026-01-05'],
    ['05.01.2026 10:15', null, '2026-01-05'],
    ['20260105', null, '2026-01-05'],
    ['15/01/2026', null, '2026-01-15'],
    ['01/15/2026', null, '2026-01-15'],
    ['01/02/2026', null, null],
    ['01/02/2026', 'dmy', '2026-02-01'],
    ['01/02/2026', 'mdy', '2026-01-02'],
    ['31.2.2026', null, null],
    ['29.2.2024', null, '2024-02-29'],
    ['2026-13-01', null, null],
    ['leden', null, null],
    ['', null, null],
  ];
  for (const [text, order, want] of cases) {
    await t.test(`${text} ${order ?? ''}`, () => assert.equal(readDate(text, order), want));
  }
  await t.test('dateOrderOf', () => {
    assert.equal(dateOrderOf(['01/02/2026', '13/02/2026']), 'dmy');
    assert.equal(dateOrderOf(['01/02/2026', '02/13/2026']), 'mdy');
    assert.equal(dateOrderOf(['01/02/2026', '03/04/2026']), null);
    assert.equal(dateOrderOf(['13/02/2026', '02/13/2026']), null);
    assert.equal(dateOrderOf(['1.2.2026']), 'dmy');
  });
});

test('an ambiguous day/month order is asked: the rows wait for the choice', () => {
  const { stmt, preview } = open(utf8('Date,Amount,Description\n01/02/2026,-5.00,Tea\n03/04/2026,-6.00,Cake\n'));
  assert.equal(stmt.mapping.dateOrder, null);
  assert.deepEqual(preview.rows.map((r) => [r.status, r.reason]), [['bad', 'order'], ['bad', 'order']]);
  assert.equal(preview.take, 0);
  for (const [order, dates] of [['dmy', ['2026-02-01', '2026-04-03']], ['mdy', ['2026-01-02', '2026-03-04']]]) {
    const p = previewRows(stmt, { ...stmt.mapping, dateOrder: order }, { ledger: [], account: 'A' });
    assert.deepEqual(p.rows.map((r) => r.datum), dates);
    assert.equal(p.take, 2);
  }
});

test('directionOf', () => {
  for (const w of ['D', 'Debet', 'DBIT', 'Odchozí', 'výdaj', 'Debit']) assert.equal(directionOf(w), -1, w);
  for (const w of ['C', 'Kredit', 'CRDT', 'Příchozí', 'příjem', 'Credit']) assert.equal(directionOf(w), 1, w);
  for (const w of ['', 'Platba kartou', 'x']) assert.equal(directionOf(w), 0, w);
});

// The Windows-1250 layout's rows, on the account "Běžný".
const LAYOUT = LAYOUTS[0].bytes;

test('rows already in the ledger: same account, date, amount and description after normalising', async (t) => {
  const cases = [
    ['case, spaces and accents differ', [move({ datum: '2026-01-02', castka: -1250.5, popis: '  zabka,   NAKUP potravin ' })], ['dup', 'new']],
    ['another account', [move({ ucet: 'Spoření', datum: '2026-01-02', castka: -1250.5, popis: 'Žabka, Nákup potravin' })], ['new', 'new']],
    ['another day', [move({ datum: '2026-01-03', castka: -1250.5, popis: 'Žabka, Nákup potravin' })], ['new', 'new']],
    ['another amount', [move({ datum: '2026-01-02', castka: -1250, popis: 'Žabka, Nákup potravin' })], ['new', 'new']],
    ['another description', [move({ datum: '2026-01-02', castka: -1250.5, popis: 'Žabka' })], ['new', 'new']],
    ['an anchor of the same amount', [move({ typ: 'kotva', datum: '2026-01-02', castka: -1250.5, popis: 'Žabka, Nákup potravin' })], ['new', 'new']],
  ];
  for (const [name, ledger, want] of cases) {
    await t.test(name, () => {
      const { preview } = open(LAYOUT, { ledger });
      assert.deepEqual(preview.rows.slice(0, 2).map((r) => r.status), want);
      assert.equal(preview.rows[0].take, want[0] === 'new');
    });
  }
  await t.test('two equal coffees in the file, one of them in the ledger: one is there, one is new', () => {
    const { preview } = open(LAYOUT, { ledger: [move({ datum: '2026-01-05', castka: -89, popis: 'Kavárna Čtvrť' })] });
    assert.deepEqual(preview.rows.slice(2, 4).map((r) => [r.status, r.take]), [['dup', false], ['new', true]]);
  });
  await t.test('the same file twice adds nothing the second time', () => {
    const first = open(LAYOUT);
    const ledger = statementMovements(first.preview.rows, 'Běžný');
    assert.equal(ledger.length, 4);
    const second = open(LAYOUT, { ledger });
    assert.equal(second.preview.take, 0);
    assert.equal(second.preview.counts.dup, 4);
  });
});

test('categories come from the user\'s history of the same description or counterparty, on any account', () => {
  const ledger = [
    move({ ucet: 'Spoření', popis: 'Kavárna Čtvrť', kategorie: 'Kafe' }),
    move({ popis: 'kavárna čtvrť', kategorie: 'Jídlo' }),
    move({ popis: 'Kavárna Čtvrť', kategorie: 'Kafe' }),
    move({ popis: 'Žabka, jiný nákup', kategorie: 'Potraviny' }),
    move({ popis: 'Zaměstnavatel s.r.o., Výplata (prosinec)', kategorie: '' }),
    move({ typ: 'kotva', popis: 'Spotify', kategorie: 'Zábava' }),
  ];
  const { preview } = open(LAYOUT, { ledger });
  const cats = Object.fromEntries(preview.rows.filter((r) => r.take || r.foreign).map((r) => [r.popis, r.kategorie]));
  assert.deepEqual(cats, {
    'Žabka, Nákup potravin': 'Potraviny',
    'Zaměstnavatel s.r.o., Výplata (leden)': '',
    'Kavárna Čtvrť': 'Kafe',
    Spotify: '',
  });
});

test('a mapping remembered for the layout is used for the next statement of that bank', () => {
  const first = open(LAYOUT);
  assert.equal(first.stmt.remembered, false);
  const changed = { ...first.stmt.mapping, description: [3] };
  const next = open(LAYOUT, { remembered: { [first.stmt.layoutKey]: changed } });
  assert.equal(next.stmt.remembered, true);
  assert.deepEqual(next.stmt.mapping.description, [3]);
  assert.equal(next.preview.rows[0].popis, 'Žabka');
  assert.equal(first.stmt.layoutKey, 'Datum zaúčtování;Částka;Měna;Název protiúčtu;Zpráva pro příjemce;Poznámka');
});

test('movements of the ticked rows: the account, interni and plan 0, no counter-account', () => {
  const { preview } = open(LAYOUT);
  preview.rows[4].take = true; // the EUR row, ticked by hand
  preview.rows[0].take = false;
  const rows = statementMovements(preview.rows, 'Běžný');
  assert.deepEqual(rows[0], { datum: '2026-01-03', typ: 'pohyb', ucet: 'Běžný', kategorie: '', popis: 'Zaměstnavatel s.r.o., Výplata (leden)', castka: 25000, interni: 0, plan: 0, protiucet: '', link: '' });
  assert.deepEqual(rows.map((r) => r.castka), [25000, -89, -89, -12]);
  assert.deepEqual(tally(preview.rows).take, 4);
});

test('normText', () => {
  assert.equal(normText('  Kavárna\u00a0 ČTVRŤ '), 'kavarna ctvrt');
});
