import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  COLS, splitCSV, parseCSV, serializeCSV, normNum, normDate, validCSV, parseAmount, rowLine, rowLineAt,
} from '../src/csv.js';

const HEADER = 'datum,typ,ucet,kategorie,popis,castka,interni,plan,protiucet,link';

const row = (over = {}) => ({
  datum: '2026-01-05', typ: 'pohyb', ucet: 'mBank', kategorie: 'Jídlo', popis: 'nákup',
  castka: -1250, interni: 0, plan: 0, protiucet: '', link: '', ...over,
});

test('column order', () => {
  assert.equal(COLS.join(','), HEADER);
});

test('splitCSV', async (t) => {
  const cases = [
    ['a,b,c', ['a', 'b', 'c']],
    ['', ['']],
    ['a,', ['a', '']],
    [',', ['', '']],
    [' a , b ', [' a ', ' b ']],
    ['"a,b",c', ['a,b', 'c']],
    ['"say ""hi""",x', ['say "hi"', 'x']],
    ['ab"c,d"e,f', ['abc,de', 'f']],          // a quote mid-field switches state and is dropped
    ['"open,to the end', ['open,to the end']], // an unclosed quote runs to the end of the line
    ['a;b;c', ['a;b;c']],                      // only the comma separates
    ['""', ['']],
  ];
  for (const [line, want] of cases) {
    await t.test(JSON.stringify(line), () => assert.deepEqual(splitCSV(line), want));
  }
});

test('normNum', async (t) => {
  const cases = [
    ['1 200,50 Kč', 1200.5],
    ['1234,56', 1234.56],
    ['1,234.56', 1234.56],
    ['1.234,56', 1234.56],       // the separator that comes last is the decimal one
    ['1,234,567', 1234567],      // a repeated separator groups thousands
    ['1.234.567', 1234567],
    ['1.234.567,89', 1234567.89],
    ['-1250.00', -1250],
    ['(1200)', 1200],
    ['\u22121200', -1200],       // typographic minus
    ['\u2212 1\u00a0200,50', -1200.5],
    ['1\u202f200', 1200],        // narrow no-break space
    ['12-5', 12],
    ['$ 15.5', 15.5],
    ['.5', 0.5],
    ['5.', 5],
    ['', 0],
    ['-', 0],
    ['abc', 0],
    ['9'.repeat(400), 0],        // not finite: unreadable
    [undefined, 0],
  ];
  for (const [text, want] of cases) {
    await t.test(JSON.stringify(text), () => assert.equal(normNum(text), want));
  }
});

test('parseAmount', async (t) => {
  const cases = [
    ['1200', 1200],
    [' 1 200,5 ', 1200.5],
    ['1\u00a0200,50', 1200.5],   // no-break space from a pasted, formatted amount
    ['1.234,50', 1234.5],         // the later separator is the decimal one
    ['1,234.50', 1234.5],
    ['1.234.567', 1234567],       // a repeated separator groups thousands
    ['12,5,3', 1253],
    ['1.200', 1.2],               // a single separator is the decimal one
    ['-300', -300],
    ['\u2212300', -300],
    ['+42', 42],
    ['1 200 Kč', 1200],           // a currency symbol or code before or after
    ['Kč1200', 1200],
    ['1200CZK', 1200],
    ['czk -50', -50],
    ['€5', 5],
    ['-€5', -5],
    ['€ −5,50', -5.5],
    ['$1,234.50', 1234.5],
    ['1200 usd', 1200],
    ['1200 EUR', 1200],
    // Text that does not read as one number in full is no number, never the number of its start.
    ['12abc', NaN],
    ['68 3OO', NaN],              // letter O for zero
    ['2x00', NaN],
    ['1 5OO', NaN],
    ['1,2.3,4', NaN],             // separators that give no single decimal point
    ['--5', NaN],
    ['+-5', NaN],
    ['-€-5', NaN],
    ['5-', NaN],
    ['€5€', NaN],
    ['5 Kč Kč', NaN],
    ['Kč', NaN],
    ['.', NaN],
    ['0', 0],
    [',5', 0.5],
    ['', NaN],
    ['-', NaN],
    ['abc', NaN],
    ['1e3', NaN],                 // no exponent
    ['2E-2', NaN],
    ['1e400', NaN],
    ['-1e400', NaN],
    ['Infinity', NaN],
  ];
  for (const [text, want] of cases) {
    await t.test(JSON.stringify(text), () => assert.equal(parseAmount(text), want));
  }
});

