#!/usr/bin/env python3
"""duvo's GIF, PNG and PCX codecs on each class of canvas beside Pillow's, and PCX
beside the plain loop, in interleaved rounds: each round runs every class benchmark
of bench/class_bench.cpp once (one duvo_bench process) and then times Pillow on the
same canvases, so both meet the machine in the same state. The classes: flat,
stripes, a real painting (bench/fixtures' four stages, a different one each call),
noise and the mixed test picture. Prints a Markdown table of the medians of the
rounds' ratios and the files' sizes; with --readme, also writes it into that file
between its marker lines. Run by bench/run.sh.

    python3 bench/codec_classes.py --bench build-bench/bench/duvo_bench [--rounds 5]
"""
import argparse
import io
import json
import os
import statistics
import subprocess
import sys
import time
import zlib

import PIL
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from pillow_pcx import make_test_picture  # noqa: E402
from readme_section import write_section  # noqa: E402
from steady_heap import steady_heap  # noqa: E402

BEGIN = "<!-- codec classes begin: written by bench/codec_classes.py -->"
END = "<!-- codec classes end -->"
W, H = 320, 240
CLASSES = ["flat", "stripes", "painting", "noise", "mixed"]
STAGES = [6, 13, 26, 51]
# (format, operation, duvo's benchmark, the plain loop's benchmark)
OPS = [("GIF", "encode", "BM_class_gif_encode", None),
       ("GIF", "decode", "BM_class_gif_decode", None),
       ("PNG", "encode", "BM_class_png_encode", None),
       ("PNG", "decode", "BM_class_png_decode", None),
       ("PCX", "encode", "BM_class_pcx_encode", "BM_class_plain_pcx_encode"),
       ("PCX", "decode", "BM_class_pcx_decode", "BM_class_plain_pcx_decode")]
