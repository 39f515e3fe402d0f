#!/usr/bin/env python3
"""What writing the record every two seconds costs beside one block every 30 s.

Runs record_bench.py's gestures (a ten-second drag of the freehand line, a hold of
the big spray) in real windows under Xvfb with two builds of duvo in turn, the
order alternating round by round: --duvo (a block at the first clock reading once
the window shows, then every two seconds) and --before (a block every 30 s). For
each it gives the CPU a second of the gesture and the bytes recorded a minute, and
for the first how long after its start its window showed and its first block was
on the disk.
Writes JSON on stdout; --readme writes the table into bench/README.md.
"""
import argparse
import json
import os
import signal
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import record_bench  # noqa: E402

HEADER_BYTES = 20


def shown(app):
    """Whether the window named duvo is visible yet."""
    try:
        return bool(app._xdo("search", "--onlyvisible", "--name", "^duvo$").split())
    except subprocess.CalledProcessError:
        return False


def first_block_seconds(duvo, source):
    """Seconds from the program's start to its window, and to a session file longer
    than its header."""
    cwd = tempfile.mkdtemp(prefix="duvo-period-bench-")
    with record_bench.xsession.XServer(1024, 768) as server:
        started = time.monotonic()
        app = record_bench.xsession.App(server, [duvo], cwd)
        folder = os.path.join(server.state_home, "duvo", "sessions")
        window = block = None
        try:
            while time.monotonic() - started < 10 and (window is None or block is None):
                names = os.listdir(folder) if os.path.isdir(folder) else []
                if block is None and any(
                        os.path.getsize(os.path.join(folder, n)) > HEADER_BYTES for n in names):
                    block = time.monotonic() - started
                if window is None and shown(app):
                    window = time.monotonic() - started
                time.sleep(0.005)
            app.proc.send_signal(signal.SIGTERM)
            app.wait_exit()
        finally:
            app.__exit__(None, None, None)
    shutil.rmtree(cwd, ignore_errors=True)
    return window, block


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--duvo", required=True, help="the build writing every two seconds")
    parser.add_argument("--before", required=True, help="a build writing every 30 s")
    parser.add_argument("--source", default=os.path.join(HERE, ".."))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--readme")
    args = parser.parse_args()
    sheet = record_bench.duvo_e2e.Sheet(os.path.join(args.source, "data"))
    builds = {"two": args.duvo, "thirty": args.before}
    runs = {(b, k): {"cpu": [], "bytes_per_minute": []}
            for b in builds for k in ("drag", "hold")}
    first = []
    for n in range(args.rounds):
        for kind in ("drag", "hold"):
            order = ("two", "thirty") if n % 2 == 0 else ("thirty", "two")
            for build in order:
                one = argparse.Namespace(duvo=builds[build])
                r = record_bench.one_run(one, sheet, kind, True)
                runs[(build, kind)]["cpu"].append(r["cpu_ms_per_s"])
                runs[(build, kind)]["bytes_per_minute"].append(60 * r["bytes"] / r["seconds"])
        first.append(first_block_seconds(args.duvo, args.source))
    result = {"rounds": args.rounds,
              "window_seconds": record_bench.stats([w for w, _ in first if w is not None]),
              "first_block_seconds": record_bench.stats([b for _, b in first if b is not None]),
              "first_block_missing": sum(1 for _, b in first if b is None)}
    for (build, kind), v in runs.items():
        result[f"{build}_{kind}"] = {k: record_bench.stats(vals) for k, vals in v.items()}
    print(json.dumps(result, indent=1))
    if args.readme:
        write_readme(args.readme, result)


def cell(s, digits):
    return f"{s['median']:.{digits}f} ({s['min']:.{digits}f}–{s['max']:.{digits}f})"


def write_readme(path, r):
    lines = [
        "<!-- record-period-bench -->",
        f"Real windows under Xvfb, {r['rounds']} rounds, the two builds in turn (median, "
        "range); CPU is the time the process's threads ran during the "
        f"{record_bench.SECONDS}-second gesture, a second of it.",
        "",
        "| Gesture | CPU ms/s, a block every 2 s | CPU ms/s, every 30 s | "
        "Bytes a minute, every 2 s | Bytes a minute, every 30 s |",
        "|---|---|---|---|---|",
    ]
    for kind, name in (("drag", "drag of the freehand line"), ("hold", "hold of the big spray")):
        two, thirty = r[f"two_{kind}"], r[f"thirty_{kind}"]
        lines.append(f"| {name} | {cell(two['cpu'], 1)} | {cell(thirty['cpu'], 1)} | "
                     f"{cell(two['bytes_per_minute'], 0)} | {cell(thirty['bytes_per_minute'], 0)} |")
    lines += ["", f"From the program's start, its window was found after "
              f"{cell(r['window_seconds'], 2)} s and the first block was on the disk after "
              f"{cell(r['first_block_seconds'], 2)} s"
              + (f" ({r['first_block_missing']} runs without one in 10 s)."
                 if r["first_block_missing"] else "."),
              "<!-- /record-period-bench -->"]
    with open(path) as fh:
        text = fh.read()
    begin, end = lines[0], lines[-1]
    block = "\n".join(lines)
    if begin in text:
        text = text[:text.index(begin)] + block + text[text.index(end) + len(end):]
    else:
        text += "\n" + block + "\n"
    with open(path, "w") as fh:
        fh.write(text)


if __name__ == "__main__":
    main()
