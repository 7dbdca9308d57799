// The About dialog: version, author, links, the profile list, language and currency switches.
// NOT BUILT YET: arrives with the profiles' work.

import { comingSoon } from './soon.js';

export function openAbout() { comingSoon(); }
