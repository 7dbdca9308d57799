// Cuts a report in the print area into printed pages of our own, each ending in "strana N z M" /
// "page N of M", a table cut across pages carrying its header row on each of them. The engine
// neither repeats a table's header on a new page nor draws page numbers, so the report is laid
// out once off screen at the printed width, measured, and dealt into pages that fit the smaller
// of A4 and Letter, whichever paper the print dialog has.

import { L } from '../i18n.js';

// A printed page's content is 236 mm tall (the height of .rep-page in the style sheet): Letter's
// height less the 16 mm margins, with some room to spare for rounding in the print layout; its
// width is A4's less the margins (178 mm, the measuring width).
const MM = 96 / 25.4;
export const PAGE_HEIGHT_PX = Math.floor(236 * MM);
const FOOT_PX = 28;

// Deals blocks of given heights into pages. A block is {h, keepWithNext} or a table
// {head, rows: [h…]}; a table may be cut between rows, and each part starts with its header.
// Returns pages as lists of parts: {block: i} or {block: i, from, to} for a table's rows.
export function dealPages(blocks, room) {
  const pages = [[]];
  let used = 0;
  const newPage = () => { pages.push([]); used = 0; };
  blocks.forEach((b, i) => {
    if (!b.rows) {
      // A heading stays with what follows it: with the next block's header and first row.
      const next = blocks[i + 1];
      const need = b.h + (b.keepWithNext && next ? (next.rows ? next.head + (next.rows[0] ?? 0) : next.h) : 0);
      if (used > 0 && used + need > room) newPage();
      pages.at(-1).push({ block: i });
      used += b.h;
      return;
    }
    let from = 0;
    if (!b.rows.length) {
      if (used > 0 && used + b.head > room) newPage();
      pages.at(-1).push({ block: i, from: 0, to: 0 });
      used += b.head;
      return;
    }
    while (from < b.rows.length) {
      if (used > 0 && used + b.head + b.rows[from] > room) newPage();
      let to = from;
      let h = b.head;
      while (to < b.rows.length && (to === from || used + h + b.rows[to] <= room)) h += b.rows[to++];
      pages.at(-1).push({ block: i, from, to });
      used += h;
      from = to;
      if (from < b.rows.length) newPage();
    }
  });
  return pages;
}

// The outer height of an element: its box and its vertical margins.
function outer(el) {
  const s = getComputedStyle(el);
  return el.getBoundingClientRect().height + parseFloat(s.marginTop) + parseFloat(s.marginBottom);
}

// Lays the report in `area` out into pages. The area must hold the report's blocks as children.
export function paginate(area) {
  area.classList.add('measuring');
  const els = Array.from(area.children);
  const blocks = els.map((el) => {
    if (el.tagName === 'TABLE') {
      const s = getComputedStyle(el);
      const extra = parseFloat(s.marginTop) + parseFloat(s.marginBottom);
      return {
        head: el.tHead.getBoundingClientRect().height + extra,
        rows: Array.from(el.tBodies[0].rows, (r) => r.getBoundingClientRect().height),
      };
    }
    return { h: outer(el), keepWithNext: el.classList.contains('rep-h2') };
  });
  area.classList.remove('measuring');

  const pages = dealPages(blocks, PAGE_HEIGHT_PX - FOOT_PX);
  const markup = pages.map((parts, p) => {
    const body = parts.map(({ block, from, to }) => {
      const el = els[block];
      if (from === undefined) return el.outerHTML;
      const rows = Array.from(el.tBodies[0].rows).slice(from, to).map((r) => r.outerHTML).join('');
      return `<table class="${el.className}">${el.tHead.outerHTML}<tbody>${rows}</tbody></table>`;
    }).join('');
    const foot = L(`strana ${p + 1} z ${pages.length}`, `page ${p + 1} of ${pages.length}`);
    return `<div class="rep-page"><div class="rep-body">${body}</div><div class="rep-foot">${foot}</div></div>`;
  });
  area.innerHTML = markup.join('');
  return pages.length;
}
