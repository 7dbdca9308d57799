// Writes a generated ten-year ledger and its configuration into a data folder, for trying the
// program on realistic data: node scripts/demo-data.mjs <home> [rows]
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { generateLedger } from '../web/src/model/generate.js';
import { serializeCSV } from '../web/src/csv.js';
import { writeConfig } from '../web/src/documents.js';

const [home, rows = '20000'] = process.argv.slice(2);
if (!home) {
  console.error('usage: node scripts/demo-data.mjs <home folder> [rows]');
  process.exit(2);
}
const dir = path.join(home, 'Dropbox', 'Trovanek');
const { ledger, config } = generateLedger({ rows: Number(rows), years: 10 });
await mkdir(dir, { recursive: true });
await writeFile(path.join(dir, 'cashlark.csv'), serializeCSV(ledger));
await writeFile(path.join(dir, 'cashlark-config.json'), writeConfig(config));
console.log(`${ledger.length} rows written to ${dir}`);
