#!/usr/bin/env python3
"""SIGINT, SIGTERM, SIGHUP and the window's close button end duvo through its quit
sequence, with exit status 0, from every state: the title, each menu, each kind of
tool (one with the left button held down), the colour picker and both prompts.
Nothing is printed, except where the held button painted: there the canvas is kept in
the state directory and one line names the file. Each run has a private Xvfb; the
state is seen on screen before the ending.

    signals_tests.py --duvo PATH --sheet PATH (sigint | sigterm | sighup | close)
"""

import argparse
import concurrent.futures
import os
import signal
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pcx  # noqa: E402
import xsession  # noqa: E402
from xsession import wait_until  # noqa: E402

MAIN, FILE, T1, T3, T4, T6 = 2, 5, 1, 3, 4, 6
HITMAP_TOP = {1: 17, 2: 30, 3: 43, 4: 58, 5: 71, 6: 87}
STRIP_TOP = {1: 156, 2: 169, 3: 182, 4: 197, 5: 210, 6: 226}
NEXT = 113
SIGNALS = {"sigint": signal.SIGINT, "sigterm": signal.SIGTERM, "sighup": signal.SIGHUP}
UNDO, REDO = 52, 53
# The sheet rows of the main strip's undo and redo buttons dimmed.
DIMMED_TOP = 2
# How each tool menu is reached from the main menu.
ROUTE = {T4: [(MAIN, 47)], T6: [(MAIN, 47), (T4, NEXT)],
         T3: [(MAIN, 47), (T4, NEXT), (T6, NEXT)],
         T1: [(MAIN, 47), (T4, NEXT), (T6, NEXT), (T3, NEXT)]}


