#!/usr/bin/env python3
"""What recording costs in the real window under Xvfb, and how much it writes.

Each round starts duvo twice, once recording and once with --no-record, in turn
(the order alternating from round to round), and in each measures the CPU time the
process takes during a ten-second drag of the freehand line and during a
ten-second hold of the big radial spray, from /proc (the scheduler's own count of
the time each thread ran). The recording runs' sessions
give the bytes recorded a minute of each; a third run, recorded, mixes a stroke,
wandering over the menus and sitting idle, as a typical stretch of a run.
Writes JSON on stdout; --readme writes the table into bench/README.md.
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
import duvo_e2e  # noqa: E402
import xsession  # noqa: E402

SECONDS = 10


def cpu_seconds(pid):
    """The time the process's threads have run, to the nanosecond (schedstat)."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
            total += int(f.read().split()[0])
    return total / 1e9


def start(args, server, sheet, record, cwd):
    argv = [args.duvo] + ([] if record else ["--no-record"])
    app = xsession.App(server, argv, cwd)
    app.wait_window("duvo")
    time.sleep(1.5)
    app.key("space")
    time.sleep(0.8)
    return app


def press(app, sheet, menu, code):
    x, y = sheet.buttons(menu)[code]
    app.click(x, y)
    time.sleep(0.7)


def drag(app):
    points = []
    steps = int(SECONDS / 0.03)
    for i in range(steps):
        t = i % 100
        x = 40 + (t if (i // 100) % 2 == 0 else 100 - t) * 2
        points.append((x, 60 + (i * 3) % 120))
    app.drag(points, 0.03)


def hold(app):
    wx, wy = app._to_window(160, 100)
    app._xdo("mousemove", "--window", app.window, wx, wy, "sleep", 0.1, "mousedown", 1,
             "sleep", SECONDS, "mouseup", 1)


def session_bytes(server):
    folder = os.path.join(server.state_home, "duvo", "sessions")
    if not os.path.isdir(folder):
        return 0
    return sum(os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder))


def one_run(args, sheet, kind, record):
    cwd = tempfile.mkdtemp(prefix="duvo-record-bench-")
    with xsession.XServer(1024, 768) as server:
        app = start(args, server, sheet, record, cwd)
        try:
            began = time.monotonic()
            press(app, sheet, 2, 47)  # the tool menu 4
            if kind == "drag":
                press(app, sheet, 4, 113)  # on to menu 6
                press(app, sheet, 6, 39)  # the freehand line
                before = cpu_seconds(app.proc.pid)
                t0 = time.monotonic()
                drag(app)
            elif kind == "hold":
                press(app, sheet, 4, 79)  # the big radial spray
                before = cpu_seconds(app.proc.pid)
                t0 = time.monotonic()
                hold(app)
            else:  # typical: a stroke, the menus, a rest
                press(app, sheet, 4, 113)
                press(app, sheet, 6, 39)
                before = cpu_seconds(app.proc.pid)
                t0 = time.monotonic()
                app.drag([(60 + (i * 7) % 200, 50 + (i * 5) % 100) for i in range(110)], 0.03)
                app.click(200, 100, 3)
                time.sleep(0.5)
                for i in range(60):
                    app.move(10 + (i * 37) % 300, 203 + i % 8)
                    time.sleep(0.05)
                time.sleep(SECONDS / 3)
            spent = cpu_seconds(app.proc.pid) - before
            wall = time.monotonic() - t0
            app.proc.send_signal(signal.SIGTERM)
            app.wait_exit()
            length = time.monotonic() - began
        finally:
            app.__exit__(None, None, None)
        size = session_bytes(server)
    shutil.rmtree(cwd, ignore_errors=True)
    return {"cpu_ms_per_s": 1000 * spent / wall, "bytes": size, "seconds": length}


def stats(values):
    return {"median": statistics.median(values), "min": min(values), "max": max(values)}


def readme_table(result):
    r = result
    lines = [
        f"Real windows under Xvfb, {r['rounds']} rounds, recording and `--no-record` in "
        "turn (median, range); CPU is the time the process's threads ran during the "
        f"{SECONDS}-second gesture, a second of it.",
        "",
        "| Gesture | CPU ms/s recording | CPU ms/s `--no-record` | Bytes recorded a minute | "
        "Bytes an hour |",
        "|---|---|---|---|---|",
    ]
    for kind, name in (("drag", "drag of the freehand line"), ("hold", "hold of the big spray"),
                       ("typical", "typical: stroke, menus, rest")):
        rec, off = r[kind]["record"], r[kind].get("no_record")
        per_min = r[kind]["bytes_per_minute"]
        off_text = (f"{off['median']:.1f} ({off['min']:.1f}–{off['max']:.1f})"
                    if off else "–")
        lines.append(
            f"| {name} | {rec['median']:.1f} ({rec['min']:.1f}–{rec['max']:.1f}) | {off_text} | "
            f"{per_min['median']:.0f} ({per_min['min']:.0f}–{per_min['max']:.0f}) | "
            f"{per_min['median'] * 60 / 1048576:.2f} MiB |")
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--duvo", required=True)
    parser.add_argument("--source", default=os.path.join(HERE, ".."))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--readme")
    args = parser.parse_args()
    sheet = duvo_e2e.Sheet(os.path.join(args.source, "data"))
    runs = {k: {"record": [], "no_record": [], "bytes_per_minute": []}
            for k in ("drag", "hold", "typical")}
    for n in range(args.rounds):
        for kind in ("drag", "hold"):
            order = (True, False) if n % 2 == 0 else (False, True)
            for record in order:
                r = one_run(args, sheet, kind, record)
                runs[kind]["record" if record else "no_record"].append(r["cpu_ms_per_s"])
                if record:
                    runs[kind]["bytes_per_minute"].append(60 * r["bytes"] / r["seconds"])
        r = one_run(args, sheet, "typical", True)
        runs["typical"]["record"].append(r["cpu_ms_per_s"])
        runs["typical"]["bytes_per_minute"].append(60 * r["bytes"] / r["seconds"])
    result = {"rounds": args.rounds}
    for kind, v in runs.items():
        result[kind] = {k: stats(vals) for k, vals in v.items() if vals}
    print(json.dumps(result, indent=1))
    if args.readme:
        begin, end = "<!-- record-bench -->", "<!-- /record-bench -->"
        with open(args.readme) as f:
            text = f.read()
        block = "\n".join([begin] + readme_table(result) + [end])
        if begin in text:
            text = text[:text.index(begin)] + block + text[text.index(end) + len(end):]
        else:
            text += "\n## Recording\n\n" + block + "\n"
        with open(args.readme, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
