#!/usr/bin/env python3
"""duvo's time-lapse GIF beside gifsicle -O3 and ImageMagick's layer optimisation on
the same frames, in interleaved rounds. The session is duvo_session_bench's ten
minutes of scripted painting, recorded once; each round makes its time-lapse with
`duvo --timelapse` (the whole job: the run replayed twice and every frame coded),
then gives that GIF to `gifsicle -O3` and to `convert -layers optimize`, which
composite its frames and code them again their own way. Prints a Markdown table of
the sizes and the medians (ranges) of the times; with --readme, also writes it into
that file between its marker lines. Run by bench/run.sh.

    python3 bench/timelapse_peers.py --duvo build-bench/duvo \
        --session-bench build-bench/bench/duvo_session_bench [--rounds 5]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from PIL import Image
from readme_section import write_section  # noqa: E402

BEGIN = "<!-- timelapse peers begin: written by bench/timelapse_peers.py -->"
END = "<!-- timelapse peers end -->"


def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def frames_of(path):
    with Image.open(path) as im:
        out = []
        for k in range(im.n_frames):
            im.seek(k)
            out.append(im.convert("RGB").tobytes())
        return out


def version(cmd):
    out = subprocess.run(cmd, capture_output=True, text=True).stdout
    return out.splitlines()[0] if out else "?"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--duvo", required=True)
    ap.add_argument("--session-bench", required=True)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--readme")
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="duvo-timelapse-peers-")
    try:
        made = os.path.join(work, "made.gif")
        subprocess.run([args.session_bench, "1", made], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        session = made + ".duvo"
        out = {k: os.path.join(work, k + ".gif") for k in ("duvo", "gifsicle", "magick")}
        commands = {
            "duvo": [args.duvo, "--timelapse", session, out["duvo"]],
            "gifsicle": ["gifsicle", "-O3", made, "-o", out["gifsicle"]],
            "magick": ["convert", made, "-layers", "optimize", out["magick"]]}
        times = {k: [] for k in commands}
        for r in range(args.rounds):
            print(f"round {r + 1} of {args.rounds}", file=sys.stderr, flush=True)
            for k, cmd in commands.items():
                times[k].append(timed(cmd))
        sizes = {k: os.path.getsize(p) for k, p in out.items()}
        # All three must show the same frames, or the sizes say nothing.
        want = frames_of(out["duvo"])
        same = all(frames_of(out[k]) == want for k in ("gifsicle", "magick"))
    finally:
        shutil.rmtree(work)
    span = lambda v: (f"{statistics.median(v) * 1e3:.0f} "
                      f"({min(v) * 1e3:.0f}–{max(v) * 1e3:.0f})")
    names = {"duvo": "duvo --timelapse (replays the run twice, codes every frame)",
             "gifsicle": f"gifsicle -O3 on duvo's GIF ({version(['gifsicle', '--version'])})",
             "magick": "ImageMagick `convert -layers optimize` on duvo's GIF"}
    best = min(sizes, key=sizes.get)
    lines = [f"Measured by `python3 bench/timelapse_peers.py`: {args.rounds} interleaved "
             f"rounds on the ten-minute scripted session ({len(want)} frames, 20 s at "
             f"scale 1); times are wall-clock medians (range), each a process of its "
             f"own. Every frame, composited, is the same in all three files: "
             f"{'yes' if same else '**NO**'}.", "",
             "| what | bytes | bytes / duvo's | ms |", "|---|---|---|---|"]
    for k in ("duvo", "gifsicle", "magick"):
        lines.append(f"| {names[k]} | {sizes[k]} | {sizes[k] / sizes['duvo']:.3f} | "
                     f"{span(times[k])} |")
    fastest = min(times, key=lambda k: statistics.median(times[k]))
    verdicts = []
    verdicts.append("duvo's is the smallest" if best == "duvo" else
                    f"**duvo's is {100 * (sizes['duvo'] / sizes[best] - 1):.1f} % larger "
                    f"than {k_name(best)}'s**")
    verdicts.append("duvo is the fastest, replays and all" if fastest == "duvo" else
                    f"**{k_name(fastest)} is faster than duvo**")
    lines += ["", "; ".join(verdicts) + "."]
    text = "\n".join(lines)
    print(text)
    if args.readme:
        write_section(args.readme, BEGIN, END, text)


def k_name(k):
    return {"duvo": "duvo", "gifsicle": "gifsicle -O3", "magick": "ImageMagick"}[k]


if __name__ == "__main__":
    main()