class Sheet:
    def __init__(self, path):
        data = open(path, "rb").read()
        self.pixels, _ = pcx.decode_rows(data[128:], 320, 240)
        pal = data[-768:]
        self.rgb = [tuple(pal[3 * i + k] for k in range(3)) for i in range(256)]

    def at(self, x, y):
        return self.pixels[y * 320 + x]

    def button(self, menu, code):
        """The screen point at the middle of the button's hit-map area."""
        top = HITMAP_TOP[menu]
        points = [(x, k) for k in range(11) for x in range(320)
                  if self.at(x, top + k) == code]
        if not points:
            raise RuntimeError(f"menu {menu} has no button {code}")
        xs = sorted(p[0] for p in points)
        x = xs[len(xs) // 2]
        return x, 206


def close_to(a, b, tolerance=6):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def share_matching(page, expected):
    """The share of (x, y, rgb) samples the shown page matches."""
    if not expected:
        return 1.0
    good = sum(close_to(page.getpixel((x, y)), rgb) for x, y, rgb in expected)
    return good / len(expected)


# What each state shows, as samples of the page: enough to tell it from the others.
def menu_shown(sheet, menu):
    """A menu as it shows in a run with nothing done yet: the main menu's undo and
    redo buttons dimmed."""
    top = STRIP_TOP[menu]
    samples = []
    for k in range(11):
        for x in range(0, 320, 3):
            c = sheet.at(x, top + k)
            if menu == MAIN and sheet.at(x, HITMAP_TOP[MAIN] + k) in (UNDO, REDO):
                c = sheet.at(x, DIMMED_TOP + k) or c
            if c:
                samples.append((x, 201 + k, sheet.rgb[c]))
    return samples


def tool_running(sheet):
    return [(x, y, sheet.rgb[28]) for y in (201, 206, 211) for x in range(0, 320, 4)]


def picker_shown(sheet):
    return [(x - 4, y - 104, sheet.rgb[sheet.at(x, y)])
            for y in range(105, 141, 3) for x in range(7, 320, 5)
            if not (160 <= x <= 311 and 111 <= y <= 118)]


def prompt_shown(sheet):
    return [(9, 6, sheet.rgb[29]), (309, 28, sheet.rgb[29]), (200, 9, sheet.rgb[29]),
            (300, 12, sheet.rgb[254]), (52, 24, sheet.rgb[254])]


def states(sheet):
    """name: (presses from the main menu, what the screen then shows, hold left)."""
    s = {"title": None, "main menu": ([], menu_shown(sheet, MAIN), False),
         "file menu": ([(MAIN, 39)], menu_shown(sheet, FILE), False)}
    for menu in (T4, T6, T3, T1):
        s[f"tool menu {menu}"] = (ROUTE[menu], menu_shown(sheet, menu), False)
    tools = {"radial spray": (T4, 39), "plain spray": (T6, 47),
             "freehand line": (T6, 39), "trail spray": (T6, 158),
             "disc stamp": (T3, 39), "spray in colour 254": (T3, 158),
             "speckle spray": (T3, 33), "block brush": (T3, 47),
             "bubble brush": (T1, 39), "fuzz brush": (T1, 33)}
    for name, (menu, code) in tools.items():
        s[name] = (ROUTE[menu] + [(menu, code)], tool_running(sheet), False)
    s["big spray, left button held"] = (ROUTE[T4] + [(T4, 79)], tool_running(sheet), True)
    s["colour picker"] = ([(MAIN, 79)], picker_shown(sheet), False)
    s["load prompt"] = ([(MAIN, 39), (FILE, 39)], prompt_shown(sheet), False)
    s["save prompt"] = ([(MAIN, 39), (FILE, 47)], prompt_shown(sheet), False)
    return s


def wait_screen(app, expected, what, timeout=8):
    seen = [0.0]

    def matches():
        seen[0] = share_matching(app.page(), expected)
        return seen[0] >= 0.9
    if not wait_until(matches, timeout, 0.1):
        raise AssertionError(f"{what} not shown (only {seen[0]:.0%} of it)")


def run_one(args, sheet, name, state):
    with tempfile.TemporaryDirectory(prefix="duvo-signals-") as cwd, \
            xsession.XServer(1024, 768) as server, \
            xsession.App(server, [args.duvo], cwd) as app:
        app.wait_window("duvo")
        if state is not None:
            presses, shows, hold = state
            # After the title's 12-tick pause, so the key is not discarded.
            time.sleep(1.0)
            app.key("space")
            wait_screen(app, menu_shown(sheet, MAIN), "main menu")
            menu = MAIN
            for menu, code in presses:
                # A menu waits 4 ticks before it looks at the mouse; a click in that
                # time would go unseen.
                time.sleep(0.4)
                x, y = sheet.button(menu, code)
                app.click(x, y, hold=0.15)
                # Off the strip, so the next menu's picture is not hidden by the cursor.
                app.move(160, 60)
                if (menu, code) != presses[-1]:
                    nxt = presses[presses.index((menu, code)) + 1][0]
                    wait_screen(app, menu_shown(sheet, nxt), f"menu {nxt}")
            wait_screen(app, shows, name)
            if hold:
                app.move(150, 90)
                app._xdo("mousedown", 1)
                time.sleep(0.3)
        else:
            time.sleep(0.3)

        if args.ending == "close":
            app.request_close()
        else:
            os.kill(app.proc.pid, SIGNALS[args.ending])
        end = time.monotonic()
        try:
            status = app.wait_exit(timeout=5)
        except Exception:
            raise AssertionError("still running 5 s after the ending")
        took = time.monotonic() - end
        app.log.flush()
        output = open(os.path.join(cwd, "program-output.txt")).read()
        if status != 0:
            raise AssertionError(f"exit status {status}; output: {output!r}")
        kept = kept_files(server.state_home)
        painted = state is not None and state[2]
        if not painted:
            if output or kept:
                raise AssertionError(f"printed {output!r}, kept {kept}")
            return took
        if len(kept) != 1 or output != f"duvo: unsaved canvas kept as {kept[0]}\n":
            raise AssertionError(f"printed {output!r}, kept {kept}")
        with open(kept[0], "rb") as f:
            data = f.read()
        pixels, _ = pcx.decode_rows(data[128:], 320, 240)
        if len(pixels) != 320 * 240 or all(c == 28 for c in pixels):
            raise AssertionError("the kept canvas does not hold the spray")
        return took


def kept_files(state_home):
    folder = os.path.join(state_home, "duvo")
    if not os.path.isdir(folder):
        return []
    # The run's record has a directory of its own there.
    return sorted(os.path.join(folder, n) for n in os.listdir(folder) if n != "sessions")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--duvo", required=True)
    parser.add_argument("--sheet", required=True)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("ending", choices=("sigint", "sigterm", "sighup", "close"))
    args = parser.parse_args()
    args.duvo = os.path.abspath(args.duvo)
    xsession.require_display()
    if not os.path.exists(args.sheet):
        print(f"SKIP: no menu sheet at {args.sheet}")
        return xsession.SKIP
    sheet = Sheet(args.sheet)

    failures = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        jobs = {pool.submit(run_one, args, sheet, name, state): name
                for name, state in states(sheet).items()}
        for job in concurrent.futures.as_completed(jobs):
            name = jobs[job]
            try:
                took = job.result()
                print(f"ok    {args.ending} in {name}: exit 0 after {took:.2f} s")
            except Exception as e:  # noqa: BLE001
                failures += 1
                print(f"FAIL  {args.ending} in {name}: {e}")
                if not isinstance(e, AssertionError):
                    traceback.print_exc()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
