"""duvo without a mouse, in the real window: keys alone take the program from the
title through a tool's stroke, a colour picked, a save by name and a load to the
quit; and the same with --sticky, with --dwell and with --scan.

    no_mouse_tests.py --duvo EXE --source DIR --artefacts DIR WAY

WAY is keys, sticky, dwell or scan. Screenshots go to the artefacts directory.
"""

import argparse
import os
import shutil
import sys
import time
import traceback

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import duvo_e2e  # noqa: E402
import xsession  # noqa: E402
from duvo_e2e import FILE_MENU, MAIN, STRIP_TOP, Failure, check, close_to  # noqa: E402
from xsession import PAGE_W, wait_until  # noqa: E402

DWELL_MS, SCAN_MS = 900, 1500
# Pixels of a strip that may differ from the sheet's while it shows: the cursor's.
CURSOR_PIXELS = 300


def strip_order(sheet, menu):
    """The menu's buttons left to right, as the program tells them to the pointer."""
    top = duvo_e2e.HITMAP_TOP[menu]
    left = {}
    for k in range(11):
        for x in range(PAGE_W):
            c = sheet.at(x, top + k)
            if c and (c not in left or x < left[c]):
                left[c] = x
    return sorted(left, key=left.get)


class NoMouse:
    def __init__(self, args, way):
        self.way = way
        options = {"keys": [], "sticky": ["--sticky"], "dwell": ["--dwell", str(DWELL_MS)],
                   "scan": ["--scan", str(SCAN_MS)]}[way]
        self.run = duvo_e2e.Run(args, f"no-mouse-{way}", argv=[args.duvo, "--no-record"] + options)
        self.app = self.run.app
        self.sheet = self.run.sheet
        self.menu = None
        self.shown_at = 0.0

    def xdo(self, *args):
        return self.app._xdo(*args)

    def keys(self, *names, delay=150):
        self.xdo("key", "--window", self.app.window, "--delay", delay, *names)

    def hold(self, name, seconds):
        self.xdo("keydown", "--window", self.app.window, name, "sleep", seconds,
                 "keyup", "--window", self.app.window, name)

    def strip_shown(self, menu):
        page = self.app.page().load()
        strip = self.sheet.strip(menu)
        bad = 0
        top = duvo_e2e.HITMAP_TOP[menu]
        for k in range(11):
            for x in range(PAGE_W):
                c = strip[k * PAGE_W + x]
                # UNDO and REDO show dimmed or not, as the steps so far make them.
                if self.sheet.at(x, top + k) in (duvo_e2e.UNDO, duvo_e2e.REDO):
                    continue
                if c and not close_to(page[x, STRIP_TOP + k], self.sheet.rgb[c]):
                    bad += 1
        return bad <= CURSOR_PIXELS

    def wait_menu(self, menu, what):
        if not wait_until(lambda: self.strip_shown(menu), duvo_e2e.SETTLE, 0.05):
            self.run.shot("unexpected")
            raise Failure(f"{what}: menu {menu} is not shown")
        self.shown_at = time.monotonic()
        self.menu = menu
        time.sleep(duvo_e2e.MENU_WAIT)

    def pick(self, code, then_menu=None):
        """Picks a button of the strip shown: Tab to it from the left edge and Enter,
        or a rest there, or the switch when the scan stands on it."""
        order = strip_order(self.sheet, self.menu)
        check(code in order, f"menu {self.menu} has no button {code}")
        n = order.index(code)
        if self.way == "scan":
            due = self.shown_at + (n + 0.5) * SCAN_MS / 1000
            time.sleep(max(0.0, due - time.monotonic()))
            self.keys("space")
        else:
            self.hold("shift+Left", 1.2)
            self.keys(*["Tab"] * (n + 1))
            if self.way == "dwell":
                time.sleep(DWELL_MS / 1000 + 0.4)
            else:
                self.keys("Return")
        if then_menu is not None:
            self.wait_menu(then_menu, f"after button {code}")

    def press_here(self):
        """One left click where the pointer is, each way's own."""
        if self.way == "dwell":
            time.sleep(DWELL_MS / 1000 + 0.4)
        elif self.way == "scan":
            # A coarse cell, then its first fine point.
            time.sleep(SCAN_MS / 2000)
            self.keys("space")
            time.sleep(SCAN_MS / 4000)
            self.keys("space")
        else:
            self.keys("space")

    def back(self, then_menu):
        if self.way == "scan":
            self.hold("space", 1.3)
        else:
            self.keys("Escape")
        self.wait_menu(then_menu, "after a right click")

    def stroke(self):
        if self.way == "scan":
            self.press_here()
            return
        self.hold("Up", 1.2)
        if self.way == "keys":
            self.xdo("keydown", "--window", self.app.window, "space", "keydown", "--window",
                     self.app.window, "Right", "sleep", 0.8, "keyup", "--window",
                     self.app.window, "Right", "keyup", "--window", self.app.window, "space")
        elif self.way == "sticky":
            self.keys("space")
            self.hold("Right", 0.8)
            self.keys("space")
        else:
            self.press_here()
            self.hold("Right", 0.4)
            self.press_here()

    def painted(self):
        page = self.app.page().load()
        blank = self.sheet.rgb[duvo_e2e.CANVAS_COLOR]
        return sum(1 for y in range(0, STRIP_TOP - 20) for x in range(PAGE_W)
                   if not close_to(page[x, y], blank))


def whole_run(nm):
    app, run = nm.app, nm.run
    app.wait_window("duvo")
    time.sleep(1.2)
    nm.keys("space")  # a key ends the title, as always
    nm.wait_menu(MAIN, "after the key at the title")
    run.shot("main")
    nm.pick(47, 4)
    nm.pick(39)  # the first spray
    time.sleep(0.5)
    nm.stroke()
    time.sleep(0.3)
    nm.back(4)
    run.shot("painted")
    check(nm.painted() > 5, "keys painted nothing on the canvas")
    nm.back(MAIN)
    nm.pick(79)
    time.sleep(0.6)
    if nm.way != "scan":
        nm.hold("Up", 2.0)  # onto the palette panel
    nm.press_here()
    time.sleep(0.4)
    run.shot("picked")
    nm.back(MAIN)
    nm.pick(39, FILE_MENU)
    nm.pick(47)
    time.sleep(0.8)
    app.type("keys.pcx")
    time.sleep(0.3)
    run.shot("prompt")
    nm.keys("Return")
    nm.wait_menu(FILE_MENU, "after the save")
    path = os.path.join(run.cwd, "keys.pcx")
    check(wait_until(lambda: os.path.exists(path), 5), "the save wrote no keys.pcx")
    nm.pick(39)
    time.sleep(0.8)
    nm.keys("Return")  # the name just saved is in the field
    nm.wait_menu(FILE_MENU, "after the load")
    nm.pick(42)
    run.end("quit by keys")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--duvo", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--artefacts", required=True)
    parser.add_argument("way", choices=("keys", "sticky", "dwell", "scan"))
    args = parser.parse_args()
    for name in ("duvo", "source", "artefacts"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    xsession.require_display()
    for tool in ("Xvfb", "xdotool", "import"):
        check(shutil.which(tool), f"{tool} is missing (scripts/deps.sh installs it)")
    os.makedirs(args.artefacts, exist_ok=True)
    nm = NoMouse(args, args.way)
    try:
        whole_run(nm)
    except Failure as e:
        print(f"FAIL ({args.way}): {e}\nscreenshots in {args.artefacts}")
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    finally:
        nm.run.close()
    print(f"ok ({args.way}); screenshots in {args.artefacts}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
