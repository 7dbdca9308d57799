// The fingerprint of a document's text that the page sends with a save, so the host writes only
// over the very text the page last read or wrote. 64-bit FNV-1a over the UTF-8 bytes, as 16
// lower-case hex digits; the host computes the same. It tells an outside change from none, it is
// not a defence against anyone crafting a collision (whoever can write the file can simply write).

const encoder = new TextEncoder();

// A save hashes its text when it is sent and again when it is confirmed: the last answer is kept.
let last = { text: null, hash: '' };

export function contentHash(text) {
  const s = String(text ?? '');
  if (s === last.text) return last.hash;
  const hash = fnv1a64(s);
  last = { text: s, hash };
  return hash;
}

// A fingerprint worked out when first asked for. A save sends its text at once; the fingerprint
// of that text is only needed by the save after it, or when the file reports a change. The
// fingerprints of recent saves are kept for a while, so each lets go of its text once worked out:
// held on, every one of them would be a whole copy of the ledger.
export function laterHash(text) {
  let hash = null;
  let held = text;
  return () => {
    if (hash === null) {
      hash = contentHash(held);
      held = null;
    }
    return hash;
  };
}

function fnv1a64(s) {
  const h = fingerprinter();
  h.add(s);
  return h.hex();
}

// The fingerprint of a text fed in parts, in order: the same as contentHash of the parts joined,
// so a long text can be fingerprinted a piece per task. Each part must end on a whole character
// (a text cut at a line break does).
export function fingerprinter() {
  // The 64-bit state in four 16-bit limbs (h0 lowest): the prime 2^40 + 0x1b3 multiplies as a
  // small product plus a shift, and every intermediate stays far below 2^53.
  let h0 = 0x2325, h1 = 0x8422, h2 = 0x9ce4, h3 = 0xcbf2;
  return {
    add(part) {
      const bytes = encoder.encode(String(part));
      for (let i = 0; i < bytes.length; i++) {
        const v0 = h0 ^ bytes[i];
        const t0 = v0 * 0x1b3;
        let t1 = h1 * 0x1b3;
        let t2 = h2 * 0x1b3 + (v0 << 8);
        const t3 = h3 * 0x1b3 + (h1 << 8);
        t1 += t0 >>> 16;
        h0 = t0 & 0xffff;
        t2 += t1 >>> 16;
        h1 = t1 & 0xffff;
        h3 = (t3 + (t2 >>> 16)) & 0xffff;
        h2 = t2 & 0xffff;
      }
    },
    hex() {
      const hex = (n) => n.toString(16).padStart(4, '0');
      return hex(h3) + hex(h2) + hex(h1) + hex(h0);
    },
  };
}
