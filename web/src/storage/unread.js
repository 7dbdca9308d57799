// The documents of the active profile that exist but could not be read (too large, a folder in
// their place, no permission, not a regular file). The host answers their loads with the empty
// text, as for a missing file, and refuses every save over them; asked why after an empty
// answer, it names the file and the reason. The page then says so instead of showing an empty
// budget as if the user had no data, until a load or a save of that document goes through.

import { invoke, hasBridge, warn, onEnvReset } from './env.js';

const none = () => ({ data: null, config: null });
let unread = none(); // per document ("data", "config"): {path, message} or null

onEnvReset(() => { unread = none(); });

// Why the host answered the last load of `document` ("data" or "config") of the profile named by
// `args` with the empty text: {path, message}, or null when it read the file or found none (also
// when the host cannot say).
export async function askReadFailure(document, args = {}) {
  if (!hasBridge()) return null;
  try {
    const text = await invoke('read_failure', { document, ...args });
    if (!text) return null;
    const f = JSON.parse(text);
    return f && typeof f.path === 'string' && typeof f.message === 'string' ? { path: f.path, message: f.message } : null;
  } catch (e) {
    warn('read_failure', e);
    return null;
  }
}

export const unreadDocument = (document) => unread[document];

// Sets what is known of one document; true when that changes what the page should show.
export function setUnread(document, failure) {
  const before = unread[document];
  unread[document] = failure || null;
  return (before === null) !== (unread[document] === null)
    || (before !== null && unread[document] !== null
      && (before.path !== unread[document].path || before.message !== unread[document].message));
}
