#!/usr/bin/env python3
"""duvo end to end: the real program in a real window, driven with X test input the
way a person's mouse and keyboard reach it, checked against what the screen shows.

    duvo_e2e.py --duvo EXE --source DIR --artefacts DIR [--build DIR] CASE

CASE is one of:
  session  title and key, every menu through its buttons, the colour picker, a
           stroke with every tool button, save (checked byte for byte), load of a
           foreign picture and of the saved one, clear, quit
  close    the window closed from outside at the title, in a menu, in a tool and
           in the prompt: the program ends with status 0 each time
  keep     a stroke, then the window closed: the canvas is kept in the state
           directory, and duvo --recover shows it again
  png      a canvas saved as pic.png read by another program, and a photograph
           PNG loaded in the nearest colours
  install  installs (stripped) into a temporary prefix and starts the installed
           program from another directory until the title shows
  undo     Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z and the UNDO button on a stroke, the
           buttons dimmed when there is nothing to do, a key typed in a menu kept
           from the prompt that follows, and the window's title throughout
Screenshots of each state are kept in the artefacts directory.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

from PIL import Image

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pcx  # noqa: E402
import png_case  # noqa: E402
import xsession  # noqa: E402
from xsession import PAGE_H, PAGE_W, wait_until  # noqa: E402

STRIP_TOP, STRIP_BOTTOM = 201, 211
CANVAS_COLOR = 28
# Sheet rows of each menu's hit map and strip picture, by menu id.
HITMAP_TOP = {1: 17, 2: 30, 3: 43, 4: 58, 5: 71, 6: 87}
STRIP_PICTURE_TOP = {m: t + 139 for m, t in HITMAP_TOP.items()}
MAIN, FILE_MENU = 2, 5
NEXT, PREVIOUS, RIGHT = 113, 89, 999
UNDO, REDO = 52, 53
# The sheet rows of the main strip's undo and redo buttons dimmed.
DIMMED_TOP = 2
# The buttons each menu answers, besides the right button.
MENU_CODES = {2: {39, 47, 79, UNDO, REDO}, 5: {39, 47, 79, 42}, 4: {39, 47, 79, 113, 89},
              6: {39, 47, 79, 158, 33, 113, 89}, 3: {39, 47, 79, 158, 33, 176, 113, 89},
              1: {39, 47, 79, 158, 33, 113, 89}}
RING_NEXT = {4: 6, 6: 3, 3: 1, 1: 4}
RING_PREVIOUS = {v: k for k, v in RING_NEXT.items()}
# The arrow cursor is 16 x 16 from the pointer; a pixel more each way for safety.
CURSOR_BOX = (-1, 17)
SETTLE = 8  # seconds the screen gets to reach an expected state
# The menu's waits, 4 ticks before it reads the mouse and 6 after a click, with a
# margin for the time a frame takes to reach the screen.
MENU_WAIT = 4 / 18.2 + 0.1
CLICK_WAIT = 6 / 18.2


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Sheet:
    """The menu sheet and the title as the program should show them, read with Pillow."""

    def __init__(self, data_dir):
        sheet = Image.open(os.path.join(data_dir, "duvo01.chk"))
        check(sheet.mode == "P" and sheet.size == (PAGE_W, PAGE_H),
              f"menu sheet is {sheet.mode} {sheet.size}, not a 320 x 240 8-bit picture")
        self.pixels = sheet.tobytes()
        self.palette6 = [b >> 2 for b in sheet.getpalette()[:768]]
        self.palette6 += [0] * (768 - len(self.palette6))
        self.rgb = [tuple(c * 255 // 63 for c in self.palette6[3 * i:3 * i + 3])
                    for i in range(256)]
        title = Image.open(os.path.join(data_dir, "duvo02.chk"))
        self.title = title.tobytes() if title.size == (PAGE_W, PAGE_H) else None

    def at(self, x, y):
        return self.pixels[y * PAGE_W + x]

    def strip(self, menu):
        """The strip picture rows of a menu, 11 x 320 indices, 0 see-through."""
        top = STRIP_PICTURE_TOP[menu]
        return [self.at(x, top + k) for k in range(11) for x in range(PAGE_W)]

    def buttons(self, menu):
        """Each button code of a menu's hit map and a screen pixel deep inside it."""
        top = HITMAP_TOP[menu]
        code = [[self.at(x, top + k) for x in range(PAGE_W)] for k in range(11)]
        best = {}
        for k in range(11):
            for x in range(PAGE_W):
                c = code[k][x]
                if c == 0:
                    continue
                # Depth: how many rings of neighbours share the code.
                depth = 0
                while depth < 5:
                    d = depth + 1
                    ring = [(kk, xx) for kk in range(k - d, k + d + 1)
                            for xx in range(x - d, x + d + 1)]
                    if all(0 <= kk < 11 and 0 <= xx < PAGE_W and code[kk][xx] == c
                           for kk, xx in ring):
                        depth = d
                    else:
                        break
                if c not in best or depth > best[c][0]:
                    best[c] = (depth, x, STRIP_TOP + k)
        return {c: (x, y) for c, (_, x, y) in best.items()}


