#!/usr/bin/env python3
"""Writes the seed pictures of the GIF reader's fuzz corpus: small GIFs with global
and local colour tables of several sizes, transparency, interlaced and not, several
frames, a frame offset in its screen, extensions before the frame, one in the
palette the fuzz entry sets (so the index-for-index path is reached), one of a few
of that palette's colours with duvo's index block (so the block is read and taken),
and Pillow's own.

Run it with a python3 that has Pillow; it rewrites tests/fuzz/gif_corpus/ beside
this file. The files are committed, so the fuzzer reads them without running this."""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "gif_corpus")
sys.path.insert(0, os.path.join(HERE, "..", "formats", "gif"))
sys.path.insert(0, os.path.join(HERE, "..", "formats", "png"))
from gif_pictures_tests import frame, gcb, gif, rng_table  # noqa: E402


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))

    def put(name, data):
        with open(os.path.join(OUT, name + ".gif"), "wb") as f:
            f.write(data)

    pattern = lambda n: (lambda x, y: (x * 3 + y * 5) % n)
    put("global_256", gif(12, 9, [frame(0, 0, 12, 9, pattern(256))], rng_table(256, 1)))
    put("global_2", gif(9, 7, [frame(0, 0, 9, 7, pattern(2))], rng_table(2, 2)))
    put("local_16", gif(8, 8, [frame(0, 0, 8, 8, pattern(16), local=rng_table(16, 3))]))
    put("interlaced", gif(11, 13, [frame(0, 0, 11, 13, pattern(8), interlace=True)],
                          rng_table(8, 4)))
    put("transparent", gif(8, 6, [frame(0, 0, 8, 6, pattern(4), control=gcb(1))],
                           rng_table(4, 5)))
    put("frames", gif(10, 10, [
        frame(0, 0, 10, 10, pattern(4), control=gcb(None)),
        frame(2, 3, 4, 4, pattern(4), local=rng_table(4, 6))], rng_table(4, 7)))
    put("offset", gif(30, 20, [frame(7, 5, 9, 6, pattern(32))], rng_table(32, 8)))
    put("extensions", gif(6, 6, [frame(0, 0, 6, 6, pattern(4))], rng_table(4, 9),
                          extensions=b"\x21\xFE\x03abc\x00"
                          b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"))
    # The fuzz entry's palette in force: 6-bit i * 5 % 64, as 8 bits c * 255 / 63.
    force = [tuple((k * 5 % 64) * 255 // 63 for k in range(3 * i, 3 * i + 3))
             for i in range(256)]
    put("palette_in_force", gif(10, 3, [frame(0, 0, 10, 3, lambda x, y: x * 25 + y)],
                                force))
    # A save of three colours: the table of only those, the block naming their
    # indices with the check of that table (FNV-1a's low 32 bits).
    few = (40, 90, 201)
    table = [force[i] for i in few] + [(0, 0, 0)]
    check = 14695981039346656037
    for c in bytes(v for rgb in table for v in rgb):
        check = ((check ^ c) * 1099511628211) % (1 << 64)
    data = (check & 0xFFFFFFFF).to_bytes(4, "little") + bytes([len(few) - 1]) + bytes(few)
    block = b"\x21\xFF\x0BDUVOINDX1.0" + bytes([len(data)]) + data + b"\x00"
    put("index_block", gif(12, 8, [frame(0, 0, 12, 8, pattern(3))], table,
                           extensions=block))
    im = Image.new("RGB", (17, 11))
    im.putdata([(x * 15, y * 23, 40) for y in range(11) for x in range(17)])
    im.save(os.path.join(OUT, "pillow_interlaced.gif"))
    im = Image.new("RGB", (20, 20))
    im.putdata([(x * 12, y * 12, (x * y) % 256) for y in range(20) for x in range(20)])
    im.save(os.path.join(OUT, "pillow_not_interlaced.gif"), interlace=False)


if __name__ == "__main__":
    main()
