// A host and a local storage held in memory for the storage tests; the host records every
// command and can hold a command in flight until the test lets it go.

import { contentHash } from '../src/sync/hash.js';
import { CHANGED_ON_DISK } from '../src/storage/sync.js';
import { PATCH_REFUSED } from '../src/storage/patch.js';

export const BACKUP_DIR = '/home/u/Dropbox/Trovanek/zálohy/';

// A host that keeps its documents in memory and records every command. `fail` maps a command
// name to a message text (or a function of the arguments giving one) with which it rejects.
// `hold(name)` keeps the next command of that name in flight: it is recorded when sent, carried
// out and answered only when the returned function is called.
export function fakeHost(docs = {}, fail = {}) {
  const calls = [];
  const held = new Map();
  const key = (p) => (p == null || p === 'default' ? 'default' : p);
  const invoke = async (name, args = {}) => {
    calls.push({ name, args });
    const gate = held.get(name);
    if (gate) {
      held.delete(name);
      await gate;
    }
    const f = typeof fail[name] === 'function' ? fail[name](args) : fail[name];
    if (f) throw f;
    switch (name) {
      case 'load_profiles': return docs.profiles ?? '';
      case 'save_profiles': docs.profiles = args.content; return null;
      case 'load_data': return docs[`data:${key(args.profile)}`] ?? '';
      case 'save_data': docs[`data:${key(args.profile)}`] = args.content; return null;
      case 'load_config': return docs[`config:${key(args.profile)}`] ?? '';
      case 'save_config': docs[`config:${key(args.profile)}`] = args.content; return null;
      case 'backup_data': docs[`backup:${args.name}`] = args.content; return BACKUP_DIR + args.name;
      // Why a load was answered empty: `unread:<document>:<profile>` holds {path, message}.
      case 'read_failure': {
        const f = docs[`unread:${args.document}:${key(args.profile)}`];
        return f ? JSON.stringify(f) : null;
      }
      default: throw `command ${name} not found`;
    }
  };
  const hold = (name) => {
    let release;
    held.set(name, new Promise((r) => { release = r; }));
    return release;
  };
  return { core: { invoke }, calls, docs, fail, hold, names: () => calls.map((c) => c.name) };
}

// A command's arguments without the page's name for a loaded or saved text (a fresh name per
// call), which the host only holds on to.
export function withoutId(args) {
  const { id, ...rest } = args;
  return rest;
}

// Local storage held in a Map; `full(key, value)` says when a write exceeds the quota.
export function fakeStorage(init = {}, full = () => false) {
  const m = new Map(Object.entries(init));
  return {
    map: m,
    full,
    getItem: (k) => (m.has(k) ? m.get(k) : null),
    setItem(k, v) {
      if (this.full(k, v)) throw new Error('QuotaExceededError');
      m.set(k, String(v));
    },
    removeItem: (k) => m.delete(k),
  };
}


// Splits a ledger text into its records as the host does: a line feed outside quotes ends one.
function records(text) {
  const out = [];
  let start = 0;
  let quoted = false;
  for (let i = 0; i < text.length; i++) {
    if (text[i] === '"') quoted = !quoted;
    else if (text[i] === '\n' && !quoted) { out.push(text.slice(start, i + 1)); start = i + 1; }
  }
  return { out, rest: text.slice(start) };
}

// A host whose ledger writes check the expected fingerprint and which applies patches to the text
// it last wrote, refusing any other; `forget()` is a host that lost that text (as after a failed
// write), though not its name. A base or an expectation may name that text by the page's id.
export function patchHost(data) {
  const calls = [];
  let written = null;
  let writtenId = null;
  let writtenHash = null;
  const names = (n) => written !== null && (n === writtenHash || (writtenId && n === writtenId));
  const expected = (e) => (writtenId && e === writtenId ? writtenHash : e);
  const host = {
    files: { data },
    calls,
    forget: () => { written = null; },
    core: {
      invoke: async (name, args = {}) => {
        calls.push({ name, args });
        const guard = () => {
          if (args.expect !== undefined && host.files.data !== undefined && contentHash(host.files.data) !== expected(args.expect)) {
            written = null;
            throw `${CHANGED_ON_DISK} since it was last read or written`;
          }
        };
        switch (name) {
          case 'load_profiles': case 'load_config': return '';
          case 'save_config': return null;
          case 'load_data':
            // A ledger loaded under a name is held for patches, as one written.
            if (args.id && host.files.data) {
              written = host.files.data;
              writtenId = args.id;
              writtenHash = contentHash(written);
            }
            return host.files.data ?? '';
          case 'save_data':
            guard();
            host.files.data = args.content;
            written = args.content;
            writtenId = args.id ?? null;
            writtenHash = contentHash(written);
            return null;
          case 'patch_data': {
            if (!names(args.base)) throw PATCH_REFUSED;
            const { out } = records(written);
            if (args.at + args.remove > out.length - 1 || records(args.records).rest !== '') throw PATCH_REFUSED;
            const text = [...out.slice(0, 1 + args.at), args.records, ...out.slice(1 + args.at + args.remove)].join('');
            guard();
            host.files.data = text;
            written = text;
            writtenId = args.id ?? null;
            writtenHash = contentHash(text);
            return contentHash(text);
          }
          case 'backup_data': return `/b/${args.name}`;
          default: throw `command ${name} not found`;
        }
      },
    },
  };
  return host;
}