def close_to(a, b, tolerance=4):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def cursor_boxes(points):
    return [(x + CURSOR_BOX[0], y + CURSOR_BOX[0], x + CURSOR_BOX[1], y + CURSOR_BOX[1])
            for x, y in points]


def in_boxes(x, y, boxes):
    return any(x0 <= x <= x1 and y0 <= y <= y1 for x0, y0, x1, y1 in boxes)


def mismatches(page, expected, ignore=(), limit=5):
    """Pixels where the page differs from the expected RGB (None: anything goes)."""
    got = page.load()
    bad = []
    for y in range(PAGE_H):
        for x in range(PAGE_W):
            want = expected[y * PAGE_W + x]
            if want is None or in_boxes(x, y, ignore):
                continue
            if isinstance(want, set):
                if not any(close_to(got[x, y], w) for w in want):
                    bad.append((x, y, got[x, y], want))
            elif not close_to(got[x, y], want):
                bad.append((x, y, got[x, y], want))
            if len(bad) >= limit:
                return bad
    return bad


class Run:
    """One program run on a private display, with the state its screen should show."""

    def __init__(self, args, name, argv=None, cwd=None, data_dir=None, env=None):
        self.args = args
        self.name = name
        self.shots = 0
        self.server = xsession.XServer(1024, 768)
        self.cwd = cwd or os.path.join(args.artefacts, name)
        os.makedirs(self.cwd, exist_ok=True)
        try:
            self.sheet = Sheet(data_dir or os.path.join(args.source, "data"))
            self.app = xsession.App(self.server, argv or [args.duvo], self.cwd, env)
        except Exception:
            self.server.close()
            raise
        self.pointer = (160, 120)  # where the kit starts it
        self.canvas = [self.sheet.rgb[CANVAS_COLOR]] * (PAGE_W * PAGE_H)
        self.menu = None
        self.ready = 0.0  # when the open menu will read the mouse
        # Whether there is a step to undo or redo: the main strip's buttons show it.
        self.can_undo = False
        self.can_redo = False

    def close(self):
        self.app.__exit__(None, None, None)
        self.server.close()

    def shot(self, label, image=None):
        self.shots += 1
        path = os.path.join(self.args.artefacts, f"{self.name}-{self.shots:02d}-{label}.png")
        (image or self.app.grab()).save(path)
        return path

    # --- what the screen should show --------------------------------------------
    def expected(self, menu=None, canvas=True):
        """The screen: the canvas as modelled (or anything, when not canvas) with the
        strip of the menu laid over it."""
        screen = list(self.canvas) if canvas else [None] * (PAGE_W * PAGE_H)
        if menu is not None:
            strip = self.sheet.strip(menu)
            dim = set()
            if menu == MAIN:
                dim = {c for c, able in ((UNDO, self.can_undo), (REDO, self.can_redo))
                       if not able}
            for k in range(11):
                for x in range(PAGE_W):
                    c = strip[k * PAGE_W + x]
                    if self.sheet.at(x, HITMAP_TOP[MAIN] + k) in dim:
                        c = self.sheet.at(x, DIMMED_TOP + k) or c
                    if c:
                        screen[(STRIP_TOP + k) * PAGE_W + x] = self.sheet.rgb[c]
        return screen

    def wait_screen(self, expected, what, ignore=None):
        ignore = cursor_boxes([self.pointer]) if ignore is None else ignore
        last = []

        def matches():
            page = self.app.page()
            last[:] = [page, mismatches(page, expected, ignore)]
            return not last[1]

        if not wait_until(matches, SETTLE, 0.1):
            self.shot("unexpected", last[0])
            raise Failure(f"{what}: screen differs, e.g. (x, y, seen, wanted) {last[1][:3]}")
        return last[0]

    def wait_menu(self, menu, what, canvas=True, fresh=True):
        """Waits for a menu to show. fresh: it was not on the screen just before, so
        its 4-tick wait began when it showed; otherwise the press's own pacing holds."""
        self.wait_screen(self.expected(menu, canvas), f"{what}: menu {menu}")
        if fresh:
            self.ready = time.monotonic() + MENU_WAIT
        self.menu = menu

    # --- input --------------------------------------------------------------------
    def click(self, x, y, button=1):
        self.app.click(x, y, button)
        self.pointer = (x, y)

    def press(self, code, then_menu=None, fresh=True):
        """Clicks a button of the open menu (RIGHT: the right button) and, when
        then_menu is given, waits for that menu to be shown."""
        # The menu reads the mouse only after its 4-tick wait: a click before that
        # would be lost, as a person's would.
        time.sleep(max(0.0, self.ready - time.monotonic()))
        self.ready = time.monotonic() + CLICK_WAIT + MENU_WAIT + 0.2
        if code == RIGHT:
            x, y = self.pointer
            self.click(x, y, 3)
        else:
            buttons = self.sheet.buttons(self.menu)
            check(code in buttons, f"menu {self.menu} has no button {code}")
            self.click(*buttons[code])
        if then_menu is not None:
            self.wait_menu(then_menu, f"after button {code} of menu {self.menu}", fresh=fresh)

    def park(self):
        """Puts the pointer below the strip, where the canvas is known."""
        self.app.move(300, 228)
        self.pointer = (300, 228)

    def take_canvas(self, rows):
        """Takes the canvas rows from the screen after painting, with the menu open
        and the pointer parked below the strip."""
        self.park()
        time.sleep(0.3)
        page = self.app.page().load()
        for y in rows:
            for x in range(PAGE_W):
                self.canvas[y * PAGE_W + x] = page[x, y]

    # --- start ---------------------------------------------------------------------
    def title_and_key(self, early_key=False):
        self.app.wait_window("duvo")
        shown = time.monotonic()
        if early_key:
            # The window opens before the pictures load and the 12-tick pause: a key
            # now is discarded, and the title stays.
            self.app.key("a")
            early_key = time.monotonic() - shown < 0.3
        check(self.app.scale == 2 and (self.app.width, self.app.height) == (640, 480),
              f"window {self.app.width} x {self.app.height} on a 1024 x 768 desktop, "
              "not the page at scale 2")
        title = [self.sheet.rgb[c] for c in self.sheet.title] if self.sheet.title else None
        if title:
            self.wait_screen(title, "title in the menu sheet's palette", ignore=[])
        self.shot("title")
        time.sleep(1.0)
        if early_key and title:
            check(not mismatches(self.app.page(), title), "a key during the pause ended the title")
        self.app.key("space")
        self.wait_menu(MAIN, "after the key at the title")
        self.shot("main-menu")

    def end(self, how):
        check(wait_until(lambda: self.app.proc.poll() is not None, 10) is not None,
              f"{how}: the program is still running")
        status = self.app.wait_exit()
        check(status == 0, f"{how}: exit status {status}")
        check(not self.app.window_exists(), f"{how}: the window is still there")


