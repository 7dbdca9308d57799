// The processes of a program and their memory, read from /proc: the process tree under a pid, the
// PSS of each process, and a breakdown of a process's PSS by the kind of each mapping.
import { readdirSync, readFileSync } from 'node:fs';

function children() {
  const map = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!map.has(ppid)) map.set(ppid, []);
      map.get(ppid).push(Number(name));
    } catch { /* gone meanwhile */ }
  }
  return map;
}

// The pid and every process below it.
export function tree(pid) {
  const map = children();
  const out = [];
  const todo = [pid];
  while (todo.length) {
    const p = todo.pop();
    out.push(p);
    todo.push(...(map.get(p) || []));
  }
  return out;
}

export const commOf = (pid) => {
  try { return readFileSync(`/proc/${pid}/comm`, 'utf8').trim(); } catch { return '?'; }
};

// PSS of each process, by its name: [[name, KiB], ...].
export function pssByProcess(pids) {
  const out = [];
  for (const p of pids) {
    try {
      const m = /^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${p}/smaps_rollup`, 'utf8'));
      if (m) out.push([commOf(p), Number(m[1])]);
    } catch { /* gone or not ours */ }
  }
  return out;
}

// The kind of a mapping, from its name in smaps (empty for anonymous memory). Anonymous memory
// is where the engine's JavaScript heap and the allocators of threads other than the main one
// live; a page cannot tell them apart from outside.
export function mappingGroup(name) {
  if (name === '') return 'anonymous (JS heap, thread arenas)';
  if (name === '[heap]') return 'malloc heap';
  if (name.startsWith('[stack')) return 'stacks';
  if (/^\[(vdso|vvar|vsyscall)/.test(name)) return 'kernel';
  if (name.startsWith('[anon:')) return 'anonymous (JS heap, thread arenas)';
  if (/^\/dev\/dri\//.test(name)) return 'GPU';
  if (/^\/(dev\/shm|memfd:)|^\/memfd:|SYSV|^\/dev\/zero/.test(name) || name.startsWith('memfd:')) return 'shared memory';
  if (/\.(ttf|otf|ttc|pfb|woff2?)$/i.test(name) || /\/fonts?\//i.test(name)) return 'font files';
  if (/\.so(\.[\d.]+)?( \(deleted\))?$/.test(name)) return 'libraries';
  if (/fontconfig|\.cache-\d+$/.test(name)) return 'font caches';
  return 'other files';
}

// PSS in KiB by mapping group of one smaps text: Map(group → KiB).
export function pssByGroup(smapsText) {
  const groups = new Map();
  let group = null;
  for (const line of smapsText.split('\n')) {
    const head = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \d+\s*(.*)$/.exec(line);
    if (head) {
      group = mappingGroup(head[1].trim());
      continue;
    }
    const pss = /^Pss:\s+(\d+) kB/.exec(line);
    if (pss && group !== null) groups.set(group, (groups.get(group) || 0) + Number(pss[1]));
  }
  return groups;
}

// The breakdown of one process, or null when it is gone.
export function breakdown(pid) {
  try {
    return pssByGroup(readFileSync(`/proc/${pid}/smaps`, 'utf8'));
  } catch {
    return null;
  }
}
