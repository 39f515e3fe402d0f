// The page's own PCX pictures of the whole canvas, as the program writes them (8-bit,
// one plane, run-length rows, the 256-colour palette at the end), and a reader of
// such pictures that says whether one is whole.
import { W, H } from './canvas.js';

const HEADER = 128, PALETTE = 769, MARKER = 12;

// pixels: W x H colour indices; palette: 768 components of 6 bits, as the program
// holds them.
export function encodePcx(pixels, palette) {
  const out = new Uint8Array(HEADER + 2 * W * H + PALETTE);
  const word = (at, v) => { out[at] = v & 255; out[at + 1] = v >> 8; };
  out.set([10, 5, 1, 8]);
  word(8, W - 1);
  word(10, H - 1);
  word(12, W);
  word(14, H);
  out[65] = 1;
  word(66, W);
  word(68, 1);
  let n = HEADER;
  for (let y = 0; y < H; ++y) {
    const row = y * W;
    for (let x = 0; x < W;) {
      const v = pixels[row + x];
      let run = 1;
      while (run < 63 && x + run < W && pixels[row + x + run] === v) ++run;
      if (run > 1 || v >= 192) out[n++] = 192 + run;
      out[n++] = v;
      x += run;
    }
  }
  out[n++] = MARKER;
  for (let i = 0; i < 768; ++i) out[n++] = Math.floor((palette[i] & 63) * 255 / 63);
  return out.slice(0, n);
}

// A whole W x H picture's indices and palette (6-bit components), or null when the
// bytes are not one: another size, rows cut short, or no palette right after them.
export function decodePcx(bytes) {
  if (bytes.length < HEADER + PALETTE || bytes[0] !== 10 || bytes[3] !== 8 || bytes[65] !== 1) {
    return null;
  }
  const word = (at) => bytes[at] | (bytes[at + 1] << 8);
  const w = word(8) - word(4) + 1, h = word(10) - word(6) + 1, line = word(66);
  if (w !== W || h !== H || line < w) return null;
  const pixels = new Uint8Array(W * H);
  const end = bytes.length - PALETTE;
  let at = HEADER, run = 0, value = 0;
  for (let y = 0; y < H; ++y) {
    for (let x = 0; x < line;) {
      // A run may go on into the next row.
      if (run === 0) {
        if (at >= end) return null;
        run = 1;
        value = bytes[at++];
        if (value >= 192) {
          if (at >= end) return null;
          run = value & 63;
          value = bytes[at++];
        }
      }
      for (; run > 0 && x < line; --run, ++x) if (x < W) pixels[y * W + x] = value;
    }
  }
  if (run !== 0 || at !== end || bytes[end] !== MARKER) return null;
  const palette = Uint8Array.from(bytes.subarray(end + 1), (c) => c >> 2);
  return { pixels, palette };
}
