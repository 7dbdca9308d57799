// Start-up marks on the engine's performance timeline, each named "cashlark:<step>", so the
// benchmark can lay the page's own steps beside the engine's paint and navigation entries. A mark
// costs microseconds; where the engine has no timeline the page goes on without.

export const MARK_PREFIX = 'cashlark:';

export function mark(step, perf = globalThis.performance) {
  try {
    if (perf && typeof perf.mark === 'function') perf.mark(MARK_PREFIX + step);
  } catch { /* no timeline: nothing to note */ }
}

// `fn` with marks around its first call ("<step> start", "<step> end") and at the next animation
// frame after it ("<step> frame": the frame that shows what it drew); later calls run it bare.
export function markFirst(step, fn, perf = globalThis.performance, raf = globalThis.requestAnimationFrame) {
  let first = true;
  return function marked(...args) {
    if (!first) return fn.apply(this, args);
    first = false;
    mark(`${step} start`, perf);
    try {
      return fn.apply(this, args);
    } finally {
      mark(`${step} end`, perf);
      if (typeof raf === 'function') raf(() => mark(`${step} frame`, perf));
    }
  };
}
