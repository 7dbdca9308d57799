// Markup put in place part by part: a part whose markup is the same as the last time keeps its
// elements, so the engine styles, lays out and paints again only the parts that changed (a saved
// amount changes a tile or two of the sidebar and one day of the calendar, not all of them).

const SEPARATOR = '<!--part-->';

// Makes `box` hold `parts` (markup texts, in order) and gives what it placed, to be handed back
// with the next call for the same box. A part kept from `placed` keeps its elements when they are
// still the box's children; every other part is made from its markup, all of them in one parse.
export function placeParts(box, parts, placed = null) {
  const prev = placed && placed.box === box ? placed.parts : [];
  const next = parts.map((html, i) => {
    const old = prev[i];
    const same = old && old.html === html && old.nodes.length > 0 && old.nodes.every((n) => n.parentNode === box);
    return same ? old : { html, nodes: null };
  });
  const kept = new Set(next.flatMap((p) => p.nodes || []));
  if (kept.size === 0) box.textContent = '';
  else for (const child of [...box.childNodes]) if (!kept.has(child)) child.remove();
  const fresh = next.filter((p) => p.nodes === null);
  if (fresh.length) {
    const t = box.ownerDocument.createElement('template');
    t.innerHTML = fresh.map((p) => p.html).join(SEPARATOR);
    let k = 0;
    fresh[0].nodes = [];
    for (const node of [...t.content.childNodes]) {
      if (node.nodeType === 8 && node.data === 'part') fresh[++k].nodes = [];
      else fresh[k].nodes.push(node);
    }
  }
  let ref = box.firstChild;
  for (const p of next) {
    for (const n of p.nodes) {
      if (n === ref) ref = n.nextSibling;
      else box.insertBefore(n, ref);
    }
  }
  return { box, parts: next };
}

// What placeParts would have given for a box whose children were made from `parts` joined, each
// part one element: a box drawn whole can then be brought up to date part by part.
export function adoptParts(box, parts) {
  const children = box.children;
  if (children.length !== parts.length || box.childNodes.length !== parts.length) return null;
  return { box, parts: parts.map((html, i) => ({ html, nodes: [children[i]] })) };
}
