#!/usr/bin/env python3
"""duvo beside other paint programs in real windows under Xvfb, with the same input.

The programs run round-robin: one run of each in turn, then the next round, so a
busy moment of the shared machine falls on all of them alike. For each program and
run, on a fresh Xvfb display of its own:
  ready  time from the start of the process to the first frame: a window mapped
         whose picture is not all one colour (the black root and a window's plain
         background fill do not count), found with a light probe: a few rows of
         the window, read every millisecond;
  idle   per cent of one core over 10 s with no input, every program in the same
         kind of state: after one Space key (it ends duvo's title and GrafX2's
         splash), with its freehand tool picked and the pointer resting over the
         middle of its window;
  drag   per cent of one core over 10 s of a drag with that freehand tool: the left
         button held and the pointer moved 60 times a second round a circle in the
         middle of the window (duvo: the freehand line of tool menu 6, picked by
         three clicks; mtPaint: its paint tool, picked by one click; GrafX2 and
         Tux Paint start with a freehand brush);
  peak   peak resident memory (VmHWM) at the end of the run.
CPU time is the sum of the process's threads' run time (/proc/PID/task/*/schedstat,
in nanoseconds), cross-checked with utime + stime of /proc/PID/stat, whose 10 ms
ticks alone are too coarse for figures of a tenth of a per cent.

Also runs duvo_poll_rate (the kit's mouse_state in a loop) with the pointer idle,
and with the left button held both on a quiet core and on a core shared with two
busy processes. Prints and writes one JSON document of every run and the medians.
"""
import argparse
import ctypes
import ctypes.util
import json
import math
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SCREEN = (1280, 1024)
PHASE_SECONDS = 10.0
MOVES_PER_SECOND = 60
SOFTWARE_ENV = {"SDL_FRAMEBUFFER_ACCELERATION": "0", "SDL_RENDER_DRIVER": "software"}
CLK_TCK = os.sysconf("SC_CLK_TCK")

# --- Xlib through ctypes: the window tree and screenshots, without extra packages ---


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                            ctypes.POINTER(ctypes.c_uint)]
xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                      ctypes.POINTER(XWindowAttributes)]
xlib.XGetImage.restype = ctypes.POINTER(XImage)
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
xlib.XFree.argtypes = [ctypes.c_void_p]
# A window can vanish between the tree walk and the look at it; Xlib's default
# handler would end this script for that.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
    lambda d, e: 0)
xlib.XSetErrorHandler(ERROR_HANDLER)
IS_VIEWABLE, INPUT_OUTPUT, Z_PIXMAP, ALL_PLANES = 2, 1, 2, 0xFFFFFFFF


