import { startApp, makeHome } from './harness.mjs';
import { generateLedger } from '../../web/src/model/generate.js';
import { serializeCSV } from '../../web/src/csv.js';
import { writeConfig } from '../../web/src/documents.js';
const runs = JSON.parse(process.argv[2] || '[["cs","CZK",1920],["en","EUR",1000]]');
const { ledger, config } = generateLedger({ rows: 20000, years: 10 });
for (const [lang, currency, width, mode] of runs) {
  const cfg = { ...config, lang, currency, accountMinimums: { [config.accounts[0].name]: 60000 } };
  const home = await makeHome({ 'Dropbox/Trovanek/cashlark.csv': serializeCSV(ledger), 'Dropbox/Trovanek/cashlark-config.json': writeConfig(cfg) });
  const app = await startApp(home);
  await app.waitSidebar();
  await app.cmd('POST', '/window/rect', { width, height: 1000 });
  await app.click('.tabs button[data-tab="year"]');
  await app.waitFor(() => app.exec('return !!document.getElementById("cashOutlook")'));
  if (mode === 'each') { await app.click('#outlookMode button[data-o="each"]'); }
  await app.exec('document.getElementById("cashOutlook").scrollIntoView({block:"start"}); document.getElementById("main").scrollTop -= 60;');
  await app.exec('const s=document.querySelector("svg.olchart"); if (s) s.focus(); ');
  for (let i = 0; i < 40; i++) await app.keys('\uE014');
  console.log(await app.screenshot(`ol-${lang}-${currency}-${width}${mode ? '-' + mode : ''}`));
  await app.close();
}