test('normDate', async (t) => {
  const cases = [
    ['2026-01-05', '2026-01-05'],
    ['2026-1-5', '2026-01-05'],
    ['5.1.2026', '2026-01-05'],
    ['5. 1. 2026', '2026-01-05'],
    ['05.01.2026', '2026-01-05'],
    ['  2026-01-05 ', '2026-01-05'],
    ['2026-13-45', '2026-13-45'],  // no range check
    ['2026/01/05', null],
    ['5.1.26', null],
    ['1/5/2026', null],
    ['2026-01-05 10:00', null],
    ['2026-001-05', null],
    ['٢٠٢٦-01-05', null],          // only ASCII digits
    ['', null],
  ];
  for (const [text, want] of cases) {
    await t.test(JSON.stringify(text), () => assert.equal(normDate(text), want));
  }
});

test('parseCSV: texts without data', async (t) => {
  const cases = [
    ['empty', '', 0],
    ['blank lines only', '\n  \n\r\n', 0],
    ['header alone', HEADER + '\n', 0],
    ['empty ledger as written', HEADER + '\n\n', 0],
    ['semicolon file', 'datum;typ;castka\n2026-01-05;pohyb;100\n2026-01-06;pohyb;200\n', 2],
    ['byte-order mark before the header', '\ufeff' + HEADER + '\n2026-01-05,pohyb,a,,,1,0,0,,\n', 1],
    ['capitalised header', 'Datum,typ,castka\n2026-01-05,pohyb,1\n', 1],
  ];
  for (const [name, text, skipped] of cases) {
    await t.test(name, () => {
      const rows = parseCSV(text);
      assert.equal(rows.length, 0);
      assert.equal(rows.skipped, skipped);
    });
  }
});

test('parseCSV: CR LF and a lone CR read like LF, blank lines are dropped uncounted', () => {
  const lf = `${HEADER}\n2026-01-05,pohyb,mBank,Jídlo,nákup,-1250.00,0,0,,\n\n2026-01-06,kotva,mBank,,stav účtu,5000.00,0,0,,\n`;
  const crlf = lf.replace(/\n/g, '\r\n');
  assert.deepEqual(parseCSV(crlf), parseCSV(lf));
  // Old spreadsheet exports end lines with a lone CR; mixed line ends read alike too.
  assert.deepEqual(parseCSV(lf.replace(/\n/g, '\r')), parseCSV(lf));
  assert.deepEqual(parseCSV(lf.replace('\n', '\r').replace('\n\n', '\r\n\r')), parseCSV(lf));
  const rows = parseCSV(crlf);
  assert.equal(rows.length, 2);
  assert.equal(rows.skipped, 0);
  assert.deepEqual(rows[0], row());
  assert.equal(rows[1].typ, 'kotva');
  assert.equal(rows[1].castka, 5000);
});

test('parseCSV: a quoted field over line breaks is one field, its breaks read as spaces; a stray quote keeps the rows after it', () => {
  const cases = [
    // name, data lines, [popis, castka] of each row read
    ['a note over two lines', ['2026-01-05,pohyb,a,,"Platba kartou\nAlbert, Praha",-250.00,0,0,,'], [['Platba kartou Albert, Praha', -250]]],
    ['CR LF inside the note and between rows', ['2026-01-05,pohyb,a,,"x\r\ny",1,0,0,,\r\n2026-01-06,pohyb,a,,z,2,0,0,,'], [['x y', 1], ['z', 2]]],
    ['a blank line inside the note', ['2026-01-05,pohyb,a,,"one\n\ntwo",3,0,0,,'], [['one  two', 3]]],
    ['an escaped quote on the second line', ['2026-01-05,pohyb,a,,"say\n""hi""",4,0,0,,'], [['say "hi"', 4]]],
    // A stray quote that never closes, or closes only after a whole row's worth of fields: each
    // line stands alone as before, and the rows after it are read.
    ['stray quote, never closed', ['2026-01-05,pohyb,a,,"oops,5,0,0,,', '2026-01-06,pohyb,a,,b,6,0,0,,', '2026-01-07,pohyb,a,,c,7,0,0,,'],
      [['oops,5,0,0,,', 0], ['b', 6], ['c', 7]]],
    ['stray quote closed by a later row', ['2026-01-05,pohyb,a,,"oops,5,0,0,,', '2026-01-06,pohyb,a,,b,6,0,0,,', '2026-01-07,pohyb,a,,"c",7,0,0,,'],
      [['oops,5,0,0,,', 0], ['b', 6], ['c', 7]]],
  ];
  for (const [name, data, want] of cases) {
    const rows = parseCSV(`${HEADER}\n${data.join('\n')}\n`);
    assert.deepEqual(rows.map((r) => [r.popis, r.castka]), want, name);
    assert.equal(rows.skipped, 0, name);
    for (const r of rows) assert.doesNotMatch(r.popis, /[\r\n]/, name);
  }
  // What was read writes back as one line per row and reads the same.
  const once = parseCSV(`${HEADER}\n${cases[0][1][0]}\n`);
  assert.equal(serializeCSV(once), `${HEADER}\n2026-01-05,pohyb,a,,"Platba kartou Albert, Praha",-250.00,0,0,,\n`);
  assert.deepEqual(Array.from(parseCSV(serializeCSV(once))), Array.from(once));
});

