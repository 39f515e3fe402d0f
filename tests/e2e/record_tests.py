#!/usr/bin/env python3
"""A run in the real window, recorded, then watched again.

The run paints a stroke, saves it and closes the window. Its session then: replays
in the window at --speed 8, holding its last frame at the end until Escape, and
writes nothing (no picture, no kept canvas, no new session), pauses with Space and
jumps to its end with End; gives a time-lapse GIF (read back by Pillow) whose last frame is the
window's last frame on the canvas, and, asked for by the saved picture, one whose
last frame is that picture in its colours, within the frame
bound and near --seconds. A picture no kept session saved is refused.
"""
import os
import subprocess
import sys
import time

from PIL import GifImagePlugin, Image

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import duvo_e2e as e2e  # noqa: E402
import pcx  # noqa: E402
from duvo_e2e import FILE_MENU, MAIN, RIGHT, STRIP_TOP, check  # noqa: E402
from xsession import PAGE_H, PAGE_W, wait_until  # noqa: E402

# Each frame as a viewer shows it: drawn over those before it (a frame codes only
# what changed, the rest transparent, in a table of its own colours).
GifImagePlugin.LOADING_STRATEGY = GifImagePlugin.LoadingStrategy.RGB_ALWAYS


def files_under(root):
    found = []
    for folder, _, names in os.walk(root):
        for n in names:
            p = os.path.join(folder, n)
            s = os.stat(p)
            found.append((p, s.st_size, s.st_mtime_ns))
    return sorted(found)


def gif_frames(path):
    """Each frame of the GIF, composited, as (duration in ms, RGB image)."""
    frames = []
    with Image.open(path) as im:
        for i in range(im.n_frames):
            im.seek(i)
            frames.append((im.info.get("duration", 0), im.copy().convert("RGB")))
    return frames


def timelapse(run, *argv):
    return subprocess.run([run.args.duvo, "--timelapse", *argv], cwd=run.cwd,
                          env=run.server.env, capture_output=True, text=True, timeout=60)


class KeyMissed(e2e.Failure):
    """A key of a case did not reach the replay while it ran: the case is run again."""


def press_keys(app, keys):
    """Presses keys in the replay's window, once: Space toggles the pause, so a press
    that xdotool reports failed may still have landed and is never repeated."""
    try:
        app.key(*keys)
    except subprocess.CalledProcessError as e:
        raise KeyMissed(f"could not press {keys}: {e.stderr!r}") from e
    if app.proc.poll() is not None:
        raise KeyMissed(f"could not press {keys}: the replay ended with {app.proc.poll()}, "
                        f"printing {app.output()!r}")


def wait_title(app, part, timeout=120):
    """Waits until the replay's window title holds part, or the program ends."""
    def seen():
        return app.proc.poll() is not None or part in app.window_name()
    wait_until(seen, timeout, 0.1)
    return part in app.window_name() if app.proc.poll() is None else False


def replay_with_keys(run, options, first, pause, then, held_frame=None):
    """Replays the newest session in a window of its own, presses the keys first,
    waits pause seconds, presses then; the seconds until the replay ended (holding
    its last frame, or closed), its status once Escape closes it, and its output;
    held_frame, a list, gets the frame the window holds at the end. On a loaded
    machine the window may show late in the replay, or refuse a key a moment: a case
    whose keys did not land while it ran is run again, up to 3 times."""
    for attempt in range(3):
        try:
            return replay_once(run, options, first, pause, then, held_frame)
        except KeyMissed:
            if attempt == 2:
                raise
            time.sleep(1)


def replay_once(run, options, first, pause, then, held_frame):
    app = e2e.xsession.App(run.server, [run.args.duvo, "--replay", *options], run.cwd)
    try:
        # Timed from the window's showing: a loaded machine's start-up varies more
        # than the pause being measured.
        app.wait_window(".*duvo replay")
        started = time.monotonic()
        if first:
            press_keys(app, first)
        time.sleep(pause)
        if then:
            press_keys(app, then)
        held = wait_title(app, "ended (Escape closes)")
        took = time.monotonic() - started
        if held and held_frame is not None:
            # The last frame's own pixels, not the erased pages of the way out.
            time.sleep(0.5)
            held_frame.append(app.page())
        if held:
            # The window goes as Escape goes down: the key's release may find it gone.
            try:
                app.key("Escape")
            except subprocess.CalledProcessError:
                pass
        status = app.wait_exit(120)
        return took, status, app.output()
    finally:
        app.__exit__(None, None, None)


