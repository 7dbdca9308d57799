// Work that must not hold up the frame showing a change runs right after that frame.

// The longest the work waits for the frame: a hidden window produces no frames.
const AFTER_FRAME_LIMIT = 100;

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
