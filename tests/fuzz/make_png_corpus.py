#!/usr/bin/env python3
"""Writes the seed pictures of the PNG reader's fuzz corpus: small PNGs of every
colour type and depth, with and without transparency, one interlaced, and one in the
palette the fuzz entry sets (so the index-for-index path is reached).

Run it with a python3 that has Pillow; it rewrites tests/fuzz/png_corpus/ beside this
file. The files are committed, so the fuzzer reads them without running this."""
import os
import struct
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "png_corpus")


def image(mode, w, h, fn):
    im = Image.new(mode, (w, h))
    im.putdata([fn(x, y) for y in range(h) for x in range(w)])
    return im


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + \
        struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def interlaced_rgb(w, h):
    """Adam7 by hand: Pillow writes no interlaced PNG."""
    raw = bytearray()
    for x0, y0, dx, dy in [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
                           (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]:
        xs = range(x0, w, dx)
        if not xs:
            continue
        for y in range(y0, h, dy):
            raw += b"\0" + bytes(c for x in xs for c in (x * 23, y * 27, 99))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 1)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))

    def save(name, im, **kw):
        im.save(os.path.join(OUT, name + ".png"), optimize=False, **kw)

    save("grey_1", image("1", 9, 7, lambda x, y: 255 * ((x + y) & 1)))
    save("grey_8", image("L", 8, 6, lambda x, y: x * 30 + y))
    save("grey_8_transparent", image("L", 6, 6, lambda x, y: x * 40), transparency=80)
    save("grey_16", image("I;16", 5, 4, lambda x, y: x * 9000 + y))
    save("grey_alpha_8", image("LA", 6, 5, lambda x, y: (x * 40, y * 60)))
    save("rgb_8", image("RGB", 7, 5, lambda x, y: (x * 30, y * 50, 7)))
    save("rgb_8_transparent", image("RGB", 5, 5, lambda x, y: (x * 60, 0, 0)),
         transparency=(0, 0, 0))
    save("rgba_8", image("RGBA", 6, 6, lambda x, y: (x * 40, y * 40, 1, x * 50)))
    for bits in (1, 2, 4, 8):
        n = 1 << bits
        im = image("P", 9, 5, lambda x, y, n=n: (x + y) % n)
        im.putpalette([(i * 37 + c * 71) % 256 for i in range(n) for c in range(3)])
        save("palette_%d" % bits, im, bits=bits)
    im = image("P", 6, 4, lambda x, y: x % 4)
    im.putpalette([(i * 80 + c) % 256 for i in range(4) for c in range(3)])
    save("palette_transparent", im, bits=2, transparency=bytes([0, 100, 200, 255]))
    # The fuzz entry's palette in force: 6-bit i * 5 % 64, as 8 bits c * 255 / 63.
    im = image("P", 10, 3, lambda x, y: x * 25 + y)
    im.putpalette([(i * 5 % 64) * 255 // 63 for i in range(768)])
    save("palette_in_force", im)
    with open(os.path.join(OUT, "interlaced_rgb_8.png"), "wb") as f:
        f.write(interlaced_rgb(11, 9))


if __name__ == "__main__":
    main()
