// The Month tab: month strip, calendar, expense panel and the always-editable item list.
// NOT BUILT YET: arrives with the month tab's work.

export function monthStrip() { return ''; }
export function renderMonth() { return ''; }
export function wireMonth(_main) {}
