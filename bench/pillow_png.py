#!/usr/bin/env python3
"""duvo's PNG codec and nearest-colour mapping beside Pillow's, in interleaved rounds:
each round runs duvo's benchmarks (bench/png_bench.cpp, in duvo_bench) and then
times Pillow on the same pictures, so both meet the machine in the same state.
Prints a Markdown table of the medians; with --readme, also writes it into that
file between its PNG marker lines.

    python3 bench/pillow_png.py --bench build-bench/bench/duvo_bench [--rounds 5]
        [--probe build-bench/tests/formats/png/png_probe --sheet data/duvo01.chk]

With --probe, also the peak memory of one load of pictures up to 65535 pixels wide,
each in a process of its own (the PNG tests' probe, which loads as the load command
does).
"""
import argparse
import io
import json
import os
import struct
import statistics
import subprocess
import sys
import tempfile
import time
import zlib

import PIL
from PIL import Image
from readme_section import write_section  # noqa: E402
from steady_heap import steady_heap  # noqa: E402

BEGIN = "<!-- png results begin: written by bench/pillow_png.py -->"
END = "<!-- png results end -->"
W, H, BIG = 320, 240, 4096
# The zlib level duvo saves at (formats/png_writer.cpp); Pillow saves at 6 by default.
DUVO_LEVEL = 6


def make_test_picture(w, h):
    """bench/test_picture.h's picture: blocks a tenth of the width across, each flat
    (1 in 2), stripes eight pixels wide (1 in 4) or noise (1 in 4), drawn from the
    program's generator seeded 1."""
    side = w // 10
    across, down = (w + side - 1) // side, (h + side - 1) // side
    state = 1

    def nxt():
        nonlocal state
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        return (state >> 16) & 0x7FFF

    kind, colour = [], []
    for _ in range(across * down):
        kind.append(nxt() % 4)
        colour.append(nxt() % 256)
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


def photograph():
    """png_bench.cpp's photograph: 20,000 distinct colours in smooth shading."""
    out = bytearray()
    for i in range(W * H):
        k = i * 20000 // (W * H)
        a, b, c = k % 40, k // 40 % 25, k // 1000
        if b % 2:
            a = 39 - a
        if c % 2:
            b = 24 - b
        out += bytes((10 + a * 6, b * 10, 5 + c * 12))
    return Image.frombytes("RGB", (W, H), bytes(out))


def timed(fn, min_seconds=0.5):
    """Seconds per call, over as many calls as fill min_seconds (at least 3)."""
    fn()
    calls, start = 0, time.perf_counter()
    while True:
        fn()
        calls += 1
        elapsed = time.perf_counter() - start
        if calls >= 3 and elapsed >= min_seconds:
            return elapsed / calls


def pillow_round(pictures, photo, palette_image):
    out = {}
    for size, im in pictures.items():
        buf = io.BytesIO()
        im.save(buf, "PNG")
        out["encode", size] = timed(lambda: im.save(io.BytesIO(), "PNG"))
        out["file", size] = len(buf.getvalue())
        # Decoded at duvo's zlib level, so both sides inflate streams of the same kind.
        buf = io.BytesIO()
        im.save(buf, "PNG", compress_level=DUVO_LEVEL)
        data = buf.getvalue()
        out["decode", size] = timed(lambda: Image.open(io.BytesIO(data)).load())
        out["decoded file", size] = len(data)
    out["nearest", W] = timed(
        lambda: photo.quantize(palette=palette_image, dither=Image.Dither.NONE))
    return out