def case_record(args):
    run = e2e.Run(args, "record")
    try:
        run.title_and_key()
        run.press(47, 4)
        run.press(e2e.NEXT, 6)
        run.press(39)  # the freehand line
        time.sleep(0.5)
        run.app.drag([(60 + 9 * i, 70 + 4 * i) for i in range(14)])
        run.click(200, 130, button=3)
        run.can_undo = True
        run.wait_menu(6, "after the stroke", canvas=False)
        run.take_canvas(range(STRIP_TOP))
        run.press(RIGHT, MAIN)
        run.press(39, FILE_MENU)
        e2e.open_prompt(run, 47, "save")
        run.app.type("tl.pcx")
        time.sleep(0.3)
        run.app.key("Return")
        run.wait_menu(FILE_MENU, "after the save")
        run.press(RIGHT, MAIN)
        run.park()
        time.sleep(0.5)
        last = run.app.page()
        run.shot("last-frame", last)
        run.app.request_close()
        run.end("window closed")
        sessions = os.path.join(run.server.state_home, "duvo", "sessions")
        recorded = sorted(os.listdir(sessions)) if os.path.isdir(sessions) else []
        check(len(recorded) == 1, f"sessions {recorded}, not one")
        session = os.path.join(sessions, recorded[0])

        listed = subprocess.run([args.duvo, "--sessions"], env=run.server.env,
                                capture_output=True, text=True, timeout=20).stdout
        check("saved tl.pcx" in listed and listed.splitlines()[1].startswith("1 "),
              f"--sessions lists {listed!r}")

        # Replayed in the window, eight times faster, holding its last frame at the end
        # until Escape: nothing is written.
        # (The window's program writes its output beside it, as every run here does.)
        def written():
            return [f for f in files_under(run.cwd) + files_under(run.server.state_home)
                    if os.path.basename(f[0]) != "program-output.txt"]
        before = written()
        held = []
        _, status, said = replay_with_keys(run, ["1", "--speed", "8"], [], 0, [], held)
        check(status == 0 and said == "", f"replay ended {status} with {said!r}")
        check(written() == before, "the replay wrote something")
        check(held, "the replay did not hold its end")
        kept, shown = held[0].load(), last.load()
        ignore = e2e.cursor_boxes([run.pointer])
        bad = [(x, y) for y in range(STRIP_TOP) for x in range(PAGE_W)
               if not e2e.in_boxes(x, y, ignore) and not e2e.close_to(kept[x, y], shown[x, y])]
        check(not bad, f"the held end differs from the run's last frame at {bad[:3]}")

        # Space pauses the replay and resumes it; Escape ends it.
        plain_took, status, _ = replay_with_keys(run, ["--speed", "2"], [], 0, [])
        check(status == 0, f"a replay at speed 2 ended with status {status}")
        paused_took, status, _ = replay_with_keys(run, ["--speed", "2"], ["space"], 3.0,
                                                  ["space"])
        check(status == 0 and paused_took >= plain_took + 1.5,
              f"a replay paused for 3 s took {paused_took:.1f} s against {plain_took:.1f} s; "
              f"status {status}")
        # End jumps to the end at once, which holds the last frame.
        end_took, status, _ = replay_with_keys(run, ["--speed", "2"], ["End"], 0, [])
        check(status == 0 and end_took < plain_took / 2 + 1,
              f"End reached the end after {end_took:.1f} s against {plain_took:.1f} s, "
              f"status {status}")
        # Paused at once, the replay would wait for ever: only Escape can end it, however
        # far a loaded machine's start-up let it run before the window showed.
        ended_after, status, _ = replay_with_keys(run, [], ["space"], 0.5, ["Escape"])
        check(status == 0 and ended_after < 30,
              f"Escape ended the paused replay after {ended_after:.1f} s, status {status}")

        # The whole session's time-lapse ends on the window's last canvas.
        done = timelapse(run, session, "whole.gif")
        check(done.returncode == 0, f"time-lapse of the session: {done.stderr!r}")
        frames = gif_frames(os.path.join(run.cwd, "whole.gif"))
        final = frames[-1][1].load()
        shown = last.load()
        ignore = e2e.cursor_boxes([run.pointer])
        bad = [(x, y) for y in range(STRIP_TOP) for x in range(PAGE_W)
               if not e2e.in_boxes(x, y, ignore) and not e2e.close_to(final[x, y], shown[x, y])]
        check(not bad, f"the time-lapse's last frame differs from the window's at {bad[:3]}")

        # Asked for by the picture saved: that session, up to the save.
        seconds = 3
        done = timelapse(run, "tl.pcx", "saved.gif", "--seconds", str(seconds), "--scale", "2")
        check(done.returncode == 0, f"time-lapse of tl.pcx: {done.stderr!r}")
        frames = gif_frames(os.path.join(run.cwd, "saved.gif"))
        with open(os.path.join(run.cwd, "tl.pcx"), "rb") as f:
            data = f.read()
        pixels, _ = pcx.decode_rows(data[128:], PAGE_W, PAGE_H)
        # The picture's colours, as the GIF's table holds the PCX's.
        colours = [tuple(data[-768 + 3 * i:-768 + 3 * i + 3]) for i in range(256)]
        wanted = [colours[pixels[(y // 2) * PAGE_W + x // 2]] for y in range(2 * PAGE_H)
                  for x in range(2 * PAGE_W)]
        check(list(frames[-1][1].getdata()) == wanted,
              "the last frame does not show the saved picture in its colours")
        check(len(frames) <= seconds * 25 + 2, f"{len(frames)} frames for {seconds} s")
        total = sum(d for d, _ in frames)
        check(2000 <= total <= seconds * 1000 + 100, f"the GIF lasts {total} ms")
        check(frames[-1][0] >= 2000, "the last frame is not held two seconds")

        # A picture no kept session saved.
        with open(os.path.join(run.cwd, "other.pcx"), "wb") as f:
            f.write(data[:-1] + bytes([data[-1] ^ 1]))
        done = timelapse(run, "other.pcx", "none.gif")
        check(done.returncode == 2 and "other.pcx" in done.stderr and
              not os.path.exists(os.path.join(run.cwd, "none.gif")),
              f"a picture no session saved: {done.returncode} {done.stderr!r}")
    finally:
        run.close()


def main():
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--duvo", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--artefacts", required=True)
    args = parser.parse_args()
    for name in ("duvo", "source", "artefacts"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    e2e.xsession.require_display()
    os.makedirs(args.artefacts, exist_ok=True)
    try:
        case_record(args)
    except e2e.Failure as err:
        print(f"FAIL (record): {err}\nscreenshots in {args.artefacts}")
        return 1
    print("ok (record)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