PALETTE = [(i % 64) * 255 // 63 for i in range(768)]  # class_bench.cpp's


def canvases():
    """Each class's canvases, as class_bench.cpp draws or reads them."""
    state = 1

    def nxt():
        nonlocal state
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        return (state >> 16) & 0x7FFF

    stripes = bytes(((x // 8) * 5 + 16) % 256 for x in range(W)) * H
    noise = bytes(nxt() % 256 for _ in range(W * H))
    paintings = []
    for s in STAGES:
        with Image.open(os.path.join(HERE, "fixtures", f"painting-{s}.pcx")) as im:
            paintings.append(im.tobytes())
    return {"flat": [bytes([28]) * (W * H)], "stripes": [stripes],
            "painting": paintings, "noise": [noise],
            "mixed": [make_test_picture(W, H)]}


def crc_of(pictures):
    c = 0
    for p in pictures:
        c ^= zlib.crc32(p)
    return c


def timed(fns, min_seconds):
    """Seconds a call, the calls going round fns, for at least min_seconds."""
    for fn in fns:
        fn()
    calls, start = 0, time.perf_counter()
    while True:
        fns[calls % len(fns)]()
        calls += 1
        elapsed = time.perf_counter() - start
        if calls >= 3 * len(fns) and elapsed >= min_seconds:
            return elapsed / calls


SAVE = {"GIF": lambda im, b: im.save(b, "GIF", interlace=False),
        "PNG": lambda im, b: im.save(b, "PNG"),
        "PCX": lambda im, b: im.save(b, "PCX")}


def pillow_round(images, files, min_seconds):
    out = {}
    for c in CLASSES:
        for fmt, op, _, _ in OPS:
            if op == "encode":
                fns = [lambda im=im: SAVE[fmt](im, io.BytesIO()) for im in images[c]]
            else:
                fns = [lambda f=f: Image.open(io.BytesIO(f)).load() for f in files[c, fmt]]
            out[fmt, op, c] = timed(fns, min_seconds)
    return out


def duvo_round(bench, min_seconds):
    res = subprocess.run([bench, "--benchmark_filter=BM_class",
                          f"--benchmark_min_time={min_seconds}",
                          "--benchmark_format=json"], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    out = {}
    for b in json.loads(res)["benchmarks"]:
        name, arg = b["name"].split("/")
        out[name, CLASSES[int(arg)]] = (b["real_time"] * scale[b["time_unit"]],
                                        b.get("file_bytes", 0), int(b.get("crc", 0)))
    return out


def table(duvo, pillow, sizes, rounds, command):
    lines = [f"Measured by `{command}`: {rounds} interleaved rounds (each: every case "
             f"on duvo's side in one duvo_bench run, then every case on Pillow's); "
             f"times are medians, ratios the median of the rounds' ratios; Pillow "
             f"{PIL.__version__}, Python {sys.version.split()[0]}.", "",
             "| picture | codec | duvo µs | Pillow µs | plain loop µs | duvo / Pillow "
             "speed | duvo / plain loop speed | duvo bytes | Pillow bytes | duvo |",
             "|---|---|---|---|---|---|---|---|---|---|"]
    behind = []
    for c in CLASSES:
        for fmt, op, name, plain in OPS:
            d = [r[name, c][0] for r in duvo]
            p = [r[fmt, op, c] for r in pillow]
            ratio = statistics.median(b / a for a, b in zip(d, p))
            cells = [f"{statistics.median(d) * 1e6:.0f}", f"{statistics.median(p) * 1e6:.0f}"]
            verdict = []
            if ratio < 1:
                verdict.append("behind Pillow")
            plain_cell, plain_ratio = "", ""
            if plain:
                q = [r[plain, c][0] for r in duvo]
                pr = statistics.median(b / a for a, b in zip(d, q))
                plain_cell, plain_ratio = f"{statistics.median(q) * 1e6:.0f}", f"{pr:.2f}"
                if pr < 1:
                    verdict.append("behind the plain loop")
            size_d, size_p = "", ""
            if op == "encode":
                size_d, size_p = f"{sizes[fmt, c][0]:.0f}", f"{sizes[fmt, c][1]:.0f}"
                if sizes[fmt, c][0] > sizes[fmt, c][1]:
                    verdict.append("larger than Pillow's")
            if verdict:
                behind.append(f"{fmt} {op} of {c}: " + ", ".join(verdict))
            lines.append(f"| {c} | {fmt} {op} | {cells[0]} | {cells[1]} | {plain_cell} | "
                         f"{ratio:.2f} | {plain_ratio} | {size_d} | {size_p} | "
                         f"{'**' + '; '.join(verdict) + '**' if verdict else 'ahead'} |")
    lines += ["", "Where duvo is behind: " + ("; ".join(behind) if behind else "nowhere") +
              ".", "",
              "Both sides code the same canvases (CRC-32s of the pixels checked). The "
              "painting's figures go round its four stages, a different file each call, "
              "and its sizes are the stages' mean. duvo's decodes are what a load does "
              "(GIF and PNG drawn onto the page in the palette in force; PCX decoded onto "
              "a page); each side decodes its own files. Pillow writes GIF here not "
              "interlaced, as duvo does (its default interlaces); PNG and PCX at its "
              "defaults. The plain loop is the PCX codec anyone writes first: a run found "
              "byte by byte, a token read byte by byte, every bound tested "
              "(`bench/class_bench.cpp`)."]
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bench", required=True)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--min-time", type=float, default=0.2)
    ap.add_argument("--readme")
    args = ap.parse_args()
    steady_heap()
    pictures = canvases()
    images, files, sizes = {}, {}, {}
    for c, ps in pictures.items():
        images[c] = []
        for p in ps:
            im = Image.frombytes("P", (W, H), p)
            im.putpalette(PALETTE)
            images[c].append(im)
        for fmt in SAVE:
            encoded = []
            for im in images[c]:
                b = io.BytesIO()
                SAVE[fmt](im, b)
                encoded.append(b.getvalue())
            files[c, fmt] = encoded
            sizes[fmt, c] = [0, statistics.mean(len(e) for e in encoded)]
    duvo, pillow = [], []
    for k in range(args.rounds):
        print(f"round {k + 1} of {args.rounds}", file=sys.stderr, flush=True)
        duvo.append(duvo_round(args.bench, args.min_time))
        pillow.append(pillow_round(images, files, args.min_time))
    for c in CLASSES:
        _, _, crc = duvo[0]["BM_class_gif_encode", c]
        if crc != crc_of(pictures[c]):
            sys.exit(f"the {c} canvases differ between duvo's side and Pillow's")
        for fmt, op, name, _ in OPS:
            if op == "encode":
                sizes[fmt, c][0] = duvo[0][name, c][1]
    text = table(duvo, pillow, sizes, args.rounds, "python3 bench/codec_classes.py")
    print(text)
    if args.readme:
        write_section(args.readme, BEGIN, END, text)


if __name__ == "__main__":
    main()