# --- the session ---------------------------------------------------------------------

def walk_menus(run):
    # The right button in the main menu: the main menu again, nothing else changed.
    run.press(RIGHT, MAIN, fresh=False)
    run.press(47, 4)
    for names, ring in (("next", RING_NEXT), ("previous", RING_PREVIOUS)):
        start = run.menu
        for _ in range(4):
            run.press(NEXT if names == "next" else PREVIOUS, ring[run.menu])
            run.shot(f"menu-{run.menu}")
        check(run.menu == start, f"{names} four times did not come back")
    run.press(RIGHT, MAIN)
    run.press(39, FILE_MENU)
    run.shot("file-menu")
    run.press(RIGHT, MAIN)
    for menu in (1, 2, 3, 4, 5, 6):
        codes = set(run.sheet.buttons(menu))
        check(MENU_CODES[menu] <= codes,
              f"menu {menu}'s hit map lacks {sorted(MENU_CODES[menu] - codes)}")


def picker_view(run, swatch):
    view = list(run.canvas)
    for y in range(1, 37):
        for x in range(3, 316):
            view[y * PAGE_W + x] = run.sheet.rgb[run.sheet.at(x + 4, y + 104)]
    for y in range(7, 15):
        for x in range(156, 308):
            view[y * PAGE_W + x] = run.sheet.rgb[swatch]
    return view