test('parseCSV: columns by header name', () => {
  const text = [
    'castka,popis,datum,extra,popis',
    '"1 200,50 Kč",first,5. 1. 2026,x,second',
    '7,,2026-02-01',
    '1,a,2026-03-01,b,c,d,e',
  ].join('\n');
  const rows = parseCSV(text);
  assert.equal(rows.skipped, 0);
  assert.deepEqual(rows.header, ['castka', 'popis', 'datum', 'extra', 'popis']);
  assert.deepEqual(Object.keys(rows[0]), COLS);             // unknown columns vanish
  assert.equal(rows[0].castka, 1200.5);
  assert.equal(rows[0].datum, '2026-01-05');
  assert.equal(rows[0].popis, 'second');                   // the later duplicate wins
  assert.equal(rows[0].typ, '');
  assert.equal(rows[0].protiucet, '');
  assert.equal(rows[1].popis, '');                          // short line: rest empty
  assert.equal(rows[2].popis, 'c');                         // extra fields ignored
});

test('parseCSV: unreadable dates drop lines and are counted', () => {
  const text = `${HEADER}\n2026-01-05,pohyb,a,,,1,0,0,,\n2026/01/05,pohyb,a,,,2,0,0,,\n,pohyb,a,,,3,0,0,,\n5.1.2026,pohyb,a,,,4,0,0,,\n`;
  const rows = parseCSV(text);
  assert.deepEqual(rows.map((r) => r.castka), [1, 4]);
  assert.equal(rows.skipped, 2);
});

test('parseCSV: fields kept exactly, markers read as whole numbers', () => {
  const text = `${HEADER}\n2026-01-05, Pohyb ,  účet ,k,"a, ""b""",12,  1  ,x,Spořicí,L1\n2026-01-05,pohyb,a,,,1,1e400,2.5,,\n`;
  const [a, b] = parseCSV(text);
  assert.equal(a.typ, ' Pohyb ');
  assert.equal(a.ucet, '  účet ');
  assert.equal(a.popis, 'a, "b"');
  assert.equal(a.interni, 1);
  assert.equal(a.plan, 0);        // not a number
  assert.equal(a.protiucet, 'Spořicí');
  assert.equal(a.link, 'L1');
  assert.equal(b.interni, 0);     // not finite
  assert.equal(b.plan, 2.5);
});

test('parseCSV: a NUL in a field reads as U+FFFD, as the screen shows it', () => {
  const [a] = parseCSV(`${HEADER}\n2026-01-05,pohyb,a\0b,k\0,\0\0,1,0,0,x\0,\0\n`);
  assert.deepEqual([a.ucet, a.kategorie, a.popis, a.protiucet, a.link], ['a\uFFFDb', 'k\uFFFD', '\uFFFD\uFFFD', 'x\uFFFD', '\uFFFD']);
});

test('parseCSV: a header without castka reads amounts as 0', () => {
  const rows = parseCSV('datum,typ\n2026-01-05,pohyb\n');
  assert.equal(rows.length, 1);
  assert.equal(rows[0].castka, 0);
});

test('serializeCSV: amounts', async (t) => {
  const cases = [
    [1200.5, '1200.50'],
    [-0.004, '-0.00'],
    [0.125, '0.13'],
    [-0, '0.00'],
    [-1250, '-1250.00'],
    [15000.5, '15000.50'],
    [1.005, '1.00'],             // the exact binary value is below the tie
    [1e21, '1000000000000000000000.00'], // never the exponent form
    [-(2 ** 75), '-37778931862957161709568.00'], // the double's exact digits
    [Infinity, ''],
    [NaN, ''],
    [undefined, ''],
  ];
  for (const [castka, want] of cases) {
    await t.test(String(castka), () => {
      const line = serializeCSV([row({ castka })]).split('\n')[1];
      assert.equal(splitCSV(line)[5], want);
    });
  }
});

