#!/usr/bin/env python3
"""duvo's peak memory in a real window under Xvfb as its undo history fills.

One run on a fresh display, in a fresh HOME and working directory: the title and
its key, then
  start     the peak resident memory (VmHWM) with the main menu waiting;
  strokes   after 101 strokes of the airbrush of tool menu 4 (each a short drag,
            each a step), so the history holds as many steps as it keeps;
  pages     after 101 loads of two noise pictures in turn from the file menu (each
            load changes the whole page, which no code can shrink).
Prints one JSON object; --out writes it too.
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_bench import (XDisplay, button_centre, canvas_to_screen,  # noqa: E402
                           duvo_at_main_menu, peak_rss_kib, start_xvfb, stop,
                           wait_quiet, xdotool)

MAIN_HIT, TOOL_4_HIT, FILE_HIT = 30, 58, 71
TOOLS, SPRAY, FILE, LOAD = 47, 39, 39, 39
# The menus wait this long before they read the mouse, and after a click.
SETTLE = 0.45


def noise_pcx(path, seed):
    from PIL import Image
    rnd = random.Random(seed)
    im = Image.frombytes("P", (320, 240), bytes(rnd.randrange(256) for _ in range(320 * 240)))
    im.putpalette([(i * 7) % 256 for i in range(768)])
    im.save(path, "PCX")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--duvo", required=True)
    ap.add_argument("--sheet", help="the menu sheet, for duvo's button places")
    ap.add_argument("--display", help="an X display already running, instead of a new Xvfb")
    ap.add_argument("--steps", type=int, default=101,
                    help="strokes and loads (one more than the history keeps)")
    ap.add_argument("--shot", help="a screenshot of the screen at the end")
    ap.add_argument("--out")
    args = ap.parse_args()
    duvo = os.path.abspath(args.duvo)
    sheet = os.path.abspath(args.sheet or os.path.join(os.path.dirname(duvo), "data",
                                                       "duvo01.chk"))
    xvfb, display = (None, args.display) if args.display else start_xvfb()
    home = tempfile.mkdtemp(prefix="duvo-bench-home-")
    work = tempfile.mkdtemp(prefix="duvo-bench-cwd-")
    noise_pcx(os.path.join(work, "a.pcx"), 1)
    noise_pcx(os.path.join(work, "b.pcx"), 2)
    env = {k: v for k, v in os.environ.items() if not k.startswith("SDL_")}
    env.update({"DISPLAY": display, "HOME": home, "SDL_AUDIODRIVER": "dummy"})
    result = {"steps": args.steps}
    p, xd = None, None
    try:
        xd = XDisplay(display)
        p, win = duvo_at_main_menu(duvo, xd, display, env, work)
        result["start_mib"] = peak_rss_kib(p.pid) / 1024

        def at(first_row, code):
            point = button_centre(sheet, first_row, code)
            if point is None:
                raise RuntimeError(f"no button {code} in the menu sheet")
            return canvas_to_screen(win, point)

        def click(point, button=1):
            xdotool(display, "mousemove", *point, "sleep", 0.05, "mousedown", button,
                    "sleep", 0.1, "mouseup", button, "sleep", SETTLE)

        # Strokes: the airbrush picked anew for each, a short drag, the right button
        # back to tool menu 4.
        click(at(MAIN_HIT, TOOLS))
        spray = at(TOOL_4_HIT, SPRAY)
        for i in range(args.steps):
            click(spray)
            x0 = 30 + (i * 7) % 200
            y0 = 20 + (i * 13) % 150
            drag = ["mousemove", *canvas_to_screen(win, (x0, y0)), "mousedown", 1]
            for k in range(0, 60, 4):
                drag += ["sleep", 0.016, "mousemove",
                         *canvas_to_screen(win, (x0 + k, y0 + k // 3))]
            xdotool(display, *drag, "mouseup", 1, "sleep", 0.05)
            click(canvas_to_screen(win, (160, 100)), 3)
        wait_quiet(p.pid, limit=5)
        result["strokes_mib"] = peak_rss_kib(p.pid) / 1024

        # Whole pages: tool menu 4's right button to the main menu, then the file
        # menu's load, the two pictures in turn (the prompt overtypes the name, and
        # both names are as long).
        click(canvas_to_screen(win, (160, 100)), 3)
        click(at(MAIN_HIT, FILE))
        load = at(FILE_HIT, LOAD)
        for i in range(args.steps):
            click(load)
            # xdotool's type takes every word after it as text.
            xdotool(display, "type", "--delay", 20, f"{'ab'[i % 2]}.pcx")
            xdotool(display, "key", "Return", "sleep", SETTLE)
        wait_quiet(p.pid, limit=5)
        result["pages_mib"] = peak_rss_kib(p.pid) / 1024
        if args.shot:
            subprocess.run(["import", "-display", display, "-window", "root", args.shot],
                           check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if p.poll() is not None:
            result["error"] = f"exited early with status {p.returncode}"
    except Exception as e:
        result["error"] = str(e)
    finally:
        if xd is not None:
            xd.close()
        if p is not None:
            stop(p)
        if xvfb is not None:
            stop(xvfb)
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)
    text = json.dumps(result)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text + "\n")
    print(text)
    return 1 if "error" in result else 0


if __name__ == "__main__":
    sys.exit(main())
