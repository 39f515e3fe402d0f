#!/usr/bin/env python3
"""Pillow's PCX codec on the pictures that bench/pcx_bench.cpp codes, in MB of
pixels a second: Image.open(BytesIO).load() to decode, save to BytesIO to encode.
bench/codec_rounds.py uses it between duvo's runs; run alone it prints one JSON
object; the pictures' CRC-32 shows they are the C++ side's."""
import io
import json
import sys
import time
import zlib

import PIL
from PIL import Image


def make_test_picture(w, h):
    """Blocks a tenth of the width across, each flat (1 in 2), stripes eight pixels
    wide (1 in 4) or noise (1 in 4), drawn from the program's generator seeded 1."""
    side = w // 10
    across = (w + side - 1) // side
    down = (h + side - 1) // side
    state = 1

    def nxt():
        nonlocal state
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        return (state >> 16) & 0x7FFF

    kind, colour = [], []
    for _ in range(across * down):
        kind.append(nxt() % 4)
        colour.append(nxt() % 256)
    # The same segment of a flat or striped block repeats on every row of the block.
    segments = {}
    for b in range(across * down):
        x0 = (b % across) * side
        x1 = min(w, x0 + side)
        if kind[b] == 2:
            segments[b] = bytes((colour[b] + x // 8) % 256 for x in range(x0, x1))
        elif kind[b] != 3:
            segments[b] = bytes([colour[b]]) * (x1 - x0)
    out = bytearray()
    for y in range(h):
        for bx in range(across):
            b = (y // side) * across + bx
            if kind[b] == 3:
                n = min(w, (bx + 1) * side) - bx * side
                out += bytes(nxt() % 256 for _ in range(n))
            else:
                out += segments[b]
    return bytes(out)


def rate(fn, pixels, min_time):
    """MB of pixels a second of fn repeated for at least min_time seconds."""
    n, t0 = 0, time.perf_counter()
    while True:
        fn()
        n += 1
        t = time.perf_counter() - t0
        if t >= min_time:
            return pixels * n / t / 1e6


class Side:
    """Pillow's side of one picture size: the picture, its encoding, and timed
    decodes and encodes of it."""

    def __init__(self, w, h):
        data = make_test_picture(w, h)
        self.pixels = w * h
        self.crc = zlib.crc32(data)
        self.img = Image.frombytes("P", (w, h), data)
        self.img.putpalette(bytes((i % 64) * 4 for i in range(768)))
        self.encoded = self.encode().getvalue()
        assert self.decode().tobytes() == data, "Pillow's round trip differs"

    def encode(self):
        buf = io.BytesIO()
        self.img.save(buf, "PCX")
        return buf

    def decode(self):
        im = Image.open(io.BytesIO(self.encoded))
        im.load()
        return im

    def rate(self, op, min_time):
        return rate(self.decode if op == "decode" else self.encode, self.pixels,
                    min_time)


def measure(w, h, min_time=0.5):
    side = Side(w, h)
    return {
        "picture_crc": side.crc,
        "file_bytes": len(side.encoded),
        "encode_mb_s": side.rate("encode", min_time),
        "decode_mb_s": side.rate("decode", min_time),
    }


def main():
    sizes = [(320, 240), (4096, 4096)]
    result = {"pillow": PIL.__version__}
    for w, h in sizes:
        result[f"{w}x{h}"] = measure(w, h)
    json.dump(result, sys.stdout, indent=1)
    print()


if __name__ == "__main__":
    main()
