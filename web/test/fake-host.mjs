// A host and a local storage held in memory for the storage tests; the host records every
// command and can hold a command in flight until the test lets it go.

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

