#!/usr/bin/env python3
"""Every kind of canvas duvo saves, as PCX, PNG and GIF, read back by Pillow and by
ImageMagick as exactly that canvas: its indices in the palette in force (Pillow; a
GIF of only the colours used, through duvo's index block), its colours (both), and
by duvo's own load as the same indices. The canvases: flat, stripes, noise of every
index, the painting's four stages (bench/fixtures, made by the program's own
brushes), one of every index in turn, two colours at high indices and a sparse set.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "png"))
import png_pictures_tests as shared  # noqa: E402
from png_pictures_tests import W, H  # noqa: E402

ROOT = os.path.join(HERE, "..", "..", "..")


def canvases():
    noise = random.Random(11)
    out = {"flat": bytes([28]) * (W * H),
           "stripes": bytes(((x // 8) * 5 + 16) % 256 for x in range(W)) * H,
           "noise": bytes(noise.randrange(256) for _ in range(W * H)),
           "every index": bytes(i % 256 for i in range(W * H)),
           "two colours at high indices": bytes(200 if (x // 10 + y // 10) % 2 else 250
                                                for y in range(H) for x in range(W)),
           "a sparse set": bytes((3, 17, 64, 130, 201, 255)[(x * x + y) // 97 % 6]
                                 for y in range(H) for x in range(W))}
    for stage in (6, 13, 26, 51):
        path = os.path.join(ROOT, "bench", "fixtures", "painting-%d.pcx" % stage)
        with Image.open(path) as im:
            out["painting after %d stretches" % stage] = im.tobytes()
    return out


def index_block(path):
    """The canvas index of each file index from duvo's index block, or None: the
    extensions after the global table, walked as a decoder does."""
    with open(path, "rb") as f:
        data = f.read()
    at = 13 + (3 << ((data[10] & 7) + 1) if data[10] & 0x80 else 0)
    while data[at] == 0x21:
        label, at = data[at + 1], at + 2
        blocks = []
        while data[at]:
            blocks.append(data[at + 1:at + 1 + data[at]])
            at += data[at] + 1
        at += 1
        if label == 0xFF and blocks and blocks[0] == b"DUVOINDX1.0":
            payload = b"".join(blocks[1:])
            return payload[5:5 + payload[4] + 1]
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--probe", required=True)
    ap.add_argument("--sheet", required=True)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="duvo-saved-")
    failures = []
    try:
        probe = shared.Probe(args.probe, args.sheet, work)
        _, _, palette = probe.load(os.path.join(work, "none.pcx"), bytes(W * H))[:3]
        convert = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
        for name, canvas in canvases().items():
            colours = b"".join(bytes(palette[i]) for i in canvas)
            for ext in ("pcx", "png", "gif"):
                what = "%s as %s" % (name, ext.upper())
                path = os.path.join(work, "saved." + ext)
                if probe.save(path, canvas) != 0:
                    failures.append(what + ": not saved")
                    continue
                try:
                    with Image.open(path) as im:
                        indices = im.tobytes()
                        block = index_block(path) if ext == "gif" else None
                        if block is not None:
                            indices = indices.translate(block.ljust(256, b"\0"))
                        if im.mode != "P" or indices != canvas:
                            failures.append(what + ": Pillow reads other indices")
                        if im.convert("RGB").tobytes() != colours:
                            failures.append(what + ": Pillow shows other colours")
                except OSError as e:
                    failures.append("%s: Pillow cannot read it (%s)" % (what, e))
                rgb = subprocess.run([convert, path, "-depth", "8", "rgb:-"], check=True,
                                     stdout=subprocess.PIPE).stdout
                if rgb != colours:
                    failures.append(what + ": ImageMagick shows other colours")
                result, pixels = probe.load(path, bytes(W * H))[:2]
                if result != 0 or pixels != canvas:
                    failures.append(what + ": duvo loads another canvas")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print(f)
    print("%d failure(s)" % len(failures) if failures else "every saved canvas reads back")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
