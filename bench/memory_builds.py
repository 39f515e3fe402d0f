#!/usr/bin/env python3
"""Two or more builds of duvo side by side: peak memory with the main menu waiting.

Each round starts every build in turn in a real window under Xvfb (a fresh display,
HOME and working directory, the software renderer), ends the title, waits for the
program to rest and reads VmHWM, then the resident KiB of each mapping
(/proc/PID/smaps, by file name). Prints the median VmHWM of each build and the
mappings whose resident size differs between them, so a change of the program can
be told from a change of the machine (its kernel or libraries): an older commit
built beside the newer one and measured in the same rounds.

    git worktree add /tmp/old <commit> && cmake -S /tmp/old -B /tmp/old/build ...
    python3 bench/memory_builds.py --rounds 5 /tmp/old/build/duvo build-bench/duvo
"""
import argparse
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_bench import (SOFTWARE_ENV, XDisplay, duvo_at_main_menu,  # noqa: E402
                           peak_rss_kib, start_xvfb, stop)


def resident_by_mapping(pid):
    out, name = {}, None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            parts = line.split()
            if parts[0][0] in "0123456789abcdef" and "-" in parts[0] and len(parts) >= 5:
                name = parts[5] if len(parts) > 5 else "[anon]"
                if name.startswith("/"):
                    name = os.path.basename(name)
            elif parts[0] == "Rss:":
                out[name] = out.get(name, 0) + int(parts[1])
    return out


def one_run(duvo):
    xvfb, display = start_xvfb()
    home = tempfile.mkdtemp(prefix="duvo-bench-home-")
    work = tempfile.mkdtemp(prefix="duvo-bench-cwd-")
    env = {k: v for k, v in os.environ.items() if not k.startswith("SDL_")}
    env.update({"DISPLAY": display, "HOME": home, "SDL_AUDIODRIVER": "dummy", **SOFTWARE_ENV})
    p = None
    try:
        xd = XDisplay(display)
        p, _ = duvo_at_main_menu(duvo, xd, display, env, work)
        return peak_rss_kib(p.pid), resident_by_mapping(p.pid)
    finally:
        if p is not None:
            stop(p)
        stop(xvfb)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("duvo", nargs="+", help="the builds' duvo programs")
    args = ap.parse_args()
    builds = [os.path.abspath(d) for d in args.duvo]
    peaks = {b: [] for b in builds}
    maps = {b: [] for b in builds}
    for _ in range(args.rounds):
        for b in builds:
            peak, resident = one_run(b)
            peaks[b].append(peak)
            maps[b].append(resident)
    for b in builds:
        print(f"{b}: VmHWM median {statistics.median(peaks[b]) / 1024:.2f} MiB "
              f"(KiB: {', '.join(map(str, peaks[b]))})")
    names = sorted(set().union(*(m.keys() for b in builds for m in maps[b])))
    print("mapping, median resident KiB of each build (where they differ by 16 KiB or more)")
    for n in names:
        med = [statistics.median(m.get(n, 0) for m in maps[b]) for b in builds]
        if max(med) - min(med) >= 16:
            print(f"  {n}: " + ", ".join(f"{v:.0f}" for v in med))


if __name__ == "__main__":
    main()