class XDisplay:
    def __init__(self, name):
        self.d = xlib.XOpenDisplay(name.encode())
        if not self.d:
            raise OSError(f"cannot open display {name}")
        self.root = xlib.XDefaultRootWindow(self.d)

    def close(self):
        xlib.XCloseDisplay(self.d)

    def largest_window(self):
        """(x, y, w, h) of the largest viewable top-level window, or None."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not xlib.XQueryTree(self.d, self.root, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(n)):
            return None
        best = None
        for i in range(n.value):
            a = XWindowAttributes()
            if not xlib.XGetWindowAttributes(self.d, children[i], ctypes.byref(a)):
                continue
            if a.map_state != IS_VIEWABLE or a.class_ != INPUT_OUTPUT:
                continue
            if a.width < 64 or a.height < 64:
                continue
            if best is None or a.width * a.height > best[2] * best[3]:
                best = (a.x, a.y, a.width, a.height)
        if children:
            xlib.XFree(children)
        return best

    def grab(self, x, y, w, h):
        """The pixels of a screen rectangle, 4 bytes each, or None."""
        img = xlib.XGetImage(self.d, self.root, x, y, w, h, ALL_PLANES, Z_PIXMAP)
        if not img:
            return None
        i = img.contents
        data = ctypes.string_at(i.data, i.bytes_per_line * i.height)
        xlib.XDestroyImage(img)
        return data


# Rows of the window the probe reads while waiting for the first frame: a few
# spread over its height, so the X server is not loaded by whole-window copies.
PROBE_ROWS = (0.2, 0.4, 0.6, 0.8)


def probe_shows_picture(xd, win):
    """Whether any probe row of the window holds more than one colour, or rows
    differ from each other."""
    x, y, w, h = win
    rows = [xd.grab(x, y + min(h - 1, int(h * f)), w, 1) for f in PROBE_ROWS]
    if any(r is None for r in rows):
        return False
    return any(not one_colour(r) for r in rows) or \
        len({r[:3] for r in rows}) > 1


def one_colour(data):
    """Whether a 32-bit screenshot holds a single colour (pad bytes ignored)."""
    if not data:
        return True
    first = data[:3]
    # Compare the three colour bytes of every pixel with the first pixel's.
    return data[0::4] == first[0:1] * (len(data) // 4) and \
        data[1::4] == first[1:2] * (len(data) // 4) and \
        data[2::4] == first[2:3] * (len(data) // 4)


# --- Processes ---------------------------------------------------------------------


def cpu_ns(pid):
    """CPU time of a process so far, in nanoseconds."""
    sched = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    sched += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])  # utime, stime
    except OSError:
        return None
    # A thread that ended takes its schedstat with it but stays in utime + stime.
    return max(sched, ticks * 1_000_000_000 // CLK_TCK)


def peak_rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def start_xvfb():
    for _ in range(50):
        n = random.randint(100, 899)
        if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        name = f":{n}"
        p = subprocess.Popen(["Xvfb", name, "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                              "-nolisten", "tcp", "-br", "-noreset"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            time.sleep(0.05)
            if p.poll() is not None:
                break
            d = xlib.XOpenDisplay(name.encode())
            if d:
                xlib.XCloseDisplay(d)
                return p, name
        p.kill()
        p.wait()
    raise RuntimeError("no Xvfb display could be started")


def stop(p, grace=3.0):
    if p.poll() is None:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(grace)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def xdotool(display, *args):
    subprocess.run(["xdotool", *map(str, args)], env={**os.environ, "DISPLAY": display},
                   check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wait_quiet(pid, limit=15.0, window=0.5, below=0.05):
    """Waits until the process uses under `below` of a core over `window` seconds."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        c0, t0 = cpu_ns(pid), time.monotonic()
        time.sleep(window)
        c1, t1 = cpu_ns(pid), time.monotonic()
        if c0 is None or c1 is None:
            return
        if (c1 - c0) / 1e9 / (t1 - t0) < below:
            return


