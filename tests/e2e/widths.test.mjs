// The window at the widths people use it at (1920, 1280, 1000 and 860 px), in both languages:
// nothing scrolls sideways, no title-bar action is cut so that two look alike, no field is too
// narrow for its text, and a calendar item keeps its whole amount. Screenshots of each tab are
// kept in build/screenshots for a person to look at.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeHome, writeFiles, HEADER } from './harness.mjs';

const pad = (n) => String(n).padStart(2, '0');
const now = new Date();
const D = (day) => `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(day)}`;
const last = new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate();

const csv = (lines) => [HEADER, ...lines].join('\n') + '\n';
// Long names and large amounts: what cuts first when the window narrows.
const LEDGER = csv([
  `${D(1)},kotva,Běžný účet u banky,,stav účtu,184500.00,0,0,,`,
  `${D(1)},kotva,Spořicí účet rodina,,stav účtu,250000.00,0,0,,`,
  `${D(1)},kotva,Hypotéka na byt,,stav účtu,-2450000.00,0,0,,`,
  ...[2, 9, 16, 23].map((d) => `${D(d)},pohyb,Běžný účet u banky,Bydlení,Nájem a energie,-16500.00,0,1,,`),
  ...[3, 10, 17, 24].map((d) => `${D(d)},pohyb,Běžný účet u banky,Jídlo,Nákup potravin Albert,-2350.00,0,0,,`),
  `${D(5)},pohyb,Běžný účet u banky,Mzda,Výplata,68000.00,0,0,,`,
  `${D(last)},pohyb,Běžný účet u banky,Mzda,Prémie za projekt,125000.00,0,1,,`,
  `${D(12)},pohyb,Běžný účet u banky,,Na spoření,-5000.00,0,0,Spořicí účet rodina,`,
]);
const config = (lang) => JSON.stringify({
  lang,
  accounts: [
    { name: 'Běžný účet u banky', type: 'cash' }, { name: 'Spořicí účet rodina', type: 'cash' },
    { name: 'Hypotéka na byt', type: 'loan' },
  ],
});
const files = (lang) => ({
  'Dropbox/Trovanek/cashlark.csv': LEDGER,
  'Dropbox/Trovanek/cashlark-config.json': config(lang),
});

let app;
before(async () => {
  app = await startApp(await makeHome(files('cs')));
  await app.waitSidebar();
});
after(async () => { await app?.close(); });

async function windowWidth(width) {
  await app.cmd('POST', '/window/rect', { width, height: 900 });
  await app.waitFor(async () => Math.abs((await app.exec('return innerWidth;')) - width) < 40, { message: `width ${width}` });
}

async function openTab(tab) {
  await app.click(`.tabs button[data-tab="${tab}"]`);
  await app.waitFor(() => app.exec('return document.querySelector(`.tabs button.on`)?.dataset.tab === arguments[0];', tab));
}