def pick_colours(run):
    """Picks colour 28 from the picture, then a colour of the panel; returns it."""
    run.press(79)
    run.wait_screen(picker_view(run, 1), "picker view with swatch colour 1")
    run.shot("picker")
    run.click(150, 120)
    run.wait_screen(picker_view(run, CANVAS_COLOR), "colour picked from the picture")
    # A panel colour far from the canvas and the strips: deep inside a patch of it.
    canvas = run.sheet.rgb[CANVAS_COLOR]
    choice = None
    for y in range(3, 35):
        for x in range(5, 314):
            if 150 <= x <= 313 and 5 <= y <= 16:
                continue  # the swatch and a margin around it
            c = run.sheet.at(x + 4, y + 104)
            rgb = run.sheet.rgb[c]
            if sum(abs(p - q) for p, q in zip(rgb, canvas)) < 150 or rgb in (
                    run.sheet.rgb[254], run.sheet.rgb[0]):
                continue
            if all(run.sheet.at(xx + 4, yy + 104) == c
                   for yy in range(y - 2, y + 3) for xx in range(x - 2, x + 3)):
                choice = (x, y, c)
                break
        if choice:
            break
    check(choice, "the palette panel offers no colour that stands out from the canvas")
    x, y, colour = choice
    run.click(x, y)
    run.wait_screen(picker_view(run, colour), f"colour {colour} picked from the panel")
    run.shot("picked")
    run.press(RIGHT, MAIN)
    return colour


# Every tool button, and the colours its stroke may leave (None: any).
def tool_table(cc):
    ramp = set(range(16, 29))
    return [
        (4, 39, {cc}), (4, 47, {cc}), (4, 79, {cc}),
        (6, 39, {cc}), (6, 47, {cc}), (6, 79, None), (6, 158, {cc}), (6, 33, {cc} | ramp),
        (3, 39, {cc}), (3, 47, None), (3, 79, None), (3, 158, {254}), (3, 33, ramp),
        (3, 176, None),
        (1, 39, {cc}), (1, 47, None), (1, 79, None), (1, 158, {92, 31, 68}), (1, 33, None),
    ]


