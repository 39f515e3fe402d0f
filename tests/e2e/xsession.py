"""A private X display and a program window on it, driven by X test input.

Small on purpose; the whole API:

    require_display()          exit with SKIP (77) when no DISPLAY is set
    XServer(width, height)     a private Xvfb (context manager); .env for children,
                               with XDG_STATE_HOME in a temporary .state_home
    App(server, argv, cwd)     starts a program on that server (context manager)
      .wait_window(name)       the window id, once a window of that name shows
      .scale, .origin          the page's whole-number scale and top-left, in
                               window pixels (the page is centred in the window)
      .move(x, y)              the pointer to page pixel (x, y)
      .click(x, y, button)     press, hold HOLD seconds, release, at a page pixel
      .drag(points)            left button held along page pixels, then released
      .key(*names), .type(s)   keyboard input to the window
      .grab()                  the window as a PIL RGB image
      .output()                what the program printed so far
      .page()                  the page as a 320 x 240 RGB image (one sample per
                               page pixel, from the middle of its scaled square)
      .request_close()         WM_DELETE_WINDOW, as a window manager's close button
      .ping(timeout)           _NET_WM_PING, as a window manager asks whether a
                               program answers: the seconds its answer took, or
                               None when none came within timeout
      .window_exists()         whether the window is still mapped on the server
      .wait_exit(timeout)      the exit status
    wait_until(fn, timeout)    fn's first truthy result, or None after timeout

Every session runs on its own server, so sessions never share a pointer and can
run side by side.
"""

import ctypes
import os
import select
import shutil
import subprocess
import sys
import threading
import tempfile
import time
from io import BytesIO

from PIL import Image

SKIP = 77
PAGE_W, PAGE_H = 320, 240
# Long enough for a 60 Hz poll to see the button, short enough to count as a click.
HOLD = 0.1


def require_display():
    if not os.environ.get("DISPLAY"):
        print("SKIP: no DISPLAY (scripts/test.sh provides one)")
        sys.exit(SKIP)


def wait_until(fn, timeout, interval=0.05):
    end = time.monotonic() + timeout
    while True:
        value = fn()
        if value:
            return value
        if time.monotonic() >= end:
            return None
        time.sleep(interval)


class XServer:
    def __init__(self, width=1024, height=768):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{width}x{height}x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        # Whatever a program keeps at its way out stays out of the real home.
        self.state_home = tempfile.mkdtemp(prefix="duvo-state-")
        self.env = dict(os.environ, DISPLAY=self.display, XDG_STATE_HOME=self.state_home)

    def run(self, *argv, timeout=20):
        return subprocess.run(argv, env=self.env, capture_output=True, text=True,
                              timeout=timeout, check=True).stdout

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)
        shutil.rmtree(self.state_home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_x11_lib = []


def _x11():
    """The X library, set up once: safe for the threads that each use a connection
    of their own, and an error (a window gone as its program ends) is no reason
    to end the test."""
    if not _x11_lib:
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XInitThreads()
        handler = _ERROR_HANDLER(lambda display, event: 0)
        x11.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
        x11.XSetErrorHandler(handler)
        _x11_lib[:] = [x11, handler]
    return _x11_lib[0]


def _send_delete_window(display, window):
    x11 = _x11()
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                               ctypes.c_long, ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open " + display)
    event = _XEvent()
    message = event.xclient
    message.type = 33  # ClientMessage
    message.display = dpy
    message.window = window
    message.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    message.format = 32
    message.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    message.data[1] = 0  # CurrentTime
    x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


class _Pinger:
    """One connection to the server that sends _NET_WM_PING and waits for the answer,
    which the program sends back to the root window."""

    def __init__(self, display):
        x11 = self.x11 = _x11()
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                   ctypes.c_long, ctypes.POINTER(_XEvent)]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
        x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open " + display)
        self.root = x11.XDefaultRootWindow(self.dpy)
        self.protocols = x11.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.ping_atom = x11.XInternAtom(self.dpy, b"_NET_WM_PING", 0)
        # The answer goes to the root window with SubstructureNotify among its masks.
        x11.XSelectInput(self.dpy, self.root, 1 << 19)
        self.token = 0

    def ping(self, window, timeout):
        self.token += 1
        event = _XEvent()
        message = event.xclient
        message.type = 33  # ClientMessage
        message.window = window
        message.message_type = self.protocols
        message.format = 32
        message.data[0] = self.ping_atom
        message.data[1] = self.token  # the timestamp, which the answer carries back
        message.data[2] = window
        start = time.monotonic()
        self.x11.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(event))
        self.x11.XFlush(self.dpy)
        fd = self.x11.XConnectionNumber(self.dpy)
        while True:
            while self.x11.XPending(self.dpy):
                got = _XEvent()
                self.x11.XNextEvent(self.dpy, ctypes.byref(got))
                c = got.xclient
                if (c.type == 33 and c.window == self.root and c.data[0] == self.ping_atom
                        and c.data[1] == self.token):
                    return time.monotonic() - start
            left = start + timeout - time.monotonic()
            if left <= 0:
                return None
            select.select([fd], [], [], left)

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


