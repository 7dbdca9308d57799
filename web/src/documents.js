// The configuration document (per profile) and the profile list (one for all profiles): reading
// with fall-backs member by member and keeping the members it does not know, writing in a fixed
// member order, profile identifiers and the addressing of a profile's documents and local-storage
// entries.

import { state } from './state.js';

export const MAIN_PROFILE = 'default';
export const MAIN_PROFILE_NAME = 'Hlavní';

// In force when the configuration lists no account. Frozen: the configuration receives copies.
export const DEFAULT_ACCOUNTS = Object.freeze([
  Object.freeze({ name: 'Běžný účet', type: 'cash' }),
  Object.freeze({ name: 'Spořicí účet', type: 'cash' }),
  Object.freeze({ name: 'Hotovost', type: 'cash' }),
  Object.freeze({ name: 'Úvěr', type: 'loan' }),
]);

export const defaultAccounts = () => DEFAULT_ACCOUNTS.map((a) => ({ name: a.name, type: a.type }));

// JSON text → its value when it is a JSON object, else null (not JSON, or an array, a number…).
export function parseObject(text) {
  try {
    const v = JSON.parse(text);
    return v && typeof v === 'object' && !Array.isArray(v) ? v : null;
  } catch {
    return null;
  }
}

const nonEmptyText = (v) => typeof v === 'string' && v !== '';

// The stored accounts that are objects (a hand-edited null, number, text or list among them would
// break every view that reads a name); none left gives copies of the defaults.
function accountObjects(list) {
  const kept = Array.isArray(list) ? list.filter((a) => a && typeof a === 'object' && !Array.isArray(a)) : [];
  return kept.length ? kept : defaultAccounts();
}

// The members this version reads and writes itself; lastSaved is rewritten at every save and
// never read back.
const OWN_MEMBERS = new Set(['accounts', 'categories', 'currency', 'lang', 'lastSaved']);

// The members of an object that this version does not know, in their order. They are kept as
// they stand and written back, so settings of a newer version survive a save by an older one.
function otherMembers(obj, own) {
  const out = {};
  for (const [k, v] of Object.entries(obj)) if (!own.has(k)) out[k] = v;
  return out;
}

const CATEGORY_LISTS = new Set(['expense', 'income']);

// Any stored value → a configuration with accounts, categories, currency and lang, followed by
// every member of the document that this version does not know (lastSaved is not kept).
export function normaliseConfig(doc) {
  const d = doc && typeof doc === 'object' && !Array.isArray(doc) ? doc : {};
  const cats = d.categories && typeof d.categories === 'object' && !Array.isArray(d.categories) ? d.categories : {};
  return {
    accounts: accountObjects(d.accounts),
    categories: {
      expense: Array.isArray(cats.expense) ? cats.expense : [],
      income: Array.isArray(cats.income) ? cats.income : [],
      ...otherMembers(cats, CATEGORY_LISTS),
    },
    currency: nonEmptyText(d.currency) ? d.currency : 'CZK',
    lang: nonEmptyText(d.lang) ? d.lang : 'cs',
    ...otherMembers(d, OWN_MEMBERS),
  };
}

// Configuration text → configuration; text that is not JSON counts as an empty document.
export function readConfig(text) {
  return normaliseConfig(parseObject(text));
}

// Sets lastSaved on the configuration and gives its text: two-space indentation, the own members
// in a fixed order, then the members this version does not know as they were read, lastSaved last;
// UTF-8 characters unescaped, no final line feed.
export function writeConfig(config, now = new Date()) {
  config.lastSaved = now.toISOString();
  const cats = config.categories || {};
  return JSON.stringify({
    accounts: config.accounts || [],
    categories: { expense: cats.expense || [], income: cats.income || [], ...otherMembers(cats, CATEGORY_LISTS) },
    currency: config.currency,
    lang: config.lang,
    ...otherMembers(config, OWN_MEMBERS),
    lastSaved: config.lastSaved,
  }, null, 2);
}

export function initialProfiles() {
  return { active: MAIN_PROFILE, profiles: [{ id: MAIN_PROFILE, name: MAIN_PROFILE_NAME }] };
}

const filled = (v) => v !== undefined && v !== null && String(v) !== '';

// The host's rule for the profile part of file names: ASCII letters (lower-cased), digits, "-" and
// "_" kept in order, everything else dropped, and any spelling of "default" meaning the main
// profile. Two identifiers with the same key share one set of files.
export function profileKey(id) {
  const key = String(id ?? '').toLowerCase().replace(/[^a-z0-9_-]/g, '');
  return key === MAIN_PROFILE ? '' : key;
}

// A stored identifier → the one the page uses: the main profile's for any spelling of "default",
// else the lower-cased identifier. Null when the host would not keep the identifier as it stands
// (it would drop characters, so the files, backups and local copies would not agree on a name),
// or when nothing of it would be left.
export function usableProfileId(id) {
  const lower = String(id).toLowerCase();
  const key = profileKey(lower);
  if (key === '') return lower === MAIN_PROFILE ? MAIN_PROFILE : null;
  return key === lower ? key : null;
}

// Profiles text → profile list. An unusable document gives the initial list; a usable one always
// contains the main profile (inserted first when missing) and an active identifier it lists.
// Identifiers are read as the host files them: entries that would share files are offered once
// (the first one), entries the host would file under another name are not offered.
export function readProfiles(text) {
  const doc = parseObject(text);
  if (!doc || !Array.isArray(doc.profiles) || !doc.profiles.length) return initialProfiles();
  const profiles = [];
  for (const p of doc.profiles) {
    if (!p || typeof p !== 'object' || !filled(p.id)) continue;
    const id = usableProfileId(p.id);
    if (id === null || profiles.some((q) => q.id === id)) continue;
    profiles.push({ id, name: filled(p.name) ? String(p.name) : String(p.id) });
  }
  let active = filled(doc.active) ? usableProfileId(doc.active) : MAIN_PROFILE;
  if (!profiles.some((p) => p.id === MAIN_PROFILE)) profiles.unshift({ id: MAIN_PROFILE, name: MAIN_PROFILE_NAME });
  if (!profiles.some((p) => p.id === active)) active = MAIN_PROFILE;
  return { active, profiles };
}

export function writeProfiles(meta) {
  return JSON.stringify({
    active: meta.active,
    profiles: meta.profiles.map((p) => ({ id: p.id, name: p.name })),
  }, null, 2);
}

// A display name → an identifier of a-z, 0-9 and "-" that no listed profile has yet.
export function slugifyProfile(name, profiles = state.profilesMeta.profiles) {
  let base = String(name ?? '')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
  if (!base || base === MAIN_PROFILE) base = 'profil';
  const taken = new Set((profiles || []).map((p) => String(p.id)));
  if (!taken.has(base)) return base;
  for (let n = 2; ; n++) if (!taken.has(`${base}-${n}`)) return `${base}-${n}`;
}

// Extra command argument that addresses the active profile's ledger and configuration: none at
// all while the host has no profile support.
export function profArg(st = state) {
  return st.profilesSupported ? { profile: st.activeProfile } : {};
}

// Local-storage key of the active profile: the base key for the main profile, else base_id.
export function lsKey(base, st = state) {
  return st.activeProfile === MAIN_PROFILE ? base : `${base}_${st.activeProfile}`;
}
