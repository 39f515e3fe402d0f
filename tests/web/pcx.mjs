// A PCX reader of the tests' own, apart from the program's: 8-bit, one-plane
// pictures with the 256-colour palette at the end.

export function decodePcx(bytes) {
  if (bytes.length < 128 || bytes[0] !== 10) throw new Error('not a PCX file');
  const word = (at) => bytes[at] | (bytes[at + 1] << 8);
  const header = {
    version: bytes[1], encoding: bytes[2], bitsPerPixel: bytes[3],
    xmin: word(4), ymin: word(6), xmax: word(8), ymax: word(10),
    planes: bytes[65], bytesPerLine: word(66),
  };
  if (header.bitsPerPixel !== 8 || header.planes !== 1) throw new Error('not 8-bit, one plane');
  const width = header.xmax - header.xmin + 1, height = header.ymax - header.ymin + 1;
  const pixels = new Uint8Array(width * height);
  const line = new Uint8Array(header.bytesPerLine);
  let at = 128;
  for (let y = 0; y < height; ++y) {
    let x = 0;
    while (x < header.bytesPerLine) {
      if (at >= bytes.length) throw new Error('the picture ends early');
      let count = 1, value = bytes[at++];
      if (value >= 192) {
        count = value & 63;
        value = bytes[at++];
      }
      // Runs stay within a row in the files the tests read.
      for (let k = 0; k < count && x < header.bytesPerLine; ++k) line[x++] = value;
    }
    pixels.set(line.subarray(0, width), y * width);
  }
  let palette = null;
  if (bytes.length >= 769 && bytes[bytes.length - 769] === 12) {
    palette = Uint8Array.from(bytes.subarray(bytes.length - 768), (c) => c >> 2);
  }
  return { header, width, height, pixels, palette, rowsEnd: at };
}
