// The faces the first screen is drawn in are preloaded by the document (index.html), but the
// engine only prepares a face for drawing when a layout first needs it: on a ten-year ledger that
// made the first layout of the page take 250-350 ms instead of about 100. Asked for through the
// font set as soon as the script runs, they are prepared while start-up waits for the host's
// answers instead.

// Family names of the font files, as the style sheet names the families.
const FAMILIES = { Inter: 'Inter', IBMPlexSans: 'IBM Plex Sans', JetBrainsMono: 'JetBrains Mono' };
// A character of each file's range, so the font set picks exactly that file.
const SAMPLE = { latin: 'A', 'latin-ext': 'ě' };

// The font-set requests for the preloaded font files of `doc`: [{ font, text }], one for each
// weight a file's link names (data-weights; 400 where it names none). Every weight of a family and
// range is the one variable file, fetched once, but each weight is a face of its own to prepare.
export function preloadedFaces(doc) {
  const out = [];
  for (const link of doc.querySelectorAll('link[rel="preload"][as="font"]')) {
    const m = /fonts\/([A-Za-z]+)-(latin|latin-ext)\.woff2$/.exec(link.getAttribute('href') || '');
    if (!m || !FAMILIES[m[1]]) continue;
    const weights = (link.getAttribute('data-weights') || '400').split(/\s+/).filter((w) => /^\d+$/.test(w));
    for (const w of weights) out.push({ font: `${w} 16px "${FAMILIES[m[1]]}"`, text: SAMPLE[m[2]] });
  }
  return out;
}

// Starts preparing the preloaded faces; never waits and never fails.
export function prepareFaces(doc = document) {
  if (!doc.fonts || typeof doc.fonts.load !== 'function') return;
  for (const { font, text } of preloadedFaces(doc)) {
    try {
      doc.fonts.load(font, text).catch(() => {});
    } catch { /* a face the engine cannot load is drawn in the fallback, as without this */ }
  }
}
