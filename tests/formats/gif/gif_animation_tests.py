#!/usr/bin/env python3
"""The time-lapse's animated GIF as other programs play it: the probe writes a seeded
run of frames through duvo's animation writer (sparse sprays over wide rectangles,
blocks, noise, a frame of all 256 colours, one that changes nothing, a stretch in
another palette) with every frame as it must look; Pillow and ImageMagick each
composite every frame, which must equal it pixel for pixel, at scales 1 and 3.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

W, H = 320, 240


def pillow_frames(path):
    with Image.open(path) as im:
        for k in range(im.n_frames):
            im.seek(k)
            yield im.convert("RGB").tobytes()


def magick_frames(path, size):
    out = subprocess.run(["convert", path, "-coalesce", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    return [out[k:k + size] for k in range(0, len(out), size)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--probe", required=True)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="duvo-gif-animation-")
    failures = 0
    try:
        # "ordered": the global table ordered by a last canvas, as the time-lapse does.
        for scale, frames, order in ((1, 60, ""), (3, 12, ""), (1, 60, "ordered")):
            gif, expected = os.path.join(work, "lapse.gif"), os.path.join(work, "want")
            subprocess.run([args.probe, gif, expected, str(scale), str(frames)] +
                           ([order] if order else []), check=True)
            size = W * scale * H * scale * 3
            with open(expected, "rb") as f:
                want = f.read()
            want = [want[k:k + size] for k in range(0, len(want), size)]
            assert len(want) == frames
            for reader, got in (("Pillow", list(pillow_frames(gif))),
                                ("ImageMagick", magick_frames(gif, size))):
                if len(got) != frames:
                    print(f"scale {scale}, {reader}: {len(got)} frames, not {frames}")
                    failures += 1
                    continue
                for k, (g, w) in enumerate(zip(got, want)):
                    if g != w:
                        wrong = sum(1 for i in range(0, size, 3) if g[i:i + 3] != w[i:i + 3])
                        print(f"scale {scale}, {reader}: frame {k} differs in {wrong} "
                              f"pixels")
                        failures += 1
                        break
            print(f"scale {scale} {order}: {frames} frames, {os.path.getsize(gif)} bytes")
    finally:
        shutil.rmtree(work)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
