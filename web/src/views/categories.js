// The Categories tab and the management of the category lists.
// NOT BUILT YET: arrives with the categories' work. catDatalist already serves the editors.

export function renderCat() { return ''; }
export function wireCat(_main) {}
export function catDatalist(id, _kind) { return `<datalist id="${id}"></datalist>`; }
