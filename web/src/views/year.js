// The Year tab: the table of the year's months and the net-worth chart.
// NOT BUILT YET: arrives with the year tab's work.

export function renderYear() { return ''; }
export function wireYear(_main) {}
