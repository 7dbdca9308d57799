// What an export or a report covers: the viewed month, the viewed year or everything. Pure: the
// view ({viewYear, viewMonth}, months from 0) is passed in; texts follow the language in force.

import { L, MONTHS } from './i18n.js';

export const SCOPES = ['month', 'year', 'all'];

const pad2 = (n) => String(n).padStart(2, '0');

// The date prefix a scope selects: "YYYY-MM", "YYYY-" or "" (every row).
function prefixOf(scope, { viewYear, viewMonth }) {
  if (scope === 'month') return `${viewYear}-${pad2(viewMonth + 1)}`;
  if (scope === 'year') return `${viewYear}-`;
  return '';
}

// Rows of every kind whose date falls in the scope, in ledger order.
export function scopeRows(ledger, scope, view) {
  const prefix = prefixOf(scope, view);
  if (!prefix) return ledger.slice();
  return ledger.filter((r) => String(r.datum).startsWith(prefix));
}

// The part of an export's file name: 2026-01, 2026 or vse.
export function scopeName(scope, { viewYear, viewMonth }) {
  if (scope === 'month') return `${viewYear}-${pad2(viewMonth + 1)}`;
  if (scope === 'year') return String(viewYear);
  return 'vse';
}

// The title of a report of the scope.
export function scopeLabel(scope, { viewYear, viewMonth }) {
  if (scope === 'month') return `${L('Měsíční přehled', 'Monthly overview')} — ${MONTHS[viewMonth]} ${viewYear}`;
  if (scope === 'year') return `${L('Roční přehled ', 'Yearly overview ')}${viewYear}`;
  return L('Všechna data', 'All data');
}

// The proposed name of a CSV export.
export const exportFileName = (scope, view) => `cashlark-${scopeName(scope, view)}.csv`;