// What a person would see cut or crowded at this width, measured in the page.
const MEASURE = String.raw`
  const out = [];
  const main = document.getElementById('main');
  if (main.scrollWidth > main.clientWidth + 1) out.push('main scrolls sideways: ' + main.scrollWidth + ' > ' + main.clientWidth);
  if (document.documentElement.scrollWidth > innerWidth + 1) out.push('page scrolls sideways');
  const texts = [];
  for (const b of document.querySelectorAll('#titlebar .toolbtn')) {
    if (b.scrollWidth > b.clientWidth + 1) out.push('title-bar button cut: ' + b.id);
    texts.push(b.textContent);
  }
  for (const el of main.querySelectorAll('input:not([type=checkbox]):not([type=radio]), select')) {
    const r = el.getBoundingClientRect();
    if (r.width > 0 && r.width < 60) out.push('field too narrow: ' + (el.id || el.className) + ' ' + Math.round(r.width));
  }
  // A drop-down field shows its chosen entry whole (the list's own width takes the padding and the
  // arrow): the text is measured in the field's font.
  const ctx2d = document.createElement('canvas').getContext('2d');
  for (const el of main.querySelectorAll('select')) {
    const o = el.options[el.selectedIndex];
    if (!o || !el.getBoundingClientRect().width) continue;
    const cs = getComputedStyle(el);
    ctx2d.font = cs.font;
    const room = el.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
    if (ctx2d.measureText(o.text).width > room + 0.5) { out.push('choice cut: ' + o.text); break; }
  }
  for (const el of main.querySelectorAll('.cfg-row input.ai-name, .cfg-row input[type=text]')) {
    if (el.scrollWidth > el.clientWidth + 1) out.push('name cut: ' + el.value);
  }
  // An account's row: the name, then its other fields and buttons on no more than one more line,
  // each below its caption.
  for (const row of main.querySelectorAll('.cfg-row')) {
    const tops = [...row.children].map((c) => c.getBoundingClientRect().top).sort((a, b) => a - b);
    const lines = 1 + tops.filter((t, i) => i > 0 && t - tops[i - 1] > 20).length;
    if (lines > 2) out.push('an account row runs to ' + lines + ' lines');
    break;
  }
  const cap = main.querySelector('.cfg-head .i');
  const cur = main.querySelector('.cfg-row .ai-cur');
  if (cap && cur && Math.abs(cap.getBoundingClientRect().right - cur.getBoundingClientRect().right) > 2) {
    out.push('the balance caption is not above its field');
  }
  // Relative luminance of a computed colour, rgb() or color(srgb …) as color-mix() gives.
  const lum = (c) => {
    const m = c.match(/^rgba?\(([^)]*)\)/) ? c.match(/\(([^)]*)\)/)[1].split(/[ ,\/]+/).map(Number).map((v, i) => (i < 3 ? v / 255 : v))
      : c.match(/color\(srgb ([^)]*)\)/)[1].split(/[ \/]+/).map(Number);
    const [r, g, b] = m.slice(0, 3).map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  for (const amt of main.querySelectorAll('.cal .it.future .amt')) {
    const a = lum(getComputedStyle(amt).color);
    const b = lum(getComputedStyle(amt.closest('.cell')).backgroundColor);
    const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
    if (ratio < 4.5 || getComputedStyle(amt).opacity !== '1' || getComputedStyle(amt.closest('.it')).opacity !== '1') {
      out.push('planned amount hard to read: ' + amt.textContent + ' ' + ratio.toFixed(2));
      break;
    }
  }
  for (const it of main.querySelectorAll('.cal .it')) {
    const lbl = it.querySelector('.lbl');
    if (innerWidth >= 1000 && lbl.getBoundingClientRect().width < 24) {
      out.push('calendar label unreadable: ' + lbl.textContent);
      break;
    }
  }
  for (const it of main.querySelectorAll('.cal .it')) {
    const amt = it.querySelector('.amt');
    const cell = it.closest('.cell').getBoundingClientRect();
    const a = amt.getBoundingClientRect();
    if (amt.scrollWidth > amt.clientWidth + 1 || a.right > cell.right + 0.5 || a.left < cell.left - 0.5) {
      out.push('calendar amount cut: ' + amt.textContent);
      break;
    }
  }
  // Content stays within the column of the month bar, the right edge of the main area's text.
  const edge = main.querySelector('.monthbar').getBoundingClientRect().right;
  for (const t of main.querySelectorAll('table.year, .acct-tab, .cal')) {
    if (t.getBoundingClientRect().right > edge + 0.5) out.push(t.className + ' reaches past the edge of the content');
  }
  return out;`;

for (const lang of ['cs', 'en']) {
  test(`every width in ${lang === 'cs' ? 'Czech' : 'English'}: nothing cut, nothing sideways, each tab on screen`, async () => {
    await app.quit();
    await writeFiles(app.home, files(lang));
    await app.start();
    await app.waitSidebar();
    const faults = [];
    for (const width of [1920, 1280, 1000, 860]) {
      await windowWidth(width);
      for (const tab of ['month', 'year', 'acct']) {
        await openTab(tab);
        await app.exec('document.getElementById("main").scrollTop = 0; return true;');
        await app.screenshot(`widths-${lang}-${width}-${tab}`);
        for (const f of await app.exec(MEASURE)) faults.push(`${width} ${tab}: ${f}`);
      }
    }
    assert.deepEqual(faults, []);
  });
}
