// A placeholder action tells the user the feature is coming instead of silently doing nothing.
// Goes away with the last placeholder.

import { L } from '../i18n.js';
import { flash } from '../shell.js';

export function comingSoon() {
  flash(L('Připravujeme.', 'Coming soon.'));
}