test('serializeCSV: document shape', () => {
  assert.equal(serializeCSV([]), HEADER + '\n\n');
  const text = serializeCSV([row(), row({ typ: 'kotva', kategorie: '', popis: 'stav účtu', castka: 5000, interni: 1 })]);
  assert.equal(text,
    `${HEADER}\n2026-01-05,pohyb,mBank,Jídlo,nákup,-1250.00,0,0,,\n2026-01-05,kotva,mBank,,stav účtu,5000.00,1,0,,\n`);
  assert.ok(!text.includes('\r'));
});

test('serializeCSV: quoting and missing fields', () => {
  const text = serializeCSV([
    { datum: '2026-01-05', typ: 'pohyb', popis: 'a, b', ucet: 'say "x"', castka: 1, kategorie: ' spaced ' },
  ]);
  assert.equal(text.split('\n')[1], '2026-01-05,pohyb,"say ""x""", spaced ,"a, b",1.00,,,,');
});

test('round trip of what the writer wrote', () => {
  const rows = [
    row(),
    row({ popis: 'comma, and "quotes"', castka: 1234.567, plan: 1, link: 'Lk2x9' }),
    row({ typ: 'kotva', ucet: 'ČSOB úvěr', kategorie: '', popis: 'počáteční zůstatek', castka: -250000 }),
    row({ typ: 'jiný', castka: 0.125, protiucet: 'hotovost', interni: 1 }),
    row({ popis: '  leading and trailing  ', castka: -3.1 }),
    row({ castka: 1e25 }),
  ];
  const back = parseCSV(serializeCSV(rows));
  assert.equal(back.skipped, 0);
  const want = rows.map((r) => ({ ...r, castka: Number(r.castka.toFixed(2)) }));
  assert.deepEqual(Array.from(back), want);
  assert.equal(serializeCSV(back), serializeCSV(rows));
});

test('"-0.00" reads back as negative zero and is written 0.00 from then on', () => {
  const once = serializeCSV([row({ castka: -0.004 })]);
  assert.match(once, /,-0\.00,/);
  const twice = serializeCSV(parseCSV(once));
  assert.match(twice, /,0\.00,/);
  assert.equal(serializeCSV(parseCSV(twice)), twice);
});

test('rowLineAt finds a row\'s line only where the text holds it whole, ended by a line break', async (t) => {
  const a = row();
  const b = row({ popis: 'a, "quoted" note', castka: 10.5 });
  const text = serializeCSV([a, b]);
  const at = HEADER.length + 1;
  const cases = [
    ['the first line', a, at, rowLine(a).length],
    ['the second line', b, at + rowLine(a).length + 1, rowLine(b).length],
    ['a line at the wrong place', b, at, -1],
    ['a line one character off', a, at + 1, -1],
    ['a line without its break (the text ends)', b, at + rowLine(a).length + 1, -1, text.slice(0, -1)],
    ['a row changed in place since', a, at, -1, text, (r) => { r.castka = -1; }],
  ];
  for (const [name, r0, offset, want, source = text, change = null] of cases) {
    await t.test(name, () => {
      const r = { ...r0 };
      change?.(r);
      assert.equal(rowLineAt(r, source, offset), want);
      // Found or not, the row's line is still what the writer writes for it.
      assert.equal(rowLine(r), serializeCSV([r]).split('\n')[1]);
    });
  }
});

test('validCSV', async (t) => {
  const cases = [
    ['full ledger', `${HEADER}\n2026-01-05,pohyb,a,,,1,0,0,,\n`, true],
    ['minimal columns', 'castka,typ,datum\n1,pohyb,2026-01-05\n', true],
    ['no castka column', 'datum,typ\n2026-01-05,pohyb\n', false],
    ['no typ column', 'datum,castka\n2026-01-05,1\n', false],
    ['header alone', HEADER + '\n', false],
    ['every date unreadable', `${HEADER}\nx,pohyb,a,,,1,0,0,,\n`, false],
    ['semicolon file', 'datum;typ;castka\n2026-01-05;pohyb;1\n', false],
  ];
  for (const [name, text, want] of cases) {
    await t.test(name, () => assert.equal(validCSV(parseCSV(text)), want));
  }
});
