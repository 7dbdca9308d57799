// What a configuration text may hold before the page uses it. A configuration is a short
// hand-readable document; one far beyond any real use (megabytes, thousands of accounts, values
// nested hundreds deep) would stall or blank the window while it is read, normalised and drawn,
// so it counts as unreadable: it is kept as a copy and the defaults are used. Names read from it
// are cleaned as names typed in the page are.

import { parseObject, readConfig, defaultAccounts } from '../documents.js';

export const CONFIG_MAX_CHARS = 1024 * 1024;
export const CONFIG_MAX_DEPTH = 32;
export const CONFIG_MAX_ITEMS = 1000; // accounts, and categories of each kind

// The deepest nesting of arrays and objects in a JSON text, without parsing it; stops counting
// once past `limit`.
function nestingDepth(text, limit) {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === 92) i++; // a backslash escapes the next character
      else if (c === 34) inString = false;
    } else if (c === 34) inString = true;
    else if (c === 91 || c === 123) {
      if (++depth > deepest && (deepest = depth) > limit) return deepest;
    } else if (c === 93 || c === 125) depth--;
  }
  return deepest;
}

const tooMany = (v) => Array.isArray(v) && v.length > CONFIG_MAX_ITEMS;

// Why a configuration text is beyond what the page reads ('size', 'depth', 'count'), or null.
// A text that is no JSON object at all is not judged here: it is simply unreadable.
export function configBeyondLimits(text) {
  const s = String(text ?? '');
  if (s.length > CONFIG_MAX_CHARS) return 'size';
  if (nestingDepth(s, CONFIG_MAX_DEPTH) > CONFIG_MAX_DEPTH) return 'depth';
  const doc = parseObject(s);
  if (!doc) return null;
  const cats = doc.categories && typeof doc.categories === 'object' ? doc.categories : {};
  if (tooMany(doc.accounts) || tooMany(cats.expense) || tooMany(cats.income)) return 'count';
  return null;
}

// A name as a text field of the page leaves it: no line breaks or other control characters, no
// blanks around it. A name that a line break or a NUL splits would be saved under one name in the
// ledger and read back as another.
export const cleanName = (name) => name.replace(/[\u0000-\u001f\u007f-\u009f]/g, '').trim();

// The configuration with its account and category names cleaned; accounts whose name is nothing
// but such characters are dropped (the defaults stand in when none is left).
function withCleanNames(config) {
  const accounts = config.accounts
    .map((a) => (typeof a.name === 'string' ? { ...a, name: cleanName(a.name) } : a))
    .filter((a) => a.name !== '');
  const clean = (list) => list.map((c) => (typeof c === 'string' ? cleanName(c) : c)).filter((c) => c !== '');
  return {
    ...config,
    accounts: accounts.length ? accounts : defaultAccounts(),
    categories: { ...config.categories, expense: clean(config.categories.expense), income: clean(config.categories.income) },
  };
}

// The configuration a text gives: the defaults for a text beyond the limits (or not JSON), names
// cleaned of control characters.
export function configFromText(text) {
  if (configBeyondLimits(text)) return readConfig('');
  return withCleanNames(readConfig(text));
}
