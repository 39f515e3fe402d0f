#!/usr/bin/env python3
"""A monkey for the desktop window: a seeded random run of input shaped like a
person's, on a private Xvfb, for a set time, with the program watched throughout.

    desktop_monkey.py --duvo EXE --artefacts DIR [--seconds N] [--seed N | --seed fresh]

The input: clicks of 60 to 250 ms on the strips and the canvas, presses held and
released (with a slip of a pixel or two), drags at 60 to 120 moves a second in
uneven steps (a rest before some, keys typed during some), right clicks, keys and
text typed at the prompt and elsewhere while things run, Ctrl+Z, Ctrl+Y and
Ctrl+Shift+Z, full screen toggled, idle spells, a button or a key held still, and
now and then the window's close or SIGTERM, after which the program starts again
(with --recover when it kept a canvas). Every run begins with a button held at the
title and then at the save prompt, a few seconds each.

The checks: the program answers _NET_WM_PING within PING_BOUND_S; it does not spin
(its CPU time from /proc/PID/stat stays under CPU_QUIET_BOUND of a core over every
idle spell or held button or key, and under CPU_ANY_BOUND over any CPU_WINDOW_S); it
ends with status 0 whenever it ends and prints nothing but the kept canvas's line
(no sanitizer report); its record grows by at most RECORD_BYTES_PER_S a second
within any minute, besides a page's worth for each load it may have made; the
working directory holds only the pictures the monkey asked to save, each whole;
the state directory only kept canvases and sessions; a canvas with unsaved work is
kept at each ending and shown again by --recover.

On a failure it prints the seed and keeps, in DIR/monkey-SEED/, the run's sessions
(`duvo --replay FILE` plays the run to the failure), a screenshot, the program's
output and the monkey's log of what it did. The seed repeats the monkey's choices;
the program's answers to them depend on timing, so the session is the exact record.
Exit status 0 when every check held, 1 on a failure, 77 (skipped) with
--skip-without-display and no DISPLAY.
"""

import argparse
import json
import math
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

from PIL import Image

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import duvo_e2e as e2e  # noqa: E402
import pcx  # noqa: E402
import xsession  # noqa: E402
from duvo_e2e import FILE_MENU, HITMAP_TOP, MAIN, NEXT, REDO, STRIP_TOP, UNDO  # noqa: E402
from xsession import PAGE_H, PAGE_W, wait_until  # noqa: E402

# --- the bounds the run holds --------------------------------------------------------
# An answer to _NET_WM_PING within this; a program that stops reading its window
# never answers. Generous, for a loaded machine and the sanitizer build.
PING_BOUND_S = 5.0
PING_PERIOD_S = 1.0
# Share of one core over an idle spell or a held button or key (at least
# QUIET_MIN_S long): a wait that spins takes all of it, a sleeping one almost none.
CPU_QUIET_BOUND = 0.25
QUIET_MIN_S = 2.0
# Share of one core over any CPU_WINDOW_S, whatever the input.
CPU_ANY_BOUND = 0.6
CPU_WINDOW_S = 10.0
# The record's growth: at most this many bytes a second averaged over a minute
# (steady painting records about 200). The recorder writes a block at least every
# RECORD_BLOCK_PERIOD_S, so a minute's growth on disk may hold that much more of
# the record; each load (an Enter the monkey typed, or a start) may add a page.
RECORD_BYTES_PER_S = 4096
RECORD_WINDOW_S = 60.0
RECORD_BLOCK_PERIOD_S = 30.0
RECORD_LOAD_ALLOWANCE = 80 * 1024
# A save shows on disk within this of the Enter that asked for it.
SAVE_GRACE_S = 5.0

# --- the shape of a person's input ---------------------------------------------------
HUMAN = {
    "click_hold_s": (0.06, 0.25),     # a click, button down to up
    "moves_per_s": (60, 120),         # pointer events a second while moving
    "step_px": (1, 9),                # page pixels a move, uneven
    "rest_before_drag_s": (0.1, 0.6),  # a press that rests before it moves
    "drag_s": (0.3, 3.0),
    "press_s": (0.3, 2.0),            # a press held and released
    "long_hold_s": (3.0, 6.0),        # a button or key held still, CPU watched
    "idle_s": (2.5, 8.0),             # nobody touching anything, CPU watched
    "type_gap_ms": (60, 220),         # between keys typed
    "between_s": (0.05, 0.8),         # between one thing and the next
    "slip_px": 2,                     # a press slips this far before it lifts
}

MENUS = (1, 2, 3, 4, 5, 6)
QUIT = 42
TITLE_PAUSE_S = 12 / 18.2 + 0.3
MENU_READY_S = e2e.MENU_WAIT + 0.1
NAME_CHARS = "abcdefghijklmnopqrstuvwxyz0123456789_-"
KEYS = list("abcxyz0179") + [
    "period", "minus", "space", "BackSpace", "Return", "Escape", "Tab", "Left", "Right", "Up",
    "Down", "Delete", "Home", "F1", "F5", "shift+a", "ctrl+a", "ctrl+c", "ctrl+q", "alt+x"]
HELD_KEYS = ("a", "x", "space", "BackSpace", "Shift_L", "Control_L", "Right", "Return")
# xdotool's names of the characters that names are made of, where not the character.
KEYSYM = {".": "period", "-": "minus", "_": "underscore"}
KEY_CHAR = {v: k for k, v in KEYSYM.items()}
SAVE_NAME = re.compile(r"^[!-z]{1,12}$")
KEPT_LINE = re.compile(r"^duvo: unsaved canvas kept as (\S+\.pcx)$")


class Failure(Exception):
    pass


class Ended(Exception):
    """The program ended while the monkey was using it: its quit button, or a crash,
    which the check of its ending tells apart."""


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def picture_kind(name):
    lower = name.lower()
    return "PNG" if lower.endswith(".png") else "GIF" if lower.endswith(".gif") else "PCX"