def duvo_at_main_menu(duvo, xd, display, env, cwd):
    """Starts duvo and brings it to its main menu, resting: its first frame, then
    Space to end the title. Returns the process and its window."""
    p = subprocess.Popen([duvo], env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    t0, win = time.monotonic(), None
    while time.monotonic() - t0 < 30 and p.poll() is None:
        win = xd.largest_window()
        if win and not one_colour(xd.grab(*win)):
            break
        time.sleep(0.01)
    else:
        stop(p)
        raise RuntimeError(f"{duvo}: no frame within 30 s")
    time.sleep(1.0)
    xdotool(display, "key", "space")
    time.sleep(1.0)
    wait_quiet(p.pid, limit=5)
    return p, xd.largest_window() or win


def cpu_percent_over(pid, action):
    """Per cent of one core that the process used while action() ran."""
    c0, t0 = cpu_ns(pid), time.monotonic()
    action()
    c1, t1 = cpu_ns(pid), time.monotonic()
    if c0 is None or c1 is None:
        return None
    return 100.0 * (c1 - c0) / 1e9 / (t1 - t0)


# --- duvo's menus: where its buttons are, from the hit maps of its menu sheet -------

MAIN_MENU_HIT_ROWS = 30   # first hit-map row of the main menu in the sheet
TOOL_MENU_4_HIT_ROWS = 58
TOOL_MENU_6_HIT_ROWS = 87
STRIP_TOP = 201           # the strip area's first screen row
TOOLS_CODE = 47           # main menu: to tool menu 4
NEXT_CODE = 113           # tool menu 4: on to tool menu 6
FREEHAND_CODE = 39        # tool menu 6: the freehand line


def button_centre(sheet, first_row, code):
    """Canvas pixel at the middle of the button with this code, or None."""
    from PIL import Image
    im = Image.open(sheet)
    im.load()
    px = im.load()
    xs, ys = [], []
    for k in range(11):
        for x in range(320):
            if px[x, first_row + k] == code:
                xs.append(x)
                ys.append(k)
    if not xs:
        return None
    return (sorted(xs)[len(xs) // 2], STRIP_TOP + sorted(ys)[len(ys) // 2])


def canvas_to_screen(win, point):
    """Screen position of a canvas pixel in duvo's window, scaled and centred."""
    x, y, w, h = win
    s = min(w / 320, h / 240)
    ox, oy = (w - 320 * s) / 2, (h - 240 * s) / 2
    return (int(x + ox + (point[0] + 0.5) * s), int(y + oy + (point[1] + 0.5) * s))


def duvo_to_freehand(display, win, ctx):
    for first_row, code in ((MAIN_MENU_HIT_ROWS, TOOLS_CODE),
                            (TOOL_MENU_4_HIT_ROWS, NEXT_CODE),
                            (TOOL_MENU_6_HIT_ROWS, FREEHAND_CODE)):
        p = button_centre(ctx["sheet"], first_row, code)
        if p is None:
            raise RuntimeError(f"no button {code} in the menu sheet")
        sx, sy = canvas_to_screen(win, p)
        xdotool(display, "mousemove", sx, sy, "sleep", 0.3, "mousedown", 1, "sleep",
                0.2, "mouseup", 1, "sleep", 0.6)


def mtpaint_to_paint(display, win, ctx):
    """mtPaint starts with its rectangle selection; its paint tool is the first
    button of the tool bar, at this place in its window."""
    xdotool(display, "mousemove", win[0] + 17, win[1] + 78, "sleep", 0.2, "click", 1,
            "sleep", 0.5)


def rest_in_middle(display, win):
    """The pointer over the middle of the window, no button held."""
    x, y, w, h = win
    xdotool(display, "mousemove", x + w // 2, y + h // 2, "sleep", 0.3)


def drag(display, win, seconds):
    """Left button held, 60 moves a second round a circle in the window's middle."""
    x, y, w, h = win
    cx, cy, r = x + w // 2, y + h // 2, min(w, h) // 8
    n = int(seconds * MOVES_PER_SECOND)
    args = ["mousemove", cx + r, cy, "sleep", 0.2, "mousedown", 1]
    for i in range(n):
        a = 2 * math.pi * i / 90
        args += ["mousemove", int(cx + r * math.cos(a)), int(cy + r * math.sin(a)),
                 "sleep", f"{1 / MOVES_PER_SECOND:.4f}"]
    args += ["mouseup", 1]
    xdotool(display, *args)


# --- The programs ------------------------------------------------------------------


def programs(duvo, sheet):
    both = (("default renderer", {}), ("software", SOFTWARE_ENV))
    out = []
    for path, env in both:
        out.append({"name": "duvo", "path": path, "cmd": [duvo], "env": env,
                    "to_drag": duvo_to_freehand})
    for path, env in both:
        out.append({"name": "GrafX2", "path": path, "cmd": ["grafx2"], "env": env})
        # Without sound, as duvo has none: Tux Paint would mix its brush sounds.
        out.append({"name": "Tux Paint", "path": path, "cmd": ["tuxpaint", "--nosound"],
                    "env": env})
    # A GTK program: SDL's renderer settings do not apply, so it runs once.
    out.append({"name": "mtPaint", "path": "GTK", "cmd": ["mtpaint"], "env": {},
                "to_drag": mtpaint_to_paint})
    return out


def run_once(prog, ctx, shots_dir=None):
    xvfb, display = start_xvfb()
    home = tempfile.mkdtemp(prefix="duvo-bench-home-")
    work = tempfile.mkdtemp(prefix="duvo-bench-cwd-")
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("SDL_") and k not in ("WAYLAND_DISPLAY",)}
    env.update({"DISPLAY": display, "HOME": home, "XDG_CONFIG_HOME": f"{home}/.config",
                "SDL_AUDIODRIVER": "dummy"})
    env.update(prog["env"])
    # GrafX2 keeps its settings and its crash backups here; without the folder it
    # writes them beside its executable.
    os.makedirs(f"{home}/.config/grafx2")
    result = {"program": prog["name"], "path": prog["path"]}
    p = None
    xd = None
    try:
        xd = XDisplay(display)
        t0 = time.monotonic()
        p = subprocess.Popen(prog["cmd"], env=env, cwd=work, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        win, mapped, ready = None, None, None
        while time.monotonic() - t0 < 30 and p.poll() is None:
            win = xd.largest_window()
            if win:
                mapped = mapped or time.monotonic()
                if probe_shows_picture(xd, win):
                    ready = time.monotonic()
                    break
            time.sleep(0.001)
        if ready is None:
            raise RuntimeError("no frame within 30 s")
        result["mapped_ms"] = 1000 * (mapped - t0)
        result["ready_ms"] = 1000 * (ready - t0)
        result["window"] = list(win)
        # A second at least: duvo's title pauses before it waits for its key, and a
        # key typed in that pause is thrown away.
        time.sleep(1.0)
        wait_quiet(p.pid, limit=5)
        # Every program gets the same key once its first screen is up: it ends duvo's
        # title (duvo then waits in its main menu) and GrafX2's opening splash.
        xdotool(display, "key", "space")
        time.sleep(0.5)
        wait_quiet(p.pid, limit=5)
        # The window may have been resized or replaced since the first frame.
        win = xd.largest_window() or win
        # Every program then waits the same way: its freehand tool picked, the
        # pointer at rest over its canvas.
        if "to_drag" in prog:
            prog["to_drag"](display, win, ctx)
        rest_in_middle(display, win)
        wait_quiet(p.pid, limit=5)
        result["idle_percent"] = cpu_percent_over(p.pid, lambda: time.sleep(PHASE_SECONDS))
        result["drag_percent"] = cpu_percent_over(p.pid,
                                                  lambda: drag(display, win, PHASE_SECONDS))
        result["peak_mib"] = (peak_rss_kib(p.pid) or 0) / 1024
        if shots_dir:
            shot = os.path.join(shots_dir, f"{prog['name']}-{prog['path']}.png".replace(" ", "_"))
            subprocess.run(["import", "-display", display, "-window", "root", shot],
                           check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if p.poll() is not None:
            result["error"] = f"exited early with status {p.returncode}"
    except Exception as e:  # one failing program must not stop the others
        result["error"] = str(e)
    finally:
        if xd is not None:
            xd.close()
        if p is not None:
            stop(p)
        stop(xvfb)
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)
    return result


def busy_loops(cpu, n):
    """n processes spinning on one core, to be ended by the caller."""
    code = "import os\nos.sched_setaffinity(0, {%d})\nwhile True: pass\n" % cpu
    return [subprocess.Popen([sys.executable, "-c", code]) for _ in range(n)]


def poll_rate(binary, held, path_env, loaded=False):
    """duvo_poll_rate's JSON, idle or with the left button held over its window;
    loaded, it shares its core with two busy processes."""
    xvfb, display = start_xvfb()
    xd = None
    busy = []
    try:
        xd = XDisplay(display)
        env = {k: v for k, v in os.environ.items() if not k.startswith("SDL_")}
        env.update({"DISPLAY": display, "SDL_AUDIODRIVER": "dummy", **path_env})
        cpu = max(os.sched_getaffinity(0))
        pin = (lambda: os.sched_setaffinity(0, {cpu})) if loaded else None
        if loaded:
            busy = busy_loops(cpu, 2)
        p = subprocess.Popen([binary, "5"], env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True, preexec_fn=pin)
        t0 = time.monotonic()
        while time.monotonic() - t0 < 10 and xd.largest_window() is None:
            time.sleep(0.01)
        win = xd.largest_window()
        if held and win:
            x, y, w, h = win
            # A press made while the window is still being set up can be missed.
            xdotool(display, "sleep", 0.3, "mousemove", x + w // 2, y + h // 2, "sleep",
                    0.1, "mousedown", 1)
        out, _ = p.communicate(timeout=30)
        if held:
            xdotool(display, "mouseup", 1)
        return json.loads(out.strip().splitlines()[-1])
    except Exception as e:
        return {"error": str(e)}
    finally:
        for b in busy:
            b.kill()
            b.wait()
        if xd is not None:
            xd.close()
        stop(xvfb)


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def main():
    # Ended from outside, the runs' own clean-up still stops their Xvfb and program.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--duvo", required=True, help="the duvo executable")
    ap.add_argument("--poll-rate", help="the duvo_poll_rate executable")
    ap.add_argument("--sheet", help="the menu sheet, for duvo's button places")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--only", help="run only programs whose name holds this text")
    ap.add_argument("--shots", help="a folder for one screenshot per program")
    ap.add_argument("--out", help="where to write the JSON")
    args = ap.parse_args()
    # Each program runs in a folder of its own, so every path given must be absolute.
    args.duvo = os.path.abspath(args.duvo)
    if args.poll_rate:
        args.poll_rate = os.path.abspath(args.poll_rate)
    if args.sheet:
        args.sheet = os.path.abspath(args.sheet)
    sheet = args.sheet or os.path.join(os.path.dirname(args.duvo), "data", "duvo01.chk")
    ctx = {"sheet": sheet}
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    doc = {"screen": f"{SCREEN[0]}x{SCREEN[1]}x24", "runs": [], "medians": [],
           "order": "round-robin"}
    chosen = [p for p in programs(args.duvo, sheet)
              if not args.only or args.only.lower() in p["name"].lower()]
    by_prog = {id(p): [] for p in chosen}
    for i in range(args.runs):
        for prog in chosen:
            r = run_once(prog, ctx, args.shots if i == 0 else None)
            r["round"] = i + 1
            print(json.dumps(r), file=sys.stderr, flush=True)
            by_prog[id(prog)].append(r)
    for prog in chosen:
        runs = by_prog[id(prog)]
        doc["runs"] += runs
        good = [r for r in runs if "error" not in r]
        doc["medians"].append({
            "program": prog["name"], "path": prog["path"], "good_runs": len(good),
            "errors": sorted({r["error"] for r in runs if "error" in r}),
            **{k: median([r.get(k) for r in good])
               for k in ("ready_ms", "mapped_ms", "idle_percent", "drag_percent",
                         "peak_mib")}})
    if args.poll_rate and not args.only:
        states = (("idle", False, False), ("button held", True, False),
                  ("button held, two busy processes on its core", True, True))
        doc["poll_rate"] = {
            f"{path}; {state}": poll_rate(args.poll_rate, held, env, loaded)
            for path, env in (("default renderer", {}), ("software", SOFTWARE_ENV))
            for state, held, loaded in states}
    text = json.dumps(doc, indent=1)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text + "\n")
    print(text)


if __name__ == "__main__":
    main()
