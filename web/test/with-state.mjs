// Shared by the page tests: runs fn with some members of the page state replaced and puts them
// back afterwards, also when fn throws. The month and weekday tables follow the language both ways.
import { state } from '../src/state.js';
import { applyLang } from '../src/i18n.js';

export function withState(patch, fn) {
  const saved = {};
  for (const k of Object.keys(patch)) saved[k] = state[k];
  Object.assign(state, patch);
  applyLang();
  try {
    return fn();
  } finally {
    Object.assign(state, saved);
    applyLang();
  }
}
