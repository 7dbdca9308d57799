// Work that must not hold up the frame showing a change runs right after that frame.

// The longest the work waits for the frame: a hidden window produces no frames.
const AFTER_FRAME_LIMIT = 100;

// Work split into slices, each ended once it has taken SLICE_MS, so every task stays well inside
// a frame whatever the machine's speed: `step()` does one unit and gives false when there is none
// left; the result says whether more is left for the next task.
export const SLICE_MS = 4;
const clock = () => (globalThis.performance ? globalThis.performance.now() : Date.now());
export function runSlice(step) {
  const end = clock() + SLICE_MS;
  for (;;) {
    for (let i = 0; i < 8; i++) if (!step()) return false;
    if (clock() >= end) return true;
  }
}

// Runs fn once the frame after the current task has been produced (at the latest after
// AFTER_FRAME_LIMIT ms); at once where nothing draws frames.
export function afterFrame(fn, g = globalThis) {
  if (typeof g.requestAnimationFrame !== 'function') {
    fn();
    return;
  }
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    fn();
  };
  g.requestAnimationFrame(() => g.setTimeout(once, 0));
  g.setTimeout(once, AFTER_FRAME_LIMIT);
}
