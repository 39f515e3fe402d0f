#!/usr/bin/env python3
"""duvo's GIF codec beside Pillow's, on the canvas, in interleaved rounds: each round
runs duvo's GIF benchmarks (bench/gif_bench.cpp, in duvo_bench) and then times
Pillow on the same picture, so both meet the machine in the same state. Prints a
Markdown table of the medians and ranges; with --readme, also writes it into that
file between its GIF marker lines.

    python3 bench/pillow_gif.py --bench build-bench/bench/duvo_bench [--rounds 7]
        [--probe build-bench/tests/formats/png/png_probe --sheet data/duvo01.chk]

With --probe, also the peak memory of one load of a GIF 65535 pixels wide, beside a
load of a missing file, each in a process of its own (the picture tests' probe,
which loads as the load command does).
"""
import argparse
import io
import json
import os
import statistics
import subprocess
import sys
import tempfile

import PIL
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pillow_png import make_test_picture, timed  # noqa: E402
from readme_section import write_section  # noqa: E402

BEGIN = "<!-- gif results begin: written by bench/pillow_gif.py -->"
END = "<!-- gif results end -->"
W, H = 320, 240


def pillow_round(im):
    # Not interlaced, as duvo writes; the palette as it is.
    save = lambda buf: im.save(buf, "GIF", interlace=False, optimize=False)
    buf = io.BytesIO()
    save(buf)
    data = buf.getvalue()
    return {"encode": timed(lambda: save(io.BytesIO())),
            "decode": timed(lambda: Image.open(io.BytesIO(data)).load()),
            "file": len(data)}


def duvo_round(bench):
    res = subprocess.run([bench, "--benchmark_filter=BM_gif", "--benchmark_format=json"],
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    out = {}
    for b in json.loads(res)["benchmarks"]:
        op = b["name"].split("_")[2]
        out[op] = b["real_time"] * scale[b["time_unit"]]
        if "file_bytes" in b:
            out["file"] = int(b["file_bytes"])
    return out


def table(duvo, pillow, rounds, command):
    ms = lambda runs, key: [r[key] * 1e3 for r in runs]
    span = lambda v: f"{statistics.median(v):.2f} ({min(v):.2f}–{max(v):.2f})"
    ratios = lambda key: [p[key] / d[key] for d, p in zip(duvo, pillow)]
    lines = [f"Measured by `{command}`: {rounds} interleaved rounds; times are medians "
             f"(range), speeds the median (range) of the rounds' ratios; Pillow "
             f"{PIL.__version__}, Python {sys.version.split()[0]}.", "",
             "| picture | operation | duvo ms | Pillow ms | duvo / Pillow speed |",
             "|---|---|---|---|---|"]
    for op in ("encode", "decode"):
        lines.append(f"| 320x240 | {op} | {span(ms(duvo, op))} | {span(ms(pillow, op))} | "
                     f"{span(ratios(op))} |")
    size = lambda runs: int(statistics.median(r["file"] for r in runs))
    lines += ["", f"Both write one frame, not interlaced, with all 256 colours; files: "
              f"duvo {size(duvo)} bytes, Pillow {size(pillow)}. Each side decodes its "
              f"own file; duvo's decode maps the frame to the palette in force (its "
              f"own here, so index for index) and draws it, as a load does."]
    return "\n".join(lines)


def memory_lines(probe, sheet):
    work = tempfile.mkdtemp(prefix="duvo-gif-memory-")
    canvas = os.path.join(work, "canvas.raw")
    with open(canvas, "wb") as f:
        f.write(bytes(W * H))
    wide = os.path.join(work, "wide.gif")
    im = Image.new("P", (65535, 1500))
    im.putpalette([(i % 64) * 255 // 63 for i in range(768)])
    im.paste(7, (0, 0, 30000, 700))
    im.save(wide)
    lines = ["| picture loaded | file bytes | result | peak memory of the process, MiB |",
             "|---|---|---|---|"]
    try:
        for label, path in (("nothing (a missing file)", os.path.join(work, "none.gif")),
                            ("65535x1500, interlaced", wide)):
            out = os.path.join(work, "out.raw")
            err = subprocess.run([probe, "load", sheet, canvas, path, out], check=True,
                                 env=dict(os.environ, DUVO_PROBE_PEAK="1"),
                                 stderr=subprocess.PIPE, text=True).stderr
            peak_kib = int(err.split("VmHWM:")[1].split()[0])
            with open(out, "rb") as f:
                result = f.read(1)[0]
            size = os.path.getsize(path) if os.path.exists(path) else 0
            lines.append(f"| {label} | {size} | {result} | {peak_kib / 1024:.1f} |")
    finally:
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
        os.rmdir(work)
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bench", required=True)
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--readme")
    ap.add_argument("--probe")
    ap.add_argument("--sheet", default="data/duvo01.chk")
    args = ap.parse_args()
    im = Image.frombytes("P", (W, H), make_test_picture(W, H))
    im.putpalette([(i % 64) * 255 // 63 for i in range(768)])  # gif_bench.cpp's
    duvo, pillow = [], []
    for k in range(args.rounds):
        print(f"round {k + 1} of {args.rounds}", file=sys.stderr)
        duvo.append(duvo_round(args.bench))
        pillow.append(pillow_round(im))
    text = table(duvo, pillow, args.rounds, "python3 bench/pillow_gif.py")
    if args.probe:
        text += ("\n\nPeak memory of one load (result 0: drawn), each in a process "
                 "of its own:\n\n" + memory_lines(args.probe, args.sheet))
    print(text)
    if args.readme:
        write_section(args.readme, BEGIN, END, text)


if __name__ == "__main__":
    main()
