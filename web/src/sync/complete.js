// Whether a ledger text can be the whole of a file, or is a file caught while another program
// writes it in place (a spreadsheet or a slow synchronisation client truncates the file and writes
// it anew, sometimes pausing half way). Pure: text in, answer out.

import { splitCSV } from '../csv.js';

// A text ends in the middle of a row when its last line, not ended by a line break, has fewer
// fields than the header or an open quote. A last line without a break that holds every field
// counts as complete: a spreadsheet may save without the final break.
export function endsMidRow(text) {
  const s = String(text ?? '');
  if (s === '' || s.endsWith('\n') || s.endsWith('\r')) return false;
  const lastBreak = Math.max(s.lastIndexOf('\n'), s.lastIndexOf('\r'));
  if (lastBreak < 0) return false; // the header alone, cut or not, holds no row
  const last = s.slice(lastBreak + 1);
  if ((last.match(/"/g) || []).length % 2 === 1) return true;
  const firstBreak = s.search(/\r|\n/);
  const header = splitCSV(s.slice(0, firstBreak));
  return splitCSV(last).length < header.length;
}