def whole_picture(path, name):
    """Why the saved file is not a whole 320 x 240 picture of its name's kind, or None."""
    try:
        with Image.open(path) as im:
            if im.format != picture_kind(name):
                return f"{name} holds {im.format}, not {picture_kind(name)}"
            if im.size != (PAGE_W, PAGE_H):
                return f"{name} is {im.size}"
            im.load()
    except Exception as e:  # noqa: BLE001
        return f"{name} cannot be read: {e}"
    return None


def edit_field(field, pos, keys):
    """The prompt's overtype editor on the 13-byte field (None: a byte the monkey does
    not know), given the keys typed (xdotool names) from position pos. Returns
    (field, pos, 'enter' | 'escape' | None)."""
    field = list(field)
    for k in keys:
        if k == "Escape":
            return field, pos, "escape"
        if k == "Return":
            if field[0] is None:
                raise Failure("the monkey typed Enter at a prompt whose name it does not know")
            if field[0]:
                return field, pos, "enter"
        elif k == "BackSpace":
            if pos < 12:
                field[pos] = 0
            pos = max(0, pos - 1)
        elif k == "space":
            if pos < 12:
                field[pos] = 0
                pos += 1
        elif len(KEY_CHAR.get(k, k)) == 1 and 33 <= ord(KEY_CHAR.get(k, k)) <= 122:
            if pos < 12:
                field[pos] = ord(KEY_CHAR.get(k, k))
                pos += 1
        # Other keys (arrows, function keys, chords) are left unmodelled: the caller
        # types them only where the field's model is given up.
    return field, pos, None


UNKNOWN_FIELD = [None] * 12 + [0]


def field_name(field):
    """The name the field holds, or None when a byte of it is unknown."""
    name = []
    for b in field:
        if b == 0:
            break
        if b is None:
            return None
        name.append(chr(b))
    return "".join(name)


class Looks:
    """What the screen shows, told from a page by samples of each state's picture."""

    def __init__(self, sheet):
        self.sheet = sheet
        rgb = sheet.rgb
        self.strips = {}
        for m in MENUS:
            strip = sheet.strip(m)
            samples = []
            for k in range(11):
                for x in range(1, PAGE_W, 3):
                    c = strip[k * PAGE_W + x]
                    # The main strip's undo and redo buttons show lit or dimmed.
                    if m == MAIN and sheet.at(x, HITMAP_TOP[MAIN] + k) in (UNDO, REDO):
                        continue
                    if c:
                        samples.append((x, STRIP_TOP + k, rgb[c]))
            self.strips[m] = samples
        self.title = ([(x, y, rgb[sheet.title[y * PAGE_W + x]])
                       for y in range(2, PAGE_H, 9) for x in range(3, PAGE_W, 9)]
                      if sheet.title else [])
        face, box = rgb[29], rgb[254]
        self.prompt = [(10, 6, face), (309, 28, face), (200, 7, face), (30, 28, face),
                       (300, 12, box), (52, 24, box), (200, 24, box), (180, 12, box)]
        self.picker = [(x - 4, y - 104, rgb[sheet.at(x, y)])
                       for y in range(105, 141, 3) for x in range(7, 320, 5)
                       if not (150 <= x - 4 <= 313 and 5 <= y - 104 <= 16)]
        self.prompt_titles = {}  # "SAVE" / "LOAD": the ink of the prompt's title

    @staticmethod
    def share(page, samples):
        p = page.load()
        return sum(e2e.close_to(p[x, y], c) for x, y, c in samples) / max(1, len(samples))

    def title_ink(self, page):
        p = page.load()
        ink = self.sheet.rgb[254]
        return tuple(e2e.close_to(p[x, y], ink) for y in range(16, 24) for x in range(16, 48))

    def where(self, page):
        """('title',), ('prompt', 'SAVE' | 'LOAD' | None), ('picker',), ('menu', m) or
        ('canvas',): a tool running, or something in between."""
        if self.title and self.share(page, self.title) >= 0.9:
            return ("title",)
        if self.share(page, self.prompt) == 1.0:
            ink = self.title_ink(page)
            kind = next((k for k, v in self.prompt_titles.items() if v == ink), None)
            return ("prompt", kind)
        if self.share(page, self.picker) >= 0.9:
            return ("picker",)
        best = max(MENUS, key=lambda m: self.share(page, self.strips[m]))
        if self.share(page, self.strips[best]) >= 0.9:
            return ("menu", best)
        return ("canvas",)


