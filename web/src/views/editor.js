// The item editor (new or edited movement, frequent-item chips) and the day dialog.
// NOT BUILT YET: arrives with the editor's work.

import { comingSoon } from './soon.js';

export function openAdd(_dateISO, _editIndex, _preset) { comingSoon(); }
export function openDay(_dateISO) { comingSoon(); }