class App:
    def __init__(self, server, argv, cwd, env=None):
        self.server = server
        self.window = None
        self.pinger = None
        # A watcher thread pings while the test ends the program: the connection is
        # closed only between two pings, never under one (Xlib would exit the test).
        self.pinger_lock = threading.Lock()
        self.log = open(os.path.join(cwd, "program-output.txt"), "w")
        self.proc = subprocess.Popen(argv, cwd=cwd, env=dict(server.env, **(env or {})),
                                     stdout=self.log, stderr=subprocess.STDOUT)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        with self.pinger_lock:
            if self.pinger:
                self.pinger.close()
                self.pinger = None

    def _xdo(self, *args):
        return self.server.run("xdotool", *[str(a) for a in args])

    def wait_window(self, name, timeout=20):
        def found():
            if self.proc.poll() is not None:
                raise RuntimeError(f"program ended with status {self.proc.returncode}")
            try:
                ids = self._xdo("search", "--onlyvisible", "--name", f"^{name}$").split()
            except subprocess.CalledProcessError:
                return None
            return ids[0] if ids else None
        wid = wait_until(found, timeout, 0.1)
        if not wid:
            raise RuntimeError(f"no window named {name!r} within {timeout} s")
        self.window = int(wid)
        self.geometry()
        return self.window

    def geometry(self):
        """Reads the window size and derives where the page lies in it."""
        out = self._xdo("getwindowgeometry", "--shell", self.window)
        fields = dict(line.split("=", 1) for line in out.split())
        self.width, self.height = int(fields["WIDTH"]), int(fields["HEIGHT"])
        self.scale = max(1, min(self.width // PAGE_W, self.height // PAGE_H))
        self.origin = ((self.width - PAGE_W * self.scale) // 2,
                       (self.height - PAGE_H * self.scale) // 2)
        return self.width, self.height

    def _to_window(self, x, y):
        ox, oy = self.origin
        return ox + x * self.scale + self.scale // 2, oy + y * self.scale + self.scale // 2

    def move(self, x, y):
        wx, wy = self._to_window(x, y)
        self._xdo("mousemove", "--window", self.window, wx, wy)

    def click(self, x, y, button=1, hold=HOLD):
        wx, wy = self._to_window(x, y)
        # One xdotool run, so the hold is not stretched by process start-up.
        self._xdo("mousemove", "--window", self.window, wx, wy, "sleep", 0.05,
                  "mousedown", button, "sleep", hold, "mouseup", button)

    def drag(self, points, step_pause=0.03):
        args = []
        for i, (x, y) in enumerate(points):
            wx, wy = self._to_window(x, y)
            args += ["mousemove", "--window", self.window, wx, wy, "sleep", step_pause]
            if i == 0:
                args += ["mousedown", 1, "sleep", step_pause]
        args += ["mouseup", 1]
        self._xdo(*args)

    def key(self, *names):
        self._xdo("key", "--window", self.window, *names)

    def type(self, text):
        self._xdo("type", "--window", self.window, "--delay", 40, text)

    def window_name(self):
        # The title is UTF-8 whatever the locale of the test run.
        out = subprocess.run(["xdotool", "getwindowname", str(self.window)],
                             env=self.server.env, capture_output=True, timeout=20).stdout
        return out.decode("utf-8", "replace").strip()

    def output(self):
        """What the program has written to its standard output and error so far."""
        self.log.flush()
        with open(self.log.name) as f:
            return f.read()

    def grab(self):
        # A window that is gone would leave import waiting.
        if self.proc.poll() is not None:
            raise RuntimeError(f"program ended with status {self.proc.returncode}: "
                               f"{self.output().strip()!r}")
        png = subprocess.run(["import", "-window", str(self.window), "png:-"],
                             env=self.server.env, capture_output=True, timeout=20,
                             check=True).stdout
        return Image.open(BytesIO(png)).convert("RGB")

    def page(self):
        shot = self.grab()
        if shot.size != (self.width, self.height):
            self.geometry()
        ox, oy = self.origin
        s = self.scale
        box = (ox, oy, ox + PAGE_W * s, oy + PAGE_H * s)
        # Nearest-neighbour reduction samples each square's middle pixel.
        return shot.crop(box).resize((PAGE_W, PAGE_H), Image.NEAREST)

    def request_close(self):
        _send_delete_window(self.server.display, self.window)

    def ping(self, timeout):
        with self.pinger_lock:
            if self.log.closed:
                return None
            if not self.pinger:
                self.pinger = _Pinger(self.server.display)
            return self.pinger.ping(self.window, timeout)

    def window_exists(self):
        try:
            ids = self._xdo("search", "--onlyvisible", "--name", ".*").split()
        except subprocess.CalledProcessError:
            return False
        return str(self.window) in ids

    def wait_exit(self, timeout=20):
        return self.proc.wait(timeout=timeout)