def duvo_round(bench):
    res = subprocess.run([bench, "--benchmark_filter=BM_png|BM_nearest",
                          "--benchmark_format=json"], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    out = {}
    for b in json.loads(res)["benchmarks"]:
        seconds = b["real_time"] * scale[b["time_unit"]]
        name = b["name"]
        if name == "BM_nearest_colours_20000":
            out["nearest", W] = seconds
            continue
        _, _, op, dims = name.split("_")
        size = int(dims.split("x")[0])
        out[op, size] = seconds
        if "file_bytes" in b:
            out["file", size] = int(b["file_bytes"])
    return out


def table(duvo, pillow, rounds, command):
    med = lambda runs, key: statistics.median(r[key] for r in runs)
    # The speed ratio of each round, then their median, so a round the machine was
    # slow in weighs on both sides of its own ratio only.
    ratio = lambda key: statistics.median(p[key] / d[key] for d, p in zip(duvo, pillow))
    lines = [f"Measured by `{command}`: {rounds} interleaved rounds; times are medians, "
             f"speeds the median of the rounds' ratios; "
             f"Pillow {PIL.__version__}, Python {sys.version.split()[0]}.", "",
             "| picture | operation | duvo ms | Pillow ms | duvo / Pillow speed | "
             "target | |", "|---|---|---|---|---|---|---|"]
    for size, label in ((W, "320x240"), (BIG, "4096x4096")):
        for op in ("encode", "decode"):
            d, p = med(duvo, (op, size)), med(pillow, (op, size))
            what = op
            if op == "decode" and size == BIG:
                what = "decode (duvo keeps the top-left 320x240; Pillow all 16 MiB)"
            r = ratio((op, size))
            lines.append(f"| {label} | {what} | {d * 1e3:.2f} | {p * 1e3:.2f} | "
                         f"{r:.2f} | at least Pillow's | "
                         f"{'met' if r >= 1 else '**missed**'} |")
    d, p = med(duvo, ("nearest", W)), med(pillow, ("nearest", W))
    lines.append(f"| 320x240, 20,000 colours | nearest of 256 colours (Pillow: "
                 f"`quantize(palette=...)`) | {d * 1e3:.2f} | {p * 1e3:.2f} | "
                 f"{ratio(('nearest', W)):.2f} | under 10 ms | {'met' if d < 0.010 else '**missed**'} |")
    size = lambda runs, key: int(med(runs, key))
    lines += ["", f"Encode is Pillow's `save` at its default zlib level (6), duvo's at "
              f"level {DUVO_LEVEL}; files: 320x240 duvo {size(duvo, ('file', W))} bytes, "
              f"Pillow {size(pillow, ('file', W))}; 4096x4096 duvo "
              f"{size(duvo, ('file', BIG))}, Pillow {size(pillow, ('file', BIG))}. "
              f"Decode reads each side's own file at level {DUVO_LEVEL} (Pillow's "
              f"{size(pillow, ('decoded file', W))} and "
              f"{size(pillow, ('decoded file', BIG))} bytes); duvo checks every chunk's "
              f"CRC and skips zlib's checksum of the same bytes."]
    return "\n".join(lines)


def write_png(path, w, h, depth, ctype, interlace, row):
    """A PNG of h copies of row (raw samples), compressed as it is written."""
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data)))
    z = zlib.compressobj(6)
    rows_per_pass = [h] if not interlace else [
        (h + 7) // 8, (h + 7) // 8, (h + 3) // 8, (h + 3) // 4, (h + 1) // 4,
        (h + 1) // 2, h // 2]
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(
            ">IIBBBBB", w, h, depth, ctype, 0, 0, interlace)))
        bpp = len(row) // w
        widths = [w] if not interlace else [
            (w + 7) // 8, (w + 3) // 8, (w + 3) // 4, (w + 1) // 4, (w + 1) // 2,
            w // 2, w]
        for n, pw in zip(rows_per_pass, widths):
            line = b"\0" + row[:pw * bpp]
            for _ in range(n):
                data = z.compress(line)
                if data:
                    f.write(chunk(b"IDAT", data))
        f.write(chunk(b"IDAT", z.flush()) + chunk(b"IEND", b""))


def memory_table(probe, sheet):
    """Peak memory of one load of each picture, beside a load of a missing file: what
    a picture adds to the program's own is what its rows cost."""
    work = tempfile.mkdtemp(prefix="duvo-png-memory-")
    canvas = os.path.join(work, "canvas.raw")
    with open(canvas, "wb") as f:
        f.write(bytes(W * H))
    cases = [("nothing (a missing file)", None),
             ("320x240, 8-bit palette", (W, H, 8, 3, 0)),
             ("4096x4096, 8-bit RGB", (BIG, BIG, 8, 2, 0)),
             ("16384x16384, 16-bit RGBA, interlaced", (16384, 16384, 16, 6, 1)),
             ("65535x256, 16-bit RGBA", (65535, 256, 16, 6, 0))]
    lines = ["| picture loaded | file bytes | result | peak memory of the process, MiB |",
             "|---|---|---|---|"]
    try:
        for label, shape in cases:
            path = os.path.join(work, "missing.png")
            size = 0
            if shape:
                w, h, depth, ctype, interlace = shape
                channels = {2: 3, 3: 1, 6: 4}[ctype]
                row = bytes((x * 7) % 256 for x in range(w * channels * depth // 8))
                path = os.path.join(work, "picture.png")
                if ctype == 3:
                    im = Image.frombytes("P", (w, h), make_test_picture(w, h))
                    im.putpalette([(i % 64) * 255 // 63 for i in range(768)])
                    im.save(path)
                else:
                    write_png(path, w, h, depth, ctype, interlace, row)
                size = os.path.getsize(path)
            # The probe's own high-water mark: a child's ru_maxrss would count this
            # process's memory, which it shares until it runs the probe.
            err = subprocess.run([probe, "load", sheet, canvas, path,
                                  os.path.join(work, "out.raw")], check=True,
                                 env=dict(os.environ, DUVO_PROBE_PEAK="1"),
                                 stderr=subprocess.PIPE, text=True).stderr
            peak_kib = int(err.split("VmHWM:")[1].split()[0])
            with open(os.path.join(work, "out.raw"), "rb") as f:
                result = f.read(1)[0]
            lines.append(f"| {label} | {size} | {result} | {peak_kib / 1024:.1f} |")
    finally:
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
        os.rmdir(work)
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bench", required=True)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--readme")
    ap.add_argument("--probe")
    ap.add_argument("--sheet", default="data/duvo01.chk")
    args = ap.parse_args()
    steady_heap()
    palette = [(i % 64) * 255 // 63 for i in range(768)]  # png_bench.cpp's
    pictures = {}
    for size in (W, BIG):
        w, h = (W, H) if size == W else (BIG, BIG)
        im = Image.frombytes("P", (w, h), make_test_picture(w, h))
        im.putpalette(palette)
        pictures[size] = im
    palette_image = Image.new("P", (1, 1))
    palette_image.putpalette([(i * 37 % 64) * 255 // 63 for i in range(768)])
    photo = photograph()
    duvo, pillow = [], []
    for k in range(args.rounds):
        print(f"round {k + 1} of {args.rounds}", file=sys.stderr)
        duvo.append(duvo_round(args.bench))
        pillow.append(pillow_round(pictures, photo, palette_image))
    text = table(duvo, pillow, args.rounds, "python3 bench/pillow_png.py")
    if args.probe:
        print("memory of one load", file=sys.stderr)
        text += ("\n\nPeak memory of one load (result 0: drawn), each in a process "
                 "of its own:\n\n" + memory_table(args.probe, args.sheet))
    print(text)
    if args.readme:
        write_section(args.readme, BEGIN, END, text)


if __name__ == "__main__":
    main()
