// The way back to the render cycle for code below it. Views change the state and then ask for a
// redraw, but the render cycle imports every view, so they cannot import it in turn: main.js hands
// the cycle's entry points in here at start, and the layers import downwards only.

import { state } from './state.js';

let hooks = {
  renderAll: () => {},
  renderMain: () => {},
  changedInPlace: () => {},
};

export function setRedraw(next) {
  hooks = { ...hooks, ...next };
}

// Sidebar and main area, after a change of data or view state.
export function renderAll() {
  hooks.renderAll();
}

// The main area alone, when the sidebar cannot have changed.
export function renderMain() {
  hooks.renderMain();
}

// Tells the render cycle that a view drew `node` of the main area again itself: the next render
// draws the part holding it anew even where its markup comes out as before.
export function changedInPlace(node) {
  hooks.changedInPlace(node);
}

// Buttons that only change view state: a click sets state[key] to the button's data-<attr> and
// redraws.
export function wireViewButtons(main, selector, key, attr) {
  for (const b of main.querySelectorAll(selector)) {
    b.onclick = () => {
      state[key] = b.dataset[attr];
      renderAll();
    };
  }
}