def paint_with_every_tool(run, cc):
    run.press(47, 4)
    for n, (menu, code, colours) in enumerate(tool_table(cc)):
        while run.menu != menu:
            run.press(NEXT)
            run.wait_menu(RING_NEXT[run.menu], "walking to the next tool menu", canvas=False)
        cx, cy = 32 + 64 * (n % 5), 18 + 37 * (n // 5)
        before = run.app.page()
        pointer_before = run.pointer
        run.press(code)
        time.sleep(0.5)  # the click's 6 ticks; the tool then waits for the left button
        path = [(cx - 20 + 5 * i, cy) for i in range(9)]
        run.app.drag(path)
        run.pointer = path[-1]
        time.sleep(0.1)
        run.click(*path[-1], button=3)
        run.can_undo = True
        run.wait_menu(menu, f"after a stroke with button {code} of menu {menu}", canvas=False)
        after = run.app.page()
        ignore = cursor_boxes([pointer_before, run.pointer])
        b, a = before.load(), after.load()
        changed = [(x, y) for y in range(STRIP_TOP) for x in range(PAGE_W)
                   if not in_boxes(x, y, ignore) and not close_to(b[x, y], a[x, y])]
        what = f"button {code} of menu {menu}"
        check(changed, f"{what}: the stroke painted nothing")
        far = [(x, y) for x, y in changed if abs(x - cx) > 80 or abs(y - cy) > 70]
        check(not far, f"{what}: painted far from the stroke, at {far[:3]}")
        if colours is not None:
            allowed = [run.sheet.rgb[c] for c in colours]
            wrong = [(x, y, a[x, y]) for x, y in changed
                     if not any(close_to(a[x, y], w) for w in allowed)]
            check(not wrong, f"{what}: painted colours other than {sorted(colours)}: "
                  f"{wrong[:3]}")
        if (menu, code) == (6, 39):
            # The freehand line joins the polled points: the whole path is painted.
            gaps = [x for x in range(cx - 20, cx + 21)
                    if not in_boxes(x, cy, ignore) and not close_to(a[x, cy], run.sheet.rgb[cc])]
            check(not gaps, f"freehand line has gaps at columns {gaps[:5]}")
    run.shot("painted-in-menu-1")
    run.take_canvas(range(STRIP_TOP))
    run.press(RIGHT, MAIN)
    # The README's picture: the painted canvas with a menu open.
    run.press(47, 4)
    run.park()
    time.sleep(0.3)
    run.shot("painted-with-menu")
    run.press(RIGHT, MAIN)


def prompt_view(run):
    """The prompt over the canvas; glyph cells may hold their ink or their ground."""
    view = picker_view(run, 0)
    face, box, ink, title_ink = (run.sheet.rgb[c] for c in (29, 254, 49, 254))
    for y in range(5, 30):
        for x in range(8, 311):
            view[y * PAGE_W + x] = face
    for y in range(10, 26):
        for x in range(50, 308):
            view[y * PAGE_W + x] = box
    for y in range(16, 24):
        for x in range(16, 48):
            view[y * PAGE_W + x] = {face, title_ink}
        for x in range(64, 168):
            view[y * PAGE_W + x] = {box, ink}
    return view


def field_cells_inked(run, page):
    """Which of the 13 cells of the name field hold any glyph pixel."""
    p = page.load()
    box = run.sheet.rgb[254]
    return [any(not close_to(p[64 + 8 * c + i, 16 + j], box) for i in range(8) for j in range(8))
            for c in range(13)]


def open_prompt(run, code, what):
    run.press(code)
    page = run.wait_screen(prompt_view(run), f"{what} prompt", ignore=[])
    return page


def save_and_check(run):
    run.press(39, FILE_MENU)
    page = open_prompt(run, 47, "save")
    p = page.load()
    title_ink = sum(1 for y in range(16, 24) for x in range(16, 48)
                    if close_to(p[x, y], run.sheet.rgb[254]))
    check(title_ink > 20, "the prompt shows no title")
    check(not any(field_cells_inked(run, page)), "the first prompt's name field is not empty")
    run.app.key("Return")  # refused while the name is empty
    time.sleep(0.5)
    run.app.type("e2e.pcx")
    time.sleep(0.3)
    run.shot("save-prompt")
    run.app.key("Return")
    run.wait_menu(FILE_MENU, "after the save")
    path = os.path.join(run.cwd, "e2e.pcx")
    check(wait_until(lambda: os.path.exists(path), 5), "the save wrote no e2e.pcx")
    with open(path, "rb") as f:
        data = f.read()
    shutil.copy(path, os.path.join(run.args.artefacts, "session-saved.pcx"))
    check(data[:128] == pcx.expected_header(),
          f"header differs: {data[:128].hex()} vs {pcx.expected_header().hex()}")
    pixels, used = pcx.decode_rows(data[128:], PAGE_W, PAGE_H)
    rows = data[128:128 + used]
    encoded = b"".join(pcx.encode_row(pixels[y * PAGE_W:(y + 1) * PAGE_W]) for y in range(PAGE_H))
    check(rows == encoded, "the rows are not encoded as runs of at most 63 within each row")
    check(data[128 + used:] == pcx.palette_bytes(run.sheet.palette6),
          f"after the rows come {len(data) - 128 - used} bytes, not the 769-byte palette")
    shown = [run.sheet.rgb[c] for c in pixels]
    bad = [(i % PAGE_W, i // PAGE_W) for i in range(PAGE_W * PAGE_H)
           if not close_to(shown[i], run.canvas[i])]
    check(not bad, f"saved pixels differ from the canvas on screen, e.g. at {bad[:3]}")
    with Image.open(path) as other:
        check(other.size == (PAGE_W, PAGE_H) and other.tobytes() == pixels,
              "another reader decodes the saved file differently")
    return pixels


def foreign_picture(path):
    """A 160 x 100 picture made by another program, with a palette of its own."""
    w, h = 160, 100
    image = Image.new("P", (w, h))
    image.putdata([(x // 8 + 20 * (y // 10) + (x + y) % 3) % 256 for y in range(h) for x in range(w)])
    image.putpalette([(255 - i) % 256 for i in range(256) for _ in range(3)])
    image.save(path, format="PCX")
    return image.tobytes(), w, h


def load_and_check(run, saved):
    fpixels, fw, fh = foreign_picture(os.path.join(run.cwd, "foreign.pcx"))
    # A missing file: the prompt stays, with the message in the field.
    page = open_prompt(run, 39, "load")
    check(field_cells_inked(run, page)[:7] == [True] * 7, "the load prompt does not offer e2e.pcx")
    run.app.type("nope.pcx")
    run.app.key("Return")
    time.sleep(1.0)
    page = run.wait_screen(prompt_view(run), "prompt after a missing file", ignore=[])
    inked = field_cells_inked(run, page)
    check(inked[11] and not inked[12], f"no 12-character message in the field: {inked}")
    run.shot("load-not-found")
    # Typed over the message, with Space cutting its tail.
    run.app.type("foreign.pcx")
    run.app.key("space", "Return")
    for y in range(fh):
        for x in range(fw):
            run.canvas[y * PAGE_W + x] = run.sheet.rgb[fpixels[y * fw + x]]
    run.wait_menu(FILE_MENU, "after loading a foreign picture")
    run.shot("loaded-foreign")
    return fpixels


def clear_and_reload(run, cc, saved):
    run.press(79)
    run.canvas = [run.sheet.rgb[cc]] * (PAGE_W * PAGE_H)
    run.wait_menu(FILE_MENU, f"after clear to colour {cc}")
    run.shot("cleared")
    open_prompt(run, 39, "load")
    run.app.type("e2e.pcx")
    run.app.key("space", "Return")
    run.canvas = [run.sheet.rgb[c] for c in saved]
    run.wait_menu(FILE_MENU, "after loading the saved picture back")
    run.shot("reloaded")


def case_session(args):
    run = Run(args, "session")
    try:
        run.title_and_key(early_key=True)
        walk_menus(run)
        cc = pick_colours(run)
        paint_with_every_tool(run, cc)
        saved = save_and_check(run)
        load_and_check(run, saved)
        clear_and_reload(run, cc, saved)
        run.press(42)
        run.end("quit")
    finally:
        run.close()


# --- undo and redo ----------------------------------------------------------------------

def wait_title(run, title):
    seen = []

    def named():
        seen[:] = [run.app.window_name()]
        return seen[0] == title
    check(wait_until(named, SETTLE, 0.1), f"window title {seen[0]!r}, not {title!r}")


def case_undo(args):
    run = Run(args, "undo")
    try:
        run.title_and_key()
        wait_title(run, "duvo")
        blank = list(run.canvas)
        # A stroke of the freehand line in tool menu 6.
        run.press(47, 4)
        run.press(NEXT, 6)
        run.press(39)
        time.sleep(0.5)
        path = [(60 + 10 * i, 80 + (i % 3) * 6) for i in range(12)]
        run.app.drag(path)
        run.pointer = path[-1]
        time.sleep(0.1)
        run.click(*path[-1], button=3)
        run.wait_menu(6, "after the stroke", canvas=False)
        run.take_canvas(range(STRIP_TOP))
        stroked = list(run.canvas)
        check(stroked != blank, "the stroke painted nothing")
        wait_title(run, "*untitled \u2013 duvo")
        run.shot("stroke")

        # The keys, with the tool menu waiting.
        for keys, canvas, what in ((("ctrl+z",), blank, "Ctrl+Z"),
                                   (("ctrl+y",), stroked, "Ctrl+Y"),
                                   (("ctrl+z", "ctrl+shift+z"), stroked, "Ctrl+Shift+Z")):
            run.app.key(*keys)
            run.canvas = canvas
            run.wait_screen(run.expected(6), f"after {what}")
        run.shot("redone")

        # The buttons: UNDO lit and REDO dimmed, then the other way round.
        run.can_undo, run.can_redo = True, False
        run.press(RIGHT, MAIN)
        run.shot("undo-lit")
        run.press(UNDO)
        run.canvas = blank
        run.can_undo, run.can_redo = False, True
        run.wait_menu(MAIN, "after the UNDO button")
        run.shot("undone-by-button")
        wait_title(run, "duvo")

        # Keys typed while the file menu waits never reach the save prompt.
        run.press(39, FILE_MENU)
        run.app.type("x")
        run.app.key("Escape", "Return")
        time.sleep(0.3)
        page = open_prompt(run, 47, "save after keys typed in the menu")
        check(not any(field_cells_inked(run, page)), "a key typed in the menu reached the prompt")
        time.sleep(0.5)
        page = run.wait_screen(prompt_view(run), "the save prompt still open", ignore=[])
        run.app.type("u.pcx")
        run.app.key("Return")
        run.wait_menu(FILE_MENU, "after the save")
        check(wait_until(lambda: os.path.exists(os.path.join(run.cwd, "u.pcx")), 5),
              "the save wrote no u.pcx")
        wait_title(run, "u.pcx \u2013 duvo")
        run.press(42)
        run.end("quit")
    finally:
        run.close()


# --- closing from outside -------------------------------------------------------------

def to_title(run):
    run.app.wait_window("duvo")
    time.sleep(0.5)


def to_main(run):
    run.title_and_key()


def to_tool(run):
    run.title_and_key()
    run.press(47, 4)
    run.press(39)
    time.sleep(0.5)
    run.app.drag([(100, 100), (110, 100)])


def to_prompt(run):
    run.title_and_key()
    run.press(39, FILE_MENU)
    open_prompt(run, 47, "save")
    run.app.type("ab")


def case_close(args):
    failures = []
    for name, reach in (("title", to_title), ("main-menu", to_main), ("tool", to_tool),
                        ("prompt", to_prompt)):
        run = Run(args, f"close-{name}")
        try:
            reach(run)
            run.shot("before-close")
            run.app.request_close()
            run.end(f"window closed at the {name}")
        except Failure as e:
            failures.append(str(e))
        finally:
            run.close()
    check(not failures, "; ".join(failures))


# --- the kept canvas ----------------------------------------------------------------

def kept_files(state_home):
    folder = os.path.join(state_home, "duvo")
    # The run's record has a directory of its own there.
    return sorted(os.path.join(folder, n) for n in os.listdir(folder) if n != "sessions") \
        if os.path.isdir(folder) else []


def case_keep(args):
    state_home = tempfile.mkdtemp(prefix="duvo-e2e-state-")
    env = {"XDG_STATE_HOME": state_home}
    try:
        run = Run(args, "keep-close", env=env)
        try:
            run.title_and_key()
            run.press(47, 4)
            run.press(NEXT, 6)
            run.press(39)  # the freehand line
            time.sleep(0.5)
            run.app.drag([(60 + 10 * i, 80 + 3 * i) for i in range(12)])
            run.click(180, 120, button=3)
            run.wait_menu(6, "after the stroke", canvas=False)
            run.take_canvas(range(STRIP_TOP))
            run.shot("painted")
            run.app.request_close()
            run.end("window closed with unsaved work")
            kept = kept_files(state_home)
            output = run.app.output()
        finally:
            run.close()
        check(len(kept) == 1, f"kept {kept}, not one canvas")
        check(output == f"duvo: unsaved canvas kept as {kept[0]}\n", f"printed {output!r}")
        with open(kept[0], "rb") as f:
            data = f.read()
        pixels, _ = pcx.decode_rows(data[128:], PAGE_W, PAGE_H)
        shown = [run.sheet.rgb[c] for c in pixels]
        bad = [(i % PAGE_W, i // PAGE_W) for i in range(PAGE_W * PAGE_H)
               if not close_to(shown[i], run.canvas[i])]
        check(not bad, f"the kept canvas differs from the screen, e.g. at {bad[:3]}")
        check(any(c != CANVAS_COLOR for c in pixels), "the kept canvas holds no stroke")

        run = Run(args, "keep-recover", argv=[args.duvo, "--recover"], env=env)
        try:
            run.canvas = shown
            run.title_and_key()  # waits for the main menu over the kept canvas
            run.shot("recovered")
            run.app.request_close()
            run.end("recovered canvas closed unchanged")
            output = run.app.output()
        finally:
            run.close()
        check(output == "", f"an unchanged recovered canvas printed {output!r}")
        check(kept_files(state_home) == kept, "an unchanged recovered canvas was kept again")
    finally:
        shutil.rmtree(state_home, ignore_errors=True)


def case_png(args):
    run = Run(args, "png")
    try:
        png_case.run_case(run, sys.modules[__name__])
    finally:
        run.close()


# --- installation ------------------------------------------------------------------------

def case_install(args):
    check(args.build, "install needs --build")
    prefix = tempfile.mkdtemp(prefix="duvo-prefix-")
    elsewhere = tempfile.mkdtemp(prefix="duvo-elsewhere-")
    try:
        # As the README installs it: stripped of the build's debugging symbols.
        subprocess.run(["cmake", "--install", args.build, "--strip", "--prefix", prefix],
                       check=True, capture_output=True, text=True)
        for part in ("bin/duvo", "share/duvo/duvo01.chk", "share/duvo/duvo02.chk",
                     "share/applications/duvo.desktop",
                     "share/icons/hicolor/64x64/apps/duvo.png", "share/man/man1/duvo.1"):
            check(os.path.isfile(os.path.join(prefix, part)), f"install lacks {part}")
        sections = subprocess.run(["readelf", "-S", os.path.join(prefix, "bin/duvo")],
                                  check=True, capture_output=True, text=True).stdout
        check(".debug_" not in sections and ".symtab" not in sections,
              "the installed program keeps debugging symbols")
        with open(os.path.join(prefix, "share/applications/duvo.desktop")) as f:
            entry = dict(line.strip().split("=", 1) for line in f if "=" in line)
        # Started from the menu, it opens its window and no terminal beside it.
        check(entry.get("Exec") == "duvo %f" and entry.get("Icon") == "duvo"
              and entry.get("Type") == "Application" and entry.get("Terminal") == "false",
              f"desktop entry: {entry}")
        check(entry.get("MimeType") == "image/x-pcx;image/vnd.zbrush.pcx;image/png;image/gif;",
              f"desktop entry's types: {entry.get('MimeType')}")
        for size in (16, 32, 48, 64, 128, 256):
            icon_path = f"share/icons/hicolor/{size}x{size}/apps/duvo.png"
            check(os.path.isfile(os.path.join(prefix, icon_path)), f"install lacks {icon_path}")
            with Image.open(os.path.join(prefix, icon_path)) as icon:
                check(icon.size == (size, size), f"{size} px icon is {icon.size}")
        run = Run(args, "install", argv=[os.path.join(prefix, "bin/duvo")], cwd=elsewhere,
                  data_dir=os.path.join(prefix, "share/duvo"))
        try:
            run.title_and_key()
            run.app.request_close()
            run.end("installed program closed")
        finally:
            run.close()
    finally:
        shutil.rmtree(prefix, ignore_errors=True)
        shutil.rmtree(elsewhere, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--duvo", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--artefacts", required=True)
    parser.add_argument("--build")
    parser.add_argument("case", choices=("session", "close", "keep", "png", "install",
                                         "undo"))
    args = parser.parse_args()
    for name in ("duvo", "source", "artefacts", "build"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
    xsession.require_display()
    for tool in ("Xvfb", "xdotool", "import"):
        check(shutil.which(tool), f"{tool} is missing (scripts/deps.sh installs it)")
    os.makedirs(args.artefacts, exist_ok=True)
    try:
        {"session": case_session, "close": case_close, "keep": case_keep,
         "png": case_png,
         "install": case_install, "undo": case_undo}[args.case](args)
    except Failure as e:
        print(f"FAIL ({args.case}): {e}\nscreenshots in {args.artefacts}")
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    print(f"ok ({args.case}); screenshots in {args.artefacts}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