class Watch(threading.Thread):
    """Pings the window, reads the program's CPU time, its output and the record's
    size, all the while the monkey plays; the first broken bound is kept in .fault."""

    def __init__(self, monkey):
        super().__init__(daemon=True)
        self.m = monkey
        self.lock = threading.Lock()
        self.app = None
        self.stop = threading.Event()
        self.fault = None
        self.cpu = []          # (time, cpu seconds) of the running program
        self.record = []       # (time, bytes recorded so far by every run)
        self.record_max = {}   # session file: the largest size it was seen at
        self.loads = []        # times a load may have been recorded
        self.worst_ping = 0.0
        self.worst_cpu = 0.0
        self.worst_record = 0.0

    def follow(self, app):
        with self.lock:
            self.app = app
            self.cpu = []

    def note_load(self):
        with self.lock:
            self.loads.append(time.monotonic())

    def fail(self, message):
        if self.fault is None:
            self.fault = message

    def run(self):
        next_record = 0.0
        while not self.stop.wait(PING_PERIOD_S):
            with self.lock:
                app = self.app
            try:
                if app is not None and app.window and app.proc.poll() is None:
                    self.check_app(app)
                if time.monotonic() >= next_record:
                    next_record = time.monotonic() + 2.0
                    self.check_record()
            except Exception:  # noqa: BLE001
                # A program ended under a look at it is no fault; anything else is
                # the watch's own, and a run without its watch proves nothing.
                with self.lock:
                    followed = self.app is app and app is not None and app.proc.poll() is None
                if followed:
                    self.fail("the watch failed: " + traceback.format_exc())

    def check_app(self, app):
        took = app.ping(PING_BOUND_S)
        with self.lock:
            still = self.app is app and app.proc.poll() is None
        if not still:
            return
        if took is None:
            self.fail(f"the window gave no answer to _NET_WM_PING within {PING_BOUND_S} s")
            return
        self.worst_ping = max(self.worst_ping, took)
        now = time.monotonic()
        try:
            self.cpu.append((now, cpu_seconds(app.proc.pid)))
        except OSError:
            return
        old = [s for s in self.cpu if now - s[0] >= CPU_WINDOW_S]
        if old:
            t0, c0 = old[-1]
            share = (self.cpu[-1][1] - c0) / (now - t0)
            self.worst_cpu = max(self.worst_cpu, share)
            if share > CPU_ANY_BOUND:
                self.fail(f"{share:.0%} of a core over {now - t0:.1f} s "
                          f"(bound {CPU_ANY_BOUND:.0%})")
            self.cpu = [s for s in self.cpu if now - s[0] < CPU_WINDOW_S + 3]
        bad = [line for line in app.output().splitlines() if not KEPT_LINE.match(line)]
        if bad:
            self.fail(f"the program printed {bad[:3]!r}")

    def check_record(self):
        folder = self.m.sessions_dir
        if os.path.isdir(folder):
            for n in os.listdir(folder):
                try:
                    size = os.stat(os.path.join(folder, n)).st_size
                except OSError:
                    continue
                self.record_max[n] = max(size, self.record_max.get(n, 0))
        now = time.monotonic()
        total = sum(self.record_max.values())
        self.record.append((now, total))
        self.record = [s for s in self.record if now - s[0] <= RECORD_WINDOW_S]
        t0, b0 = self.record[0]
        with self.lock:
            loads = sum(1 for t in self.loads if t >= t0 - RECORD_BLOCK_PERIOD_S)
        allowed = (RECORD_BYTES_PER_S * (RECORD_WINDOW_S + RECORD_BLOCK_PERIOD_S)
                   + RECORD_LOAD_ALLOWANCE * loads)
        grown = total - b0
        self.worst_record = max(self.worst_record,
                                grown / (RECORD_WINDOW_S + RECORD_BLOCK_PERIOD_S))
        if grown > allowed:
            self.fail(f"the record grew {grown} bytes in {now - t0:.0f} s, over the "
                      f"{allowed} allowed ({RECORD_BYTES_PER_S} a second, {loads} loads)")


class Monkey:
    def __init__(self, args, seed):
        self.args = args
        self.seed = seed
        self.rng = random.Random(seed)
        self.t0 = time.monotonic()
        self.server = xsession.XServer(1024, 768)
        self.state_home = self.server.state_home
        self.sessions_dir = os.path.join(self.state_home, "duvo", "sessions")
        self.cwd = tempfile.mkdtemp(prefix="duvo-monkey-cwd-")
        self.sheet = e2e.Sheet(args.data)
        self.looks = Looks(self.sheet)
        self.buttons = {m: self.sheet.buttons(m) for m in MENUS}
        self.watch = Watch(self)
        self.app = None
        self.log = []
        self.outputs = []
        self.pointer = (160, 120)
        self.title = "duvo"
        self.saved = {}        # name: (size, mtime) of each picture the monkey saved
        self.pending = []      # saves asked for: [time, name or None]
        self.prompt_pos = 0
        self.last_click = 0.0
        self.field = [0] * 13  # the prompt's name field, as far as the monkey knows it
        self.counts = {}       # events, by kind
        self.acts = {}         # the random choices, by kind
        self.starts = self.closes = self.recovers = 0

    # --- bookkeeping ----------------------------------------------------------------
    def elapsed(self):
        return time.monotonic() - self.t0

    def note(self, event, **details):
        self.counts[event] = self.counts.get(event, 0) + 1
        self.log.append(dict(t=round(self.elapsed(), 3), event=event, **details))

    def uniform(self, key):
        lo, hi = HUMAN[key]
        return self.rng.uniform(lo, hi)

    def pause(self):
        time.sleep(self.uniform("between_s"))

    def check(self, condition, message):
        if not condition:
            raise Failure(message)

    def check_watch(self):
        if self.watch.fault:
            raise Failure(self.watch.fault)
        self.check(self.watch.is_alive(), "the watch has stopped")

    # --- the program ------------------------------------------------------------------
    def start(self, recover=False):
        argv = [self.args.duvo] + (["--recover"] if recover else [])
        self.app = xsession.App(self.server, argv, self.cwd)
        self.starts += 1
        if recover:
            self.watch.note_load()
        self.note("start", recover=recover)
        self.app.wait_window("duvo", timeout=30)
        self.watch.follow(self.app)
        self.field = [0] * 13
        self.title = "duvo"

    def alive(self):
        return self.app is not None and self.app.proc.poll() is None

    def xdo(self, *args):
        try:
            self.app._xdo(*args)
            if "mouseup" in args:
                # A press may have picked a button, whose command starts a moment later.
                self.last_click = time.monotonic()
        except subprocess.CalledProcessError as e:
            # The window goes as the program ends (its quit button, clicked just now).
            if wait_until(lambda: not self.alive(), 5) is None:
                raise Failure(f"xdotool failed on a running program's window: {e.stderr!r}")
            raise Ended()

    def refresh_geometry(self):
        try:
            self.app.geometry()
        except Exception:  # noqa: BLE001
            pass

    def page(self):
        self.require_alive()
        try:
            return self.app.page()
        except Exception:  # noqa: BLE001
            self.require_alive()
            raise

    def require_alive(self):
        if not self.alive():
            raise Ended()

    def where(self):
        return self.looks.where(self.page())

    def settle(self, want, timeout=8.0):
        """Waits until the screen shows want (a predicate on where()); the last seen."""
        seen = [None]

        def shown():
            seen[0] = self.where()
            return want(seen[0])
        wait_until(shown, timeout, 0.15)
        return seen[0]

    # --- input shaped like a person's -----------------------------------------------------
    def to_window(self, x, y):
        return self.app._to_window(min(max(int(x), 0), PAGE_W - 1),
                                   min(max(int(y), 0), PAGE_H - 1))

    def path_to(self, x, y):
        """Moves from the pointer to (x, y) in uneven steps at a person's rate."""
        args = []
        px, py = self.pointer
        rate = self.uniform("moves_per_s")
        while True:
            dx, dy = x - px, y - py
            dist = max(abs(dx), abs(dy))
            if dist == 0:
                break
            step = self.rng.randint(*HUMAN["step_px"])
            if dist <= step:
                px, py = x, y
            else:
                px += round(dx * step / dist + self.rng.uniform(-1, 1))
                py += round(dy * step / dist + self.rng.uniform(-1, 1))
            wx, wy = self.to_window(px, py)
            args += ["mousemove", "--window", self.app.window, wx, wy,
                     "sleep", round(self.rng.uniform(0.7, 1.3) / rate, 4)]
            if len(args) > 400:
                break
        self.pointer = (min(max(int(x), 0), PAGE_W - 1), min(max(int(y), 0), PAGE_H - 1))
        wx, wy = self.to_window(*self.pointer)
        return args + ["mousemove", "--window", self.app.window, wx, wy]

    def slip(self):
        s = HUMAN["slip_px"]
        x = self.pointer[0] + self.rng.randint(-s, s)
        y = self.pointer[1] + self.rng.randint(-s, s)
        self.pointer = (min(max(x, 0), PAGE_W - 1), min(max(y, 0), PAGE_H - 1))
        wx, wy = self.to_window(*self.pointer)
        return ["mousemove", "--window", self.app.window, wx, wy]

    def click(self, x, y, button=1):
        hold = self.uniform("click_hold_s")
        args = self.path_to(x, y) + ["sleep", round(self.rng.uniform(0.03, 0.2), 3),
                                     "mousedown", button]
        if self.rng.random() < 0.3:
            args += ["sleep", round(hold / 2, 3)] + self.slip() + ["sleep", round(hold / 2, 3)]
        else:
            args += ["sleep", round(hold, 3)]
        self.xdo(*args, "mouseup", button)
        self.note("click", x=x, y=y, button=button, hold=round(hold, 3))

    def drag(self, with_keys=False):
        x, y = self.rng.randrange(PAGE_W), self.rng.randrange(PAGE_H)
        args = self.path_to(x, y) + ["mousedown", 1]
        if self.rng.random() < 0.3:
            args += ["sleep", round(self.uniform("rest_before_drag_s"), 3)]
        rate = self.uniform("moves_per_s")
        end = self.uniform("drag_s")
        t, heading = 0.0, self.rng.uniform(0, 6.283)
        keys = []
        while t < end:
            heading += self.rng.uniform(-0.6, 0.6)
            step = self.rng.randint(*HUMAN["step_px"])
            px = self.pointer[0] + step * math.cos(heading)
            py = self.pointer[1] + step * math.sin(heading)
            if not (0 <= px < PAGE_W and 0 <= py < PAGE_H):
                heading += 3.1
                continue
            self.pointer = (int(px), int(py))
            wx, wy = self.to_window(*self.pointer)
            dt = self.rng.uniform(0.6, 1.4) / rate
            args += ["mousemove", "--window", self.app.window, wx, wy, "sleep", round(dt, 4)]
            t += dt
            if with_keys and self.rng.random() < 0.04:
                # No Enter: the press may open the save prompt, unseen, mid-drag.
                k = self.rng.choice([k for k in KEYS if k != "Return"])
                keys.append(k)
                args += ["key", k]
        self.xdo(*args, "mouseup", 1)
        self.note("drag", seconds=round(end, 2), keys=keys)
        self.keys_unmodelled(keys)

    def keys_unmodelled(self, keys):
        """Keys sent without a look at the screen first: if a prompt was up, the
        field is unknown."""
        if keys:
            self.field = list(UNKNOWN_FIELD)

    def look_before_keys(self, keys):
        """A look at the screen before keys are sent, once a click's wait has passed,
        so that a save an Enter asks for is expected and the field's model kept."""
        time.sleep(max(0.0, self.last_click + e2e.CLICK_WAIT + 0.2 - time.monotonic()))
        seen = self.where()
        if seen[0] == "prompt":
            self.field = list(UNKNOWN_FIELD)
            if "Return" in keys and seen[1] != "SAVE":
                self.watch.note_load()
            if "Return" in keys and seen[1] != "LOAD":
                self.pending.append([time.monotonic(), None])
        return seen

    def type_keys(self, keys):
        """Sends keys with a person's gaps between them."""
        seen = self.look_before_keys(keys)
        args = []
        for k in keys:
            args += ["key", k, "sleep", round(self.uniform("type_gap_ms") / 1000, 3)]
        self.xdo(*args)
        self.note("keys", keys=keys, seen=list(seen))

    def hold_still(self, what, button=None, key=None):
        """A button or key held still (or nothing, when neither), the CPU watched."""
        seconds = self.uniform("long_hold_s" if (button or key) else "idle_s")
        if key:
            self.look_before_keys([key])
        if button:
            self.xdo("mousedown", button)
        elif key:
            self.xdo("keydown", key)
        try:
            time.sleep(0.25)
            self.quiet(what, seconds)
        finally:
            if button:
                self.xdo("mouseup", button)
            elif key:
                self.xdo("keyup", key)
        self.note("hold", held=what, button=button, key=key, seconds=round(seconds, 2))

    def quiet(self, what, seconds):
        pid = self.app.proc.pid
        try:
            t0, c0 = time.monotonic(), cpu_seconds(pid)
        except OSError:
            raise Ended()
        end = t0 + seconds
        while time.monotonic() < end:
            time.sleep(min(0.5, max(0.0, end - time.monotonic())))
            self.check_watch()
            self.require_alive()
        t1 = time.monotonic()
        try:
            c1 = cpu_seconds(pid)
        except OSError:
            raise Ended()
        share = (c1 - c0) / (t1 - t0)
        self.watch.worst_cpu = max(self.watch.worst_cpu, share)
        if t1 - t0 >= QUIET_MIN_S:
            self.check(share <= CPU_QUIET_BOUND,
                       f"{what}: {share:.0%} of a core over {t1 - t0:.1f} s "
                       f"(bound {CPU_QUIET_BOUND:.0%})")

    # --- guided: the way to a place, as a person finds it -------------------------------------
    def end_title(self, hold_first=False):
        """Ends the title with a key, after a press held there if asked."""
        if hold_first:
            self.hold_still("the left button held at the title", button=1)
            self.check(self.where() == ("title",), "the title ended on a held button")
        elif self.rng.random() < 0.3:
            self.xdo("key", self.rng.choice(["a", "space"]))  # too early: discarded
            self.note("early key at the title")
        time.sleep(TITLE_PAUSE_S)
        key = self.rng.choice(["space", "a", "Return", "x", "shift+b"])
        self.xdo("key", key)
        self.note("key at the title", key=key)
        seen = self.settle(lambda s: s == ("menu", MAIN), 10)
        if seen == ("title",):
            # The pictures may load late on a loaded machine: a second key.
            self.xdo("key", "space")
            seen = self.settle(lambda s: s == ("menu", MAIN), 10)
        self.check(seen == ("menu", MAIN), f"after the key at the title: {seen}, not the main menu")
        time.sleep(MENU_READY_S)

    def to_main(self):
        for _ in range(8):
            seen = self.settle(lambda s: s[0] != "canvas", 1.5)
            if not self.alive():
                return False
            if seen == ("menu", MAIN):
                time.sleep(MENU_READY_S)
                return True
            if seen == ("title",):
                self.end_title()
                return True
            if seen and seen[0] == "prompt":
                self.xdo("key", "Escape")
                self.note("keys", keys=["Escape"], seen=list(seen))
            else:
                time.sleep(MENU_READY_S)
                self.click(*self.pointer, button=3)
            time.sleep(0.4)
        return False

    def press_button(self, menu, code):
        x, y = self.buttons[menu][code]
        self.click(x + self.rng.randint(-1, 1), y + self.rng.randint(-1, 1))

    def open_prompt(self, kind):
        """Opens the save or load prompt from wherever the program is; the look of
        its title is learnt the first time."""
        if not self.to_main():
            return False
        self.press_button(MAIN, 39)
        if self.settle(lambda s: s == ("menu", FILE_MENU), 4) != ("menu", FILE_MENU):
            return False
        time.sleep(MENU_READY_S)
        self.press_button(FILE_MENU, 47 if kind == "SAVE" else 39)
        seen = self.settle(lambda s: s[0] == "prompt", 4)
        if not seen or seen[0] != "prompt":
            return False
        if kind not in self.looks.prompt_titles:
            self.looks.prompt_titles[kind] = self.looks.title_ink(self.page())
        self.check(self.where() == ("prompt", kind), f"the {kind} button opened {self.where()}")
        self.prompt_pos = 0
        return True

    def new_name(self):
        kind = self.rng.choice([".pcx", ".pcx", ".png", ".gif", ".PNG", ""])
        stem = self.rng.choice(NAME_CHARS[:26]) + "".join(
            self.rng.choice(NAME_CHARS) for _ in range(self.rng.randint(0, 7)))
        return (stem + kind)[:12]

    def prompt_type(self, kind, text, end_keys):
        """Types text and then end_keys at the prompt the monkey opened, with the field
        modelled when it is known; returns the outcome of the editor."""
        keys = [KEYSYM.get(c, c) for c in text] + end_keys
        field, pos, outcome = edit_field(self.field, self.prompt_pos, keys)
        if kind == "LOAD" and outcome == "enter":
            self.watch.note_load()
        if outcome == "enter" and kind == "SAVE":
            self.pending.append([time.monotonic(), field_name(field)])
        args = []
        for k in keys:
            args += ["key", k, "sleep", round(self.uniform("type_gap_ms") / 1000, 3)]
        self.xdo(*args)
        self.note("prompt", kind=kind, keys=keys, outcome=outcome, name=field_name(field))
        self.field, self.prompt_pos = field, pos
        if outcome == "enter" and kind == "LOAD" and field_name(field) not in self.saved:
            self.field = list(UNKNOWN_FIELD)  # a failed load leaves its message there
        return outcome

    def guided_save(self, hold=False):
        if not self.open_prompt("SAVE"):
            return
        if hold:
            self.hold_still("the left button held at the save prompt", button=1)
            self.check(self.where() == ("prompt", "SAVE"), "the prompt ended on a held button")
        name = self.rng.choice(list(self.saved) or [self.new_name()]) \
            if self.rng.random() < 0.3 else self.new_name()
        ends = self.rng.choice([["space", "Return"], ["space", "Return"], ["Return"],
                                ["BackSpace", "Return"], ["Escape"]])
        outcome = self.prompt_type("SAVE", name, ends)
        if outcome is None:
            self.xdo("key", "Escape")
        self.settle(lambda s: s[0] != "prompt", 4)
        self.check_saves(wait=True)

    def guided_load(self):
        if not self.open_prompt("LOAD"):
            return
        name = self.rng.choice(list(self.saved)) if self.saved and self.rng.random() < 0.8 \
            else self.new_name()
        ends = self.rng.choice([["space", "Return"], ["space", "Return"], ["Escape"]])
        if self.prompt_type("LOAD", name, ends) is None:
            self.xdo("key", "Escape")
        # A missing file keeps the prompt up with its message.
        if self.settle(lambda s: s[0] != "prompt", 3)[0] == "prompt":
            self.xdo("key", "Escape")

    def guided_tool(self):
        if not self.to_main():
            return
        self.press_button(MAIN, 47)
        menu = 4
        if self.settle(lambda s: s == ("menu", 4), 4) != ("menu", 4):
            return
        for _ in range(self.rng.randint(0, 3)):
            time.sleep(MENU_READY_S)
            self.press_button(menu, NEXT)
            menu = e2e.RING_NEXT[menu]
            if self.settle(lambda s: s == ("menu", menu), 4) != ("menu", menu):
                return
        time.sleep(MENU_READY_S)
        tools = [c for c in self.buttons[menu] if c not in (NEXT, e2e.PREVIOUS)]
        code = self.rng.choice(tools)
        self.press_button(menu, code)
        self.note("tool", menu=menu, code=code)
        time.sleep(0.4)
        for _ in range(self.rng.randint(1, 3)):
            self.drag(with_keys=self.rng.random() < 0.3)
            self.pause()

    def close_or_term(self, how):
        """Ends the program from outside, checks its way out and starts it again."""
        self.title = self.app.window_name()
        # Now and then mid-stroke: the left button down and moving as it ends.
        held = self.rng.random() < 0.3
        if held:
            args = self.path_to(self.rng.randrange(PAGE_W), self.rng.randrange(STRIP_TOP))
            args += ["mousedown", 1]
            for _ in range(self.rng.randint(3, 12)):
                args += self.slip() + ["sleep", round(1 / self.uniform("moves_per_s"), 4)]
            self.xdo(*args)
        self.note(how, title=self.title, mid_stroke=held)
        self.watch.follow(None)
        if how == "close":
            self.app.request_close()
        else:
            os.kill(self.app.proc.pid, signal.SIGTERM)
        if held:
            time.sleep(0.2)
            self.server.run("xdotool", "mouseup", "1")
        kept = self.ended(how, unsaved=self.title.startswith("*"))
        self.closes += 1
        self.start(recover=kept is not None)
        if kept:
            self.check_recovered(kept)
        else:
            self.end_title()

    def ended(self, how, unsaved):
        """Checks a way out: status 0, nothing printed but the kept canvas's line,
        the canvas kept when it held unsaved work. Returns the kept canvas or None."""
        self.watch.follow(None)
        try:
            status = self.app.wait_exit(15)
        except Exception:  # noqa: BLE001
            raise Failure(f"still running 15 s after {how}")
        output = self.app.output()
        self.app.__exit__(None, None, None)
        self.outputs.append(f"--- run {self.starts}, ended by {how}, status {status}\n{output}")
        self.note("ended", how=how, status=status, output=output)
        if status < 0:
            raise Failure(f"{how}: the program was killed by {signal.Signals(-status).name}; "
                          f"it printed {output[-2000:]!r}")
        self.check(status == 0, f"{how}: exit status {status}; printed {output[-2000:]!r}")
        lines = output.splitlines()
        bad = [line for line in lines if not KEPT_LINE.match(line)]
        self.check(not bad, f"{how}: the program printed {bad[:3]!r}")
        kept = [KEPT_LINE.match(line).group(1) for line in lines]
        self.check(len(kept) <= 1, f"{how}: {len(kept)} canvases kept")
        self.check(kept or not unsaved, f"{how} with unsaved work (title {self.title!r}): "
                   "no canvas kept")
        self.check_state_dir()
        if not kept:
            return None
        path = kept[0]
        self.check(os.path.dirname(path) == os.path.join(self.state_home, "duvo")
                   and os.path.isfile(path), f"{how}: kept canvas {path} is not there")
        with open(path, "rb") as f:
            data = f.read()
        pixels, _ = pcx.decode_rows(data[128:], PAGE_W, PAGE_H)
        self.check(len(pixels) == PAGE_W * PAGE_H and data[-769] == 12,
                   f"{how}: the kept canvas {path} is not a whole picture")
        return path

    def check_recovered(self, path):
        """After --recover: the main menu over the kept canvas."""
        self.end_title()
        with open(path, "rb") as f:
            data = f.read()
        pixels, _ = pcx.decode_rows(data[128:], PAGE_W, PAGE_H)
        pal = data[-768:]
        rgb = [tuple((pal[3 * i + k] >> 2) * 255 // 63 for k in range(3)) for i in range(256)]
        expected = [None if STRIP_TOP <= i // PAGE_W <= STRIP_TOP + 10 else rgb[c]
                    for i, c in enumerate(pixels)]
        self.xdo(*self.path_to(300, 228))
        time.sleep(0.3)
        page = self.page()
        bad = e2e.mismatches(page, expected, e2e.cursor_boxes([self.pointer, (160, 120)]))
        if bad:
            page.save(os.path.join(self.art_dir(), "recovered.png"))
        self.check(not bad, f"--recover showed a canvas other than {path}, e.g. "
                   f"(x, y, seen, wanted) {bad[:3]}")
        self.recovers += 1
        self.note("recovered", path=path)

    def check_state_dir(self):
        folder = os.path.join(self.state_home, "duvo")
        if not os.path.isdir(folder):
            return
        for n in os.listdir(folder):
            if n == "sessions":
                strays = [s for s in os.listdir(os.path.join(folder, n))
                          if not re.match(r"^session-\d{8}-\d{6}(-\d+)?\.duvo$", s)]
                self.check(not strays, f"the sessions directory holds {strays}")
            else:
                self.check(re.match(r"^unsaved-\d{8}-\d{6}(-\d+)?\.pcx$", n),
                           f"the state directory holds {n}")

    def check_saves(self, wait=False):
        """Every file new or changed in the working directory is a whole picture that
        the monkey asked to save within SAVE_GRACE_S before; a save asked for by a
        name the monkey knows is there by then. wait: until then, if need be."""
        if wait:
            wait_until(lambda: not self.scan_saves() and not any(p[1] for p in self.pending),
                       SAVE_GRACE_S + 0.5, 0.2)
        for n in self.scan_saves():
            if not any(self.explains(p, n) for p in self.pending):
                raise Failure(f"the working directory holds {n}, which the monkey never "
                              "asked to save" if n not in self.saved else
                              f"{n} changed, though no save of it was asked for")
        now = time.monotonic()
        for p in self.pending:
            if now - p[0] > SAVE_GRACE_S and p[1] is not None:
                raise Failure(f"the save of {p[1]} asked for wrote nothing in {SAVE_GRACE_S} s")
        self.pending = [p for p in self.pending if now - p[0] <= SAVE_GRACE_S]

    @staticmethod
    def explains(asked, n):
        """Whether a save asked for may write n, or n.XXXXXX on its way there."""
        name = asked[1]
        if name is None:
            return bool(SAVE_NAME.match(n)) or bool(SAVE_NAME.match(n[:-7]))
        return n == name or (n.startswith(name + ".") and len(n) == len(name) + 7)

    def scan_saves(self):
        """Takes each whole picture asked for as saved; returns the files new or
        changed that are not yet explained so."""
        waiting = []
        for n in sorted(os.listdir(self.cwd)):
            if n == "program-output.txt":
                continue
            path = os.path.join(self.cwd, n)
            try:
                st = os.stat(path)
            except OSError:
                continue
            sig = (st.st_size, st.st_mtime_ns)
            if self.saved.get(n) == sig:
                continue
            asked = next((p for p in self.pending if p[1] == n), None) or next(
                (p for p in self.pending if p[1] is None and SAVE_NAME.match(n)), None)
            if asked:
                why = whole_picture(path, n)
                # The writer renames a whole file into place: a name that is not
                # whole once there is a broken save.
                self.check(why is None, f"the save of {n}: {why}")
                self.saved[n] = sig
                self.pending.remove(asked)
                self.note("saved", name=n, size=st.st_size)
                continue
            waiting.append(n)
        return waiting

    # --- the run ----------------------------------------------------------------------
    def art_dir(self):
        path = os.path.join(self.args.artefacts, f"monkey-{self.seed}")
        os.makedirs(path, exist_ok=True)
        return path

    def opening(self):
        """The cases every run begins with: a button held at the title, a stroke, a
        button held at the save prompt, a save."""
        self.end_title(hold_first=True)
        self.guided_tool()
        self.guided_save(hold=True)

    def act(self):
        r = self.rng
        self.refresh_geometry()
        choices = [
            (18, "click"), (20, "strip"), (8, "right"), (14, "drag"), (6, "press"),
            (4, "long hold"), (5, "idle"), (6, "keys"), (4, "text"), (5, "undo"),
            (2, "key hold"), (3, "save"), (2, "load"), (6, "tool"), (1, "prompt hold"),
            (1.2, "close"), (0.8, "term"), (0.5, "full screen"),
        ]
        total = sum(w for w, _ in choices)
        pick = r.uniform(0, total)
        for w, what in choices:
            pick -= w
            if pick <= 0:
                break
        self.acts[what] = self.acts.get(what, 0) + 1
        if what == "click":
            self.click(r.randrange(PAGE_W), r.randrange(PAGE_H))
        elif what == "strip":
            seen = self.where()
            if seen[0] == "menu":
                codes = list(self.buttons[seen[1]])
                code = r.choice(codes)
                if code == QUIT and r.random() < 0.8:
                    code = r.choice(codes)
                self.press_button(seen[1], code)
            else:
                self.click(r.randrange(PAGE_W), r.randint(STRIP_TOP, STRIP_TOP + 10))
        elif what == "right":
            self.click(r.randrange(PAGE_W), r.randrange(PAGE_H), button=3)
        elif what == "drag":
            self.drag(with_keys=r.random() < 0.2)
        elif what == "press":
            x, y = r.randrange(PAGE_W), r.randrange(PAGE_H)
            hold = self.uniform("press_s")
            self.xdo(*self.path_to(x, y), "mousedown", 1, "sleep", round(hold / 2, 3),
                     *self.slip(), "sleep", round(hold / 2, 3), "mouseup", 1)
            self.note("press", x=x, y=y, hold=round(hold, 2))
        elif what == "long hold":
            self.xdo(*self.path_to(r.randrange(PAGE_W), r.randrange(PAGE_H)))
            self.hold_still("a button held still", button=r.choice([1, 1, 1, 3]))
        elif what == "idle":
            self.hold_still("idle")
        elif what == "keys":
            self.type_keys([r.choice(KEYS) for _ in range(r.randint(1, 5))])
        elif what == "text":
            ending = [r.choice(["Return", "Escape", "space"])] if r.random() < 0.5 else []
            self.type_keys([KEYSYM.get(c, c) for c in self.new_name()] + ending)
        elif what == "undo":
            self.type_keys([r.choice(["ctrl+z", "ctrl+z", "ctrl+y", "ctrl+shift+z"])
                            for _ in range(r.randint(1, 3))])
        elif what == "key hold":
            self.hold_still("a key held", key=r.choice(HELD_KEYS))
        elif what == "save":
            self.guided_save()
        elif what == "load":
            self.guided_load()
        elif what == "tool":
            self.guided_tool()
        elif what == "prompt hold":
            if self.open_prompt("LOAD" if r.random() < 0.5 else "SAVE"):
                self.hold_still("the left button held at the prompt", button=1)
                self.xdo("key", "Escape")
        elif what == "close":
            self.close_or_term("close")
        elif what == "term":
            self.close_or_term("SIGTERM")
        elif what == "full screen":
            self.type_keys([r.choice(["F11", "alt+Return"])])
            time.sleep(0.5)
            self.refresh_geometry()
        self.pause()

    def close_with_work(self):
        if self.to_main():
            self.guided_tool()
        self.close_or_term("close")

    def ending_checked(self, step):
        """Runs a step, then the checks between steps; an ending the monkey did not
        ask for (its quit button, clicked, or a crash) is checked and the program
        started again."""
        while True:
            try:
                step()
                self.after()
                return
            except Ended:
                pass
            self.check_watch()
            self.ended("its own ending (the quit button)", unsaved=False)
            self.start()
            step = self.end_title

    def after(self):
        self.check_watch()
        self.require_alive()
        try:
            self.title = self.app.window_name()
        except Exception:  # noqa: BLE001
            pass
        self.check_saves()

    def play(self):
        end = self.t0 + self.args.seconds
        self.start()
        self.ending_checked(self.opening)
        while time.monotonic() < end:
            # Past half way, a close with unsaved work, if the dice have given none.
            if self.closes == 0 and self.elapsed() > self.args.seconds * 0.6:
                self.ending_checked(self.close_with_work)
            self.ending_checked(self.act)
        # The last ending, by the window's close; a canvas kept then comes back, and
        # closed unchanged it is not kept again.
        self.title = self.app.window_name()
        self.watch.follow(None)
        self.app.request_close()
        kept = self.ended("the last close", unsaved=self.title.startswith("*"))
        if kept:
            self.start(recover=True)
            self.check_recovered(kept)
            self.watch.follow(None)
            self.app.request_close()
            self.check(self.ended("the close of the recovered canvas", unsaved=False) is None,
                       "the recovered canvas, closed unchanged, was kept again")
        self.check_saves(wait=True)
        leftover = [n for n in os.listdir(self.cwd)
                    if n != "program-output.txt" and n not in self.saved]
        self.check(not leftover, f"the working directory holds {leftover} at the end")

    def keep_failure(self, message):
        """The seed, the sessions, a screenshot, the output and the log."""
        self.watch.stop.set()
        folder = self.art_dir()
        shot = None
        if self.app and self.app.proc.poll() is not None:
            message += f" (the program's exit status: {self.app.proc.returncode})"
        if self.alive():
            try:
                shot = os.path.join(folder, "failure.png")
                self.app.grab().save(shot)
            except Exception:  # noqa: BLE001
                shot = None
            # Its way out syncs the record, so the session plays up to here.
            self.watch.follow(None)
            try:
                os.kill(self.app.proc.pid, signal.SIGTERM)
                self.app.wait_exit(10)
            except ProcessLookupError:
                pass
            except Exception:  # noqa: BLE001
                self.app.proc.kill()
            self.outputs.append(f"--- run {self.starts}, ended after the failure\n"
                                f"{self.app.output()}")
        kept = []
        if os.path.isdir(self.sessions_dir):
            for n in sorted(os.listdir(self.sessions_dir)):
                shutil.copy(os.path.join(self.sessions_dir, n), folder)
                kept.append(os.path.join(folder, n))
        with open(os.path.join(folder, "output.txt"), "w") as f:
            f.write("\n".join(self.outputs))
        self.write_actions(os.path.join(folder, "actions.jsonl"))
        print(f"FAIL: desktop monkey, seed {self.seed}, {self.elapsed():.1f} s in: {message}")
        if kept:
            print(f"  the failing run's session: {kept[-1]}")
            print(f"  replay it: {self.args.duvo} --replay {kept[-1]}")
        else:
            print("  no session was written (the first block is due after a while)")
        if shot:
            print(f"  screenshot: {shot}")
        print(f"  the monkey's actions: {os.path.join(folder, 'actions.jsonl')}")

    def write_actions(self, path):
        with open(path, "w") as f:
            for entry in self.log:
                f.write(json.dumps(entry) + "\n")

    def report(self):
        w = self.watch
        print(f"ok: desktop monkey, seed {self.seed}, {self.elapsed():.0f} s, "
              f"{self.starts} starts, {self.closes} closes or SIGTERMs, "
              f"{self.recovers} canvases recovered, {len(self.saved)} pictures saved")
        print(f"  worst: ping {w.worst_ping * 1000:.0f} ms, CPU {w.worst_cpu:.1%} of a core, "
              f"record {w.worst_record:.0f} bytes a second")
        print("  chosen: " + ", ".join(f"{k} {v}" for k, v in sorted(self.acts.items())))
        print("  events: " + ", ".join(f"{k} {v}" for k, v in sorted(self.counts.items())))

    def close(self):
        self.watch.stop.set()
        if self.app:
            self.app.__exit__(None, None, None)
        self.server.close()
        shutil.rmtree(self.cwd, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--duvo", required=True)
    parser.add_argument("--data", help="the folder of the menu sheet and title "
                        "(default: data/ beside the program)")
    parser.add_argument("--artefacts", required=True)
    parser.add_argument("--seconds", type=float, default=120)
    parser.add_argument("--seed", default="fresh",
                        help="a number, or 'fresh' for one from the clock (printed)")
    parser.add_argument("--actions", help="also write the log of what it did here")
    parser.add_argument("--skip-without-display", action="store_true")
    args = parser.parse_args()
    if args.skip_without_display:
        xsession.require_display()
    args.duvo = os.path.abspath(args.duvo)
    args.artefacts = os.path.abspath(args.artefacts)
    args.data = os.path.abspath(args.data or os.path.join(os.path.dirname(args.duvo), "data"))
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            print(f"FAIL: {tool} is missing (scripts/deps.sh installs it)")
            return 1
    if args.seed == "fresh":
        seed = int.from_bytes(os.urandom(4), "little")
    else:
        try:
            seed = int(args.seed)
        except ValueError:
            parser.error(f"--seed takes a number or 'fresh', not {args.seed!r}")
    if args.seconds <= 0:
        parser.error("--seconds takes a positive number")
    print(f"desktop monkey: seed {seed}, {args.seconds:.0f} s", flush=True)
    os.makedirs(args.artefacts, exist_ok=True)
    monkey = Monkey(args, seed)
    monkey.watch.start()
    status = 0
    try:
        monkey.play()
        monkey.check_watch()
        monkey.report()
        if args.actions:
            monkey.write_actions(args.actions)
    except Failure as e:
        monkey.keep_failure(str(e))
        status = 1
    except Exception:  # noqa: BLE001
        monkey.keep_failure(traceback.format_exc())
        status = 1
    finally:
        monkey.close()
    return status


if __name__ == "__main__":
    sys.exit(main())
