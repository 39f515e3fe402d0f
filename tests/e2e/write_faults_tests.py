#!/usr/bin/env python3
"""Writes that fail in the real program fail as writes, never as its end:
  file-size  a save that crosses `ulimit -f` shows "not saved...", keeps the old
             file and leaves no temporary; the program goes on and quits with 0
  pipe       a start-up line written into a pipe nobody reads still ends the
             program with its own status, 2

    write_faults_tests.py --duvo EXE --source DIR --artefacts DIR
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import duvo_e2e  # noqa: E402
import xsession  # noqa: E402
from duvo_e2e import FILE_MENU, Failure, check  # noqa: E402

OLD = b"the picture that was there before\n"
# 4 blocks of 512 bytes (the shell's unit): the plain canvas packs into about
# 3.8 KB, so the save crosses the limit part way through its rows.
SIZE_LIMIT_BLOCKS = 4


def case_file_size(args):
    cwd = tempfile.mkdtemp(prefix="duvo-fsize-")
    try:
        with open(os.path.join(cwd, "pic.pcx"), "wb") as f:
            f.write(OLD)
        # The shell itself sets the limit, as a user's would; the program starts with
        # every signal as the system leaves it.
        argv = ["/bin/sh", "-c", f'ulimit -f {SIZE_LIMIT_BLOCKS} && exec "$0"', args.duvo]
        run = duvo_e2e.Run(args, "file-size-limit", argv=argv, cwd=cwd)
        try:
            run.title_and_key()
            run.press(39, FILE_MENU)
            duvo_e2e.open_prompt(run, 47, "save")
            run.app.type("pic.pcx")
            run.app.key("Return")
            time.sleep(1.0)
            check(run.app.proc.poll() is None,
                  f"the save ended the program (status {run.app.proc.returncode})")
            page = run.wait_screen(duvo_e2e.prompt_view(run), "prompt after the save",
                                   ignore=[])
            inked = duvo_e2e.field_cells_inked(run, page)
            check(inked[11] and not inked[12],
                  f"no 12-character message in the field: {inked}")
            run.shot("not-saved")
            run.app.key("Escape")
            run.wait_menu(FILE_MENU, "after leaving the second prompt")
            with open(os.path.join(cwd, "pic.pcx"), "rb") as f:
                check(f.read() == OLD, "the old pic.pcx was changed")
            left = sorted(set(os.listdir(cwd)) - {"pic.pcx", "program-output.txt"})
            check(not left, f"the failed save left {left}")
            run.press(42)
            run.end("quit after the failed save")
        finally:
            run.close()
    finally:
        shutil.rmtree(cwd, ignore_errors=True)


def case_pipe(args):
    cwd = tempfile.mkdtemp(prefix="duvo-pipe-")
    try:
        # Only the title: start-up reports the missing sheet on stderr and ends.
        shutil.copy(os.path.join(args.source, "data", "duvo02.chk"), cwd)
        read_end, write_end = os.pipe()
        os.close(read_end)
        with xsession.XServer(640, 480) as server:
            try:
                proc = subprocess.Popen([args.duvo], cwd=cwd, env=server.env,
                                        stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=write_end)
            finally:
                os.close(write_end)
            try:
                status = proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
                raise Failure("the program did not end after its start-up line")
        check(status == 2, f"exit status {status}, wanted 2 (negative: ended by that "
              "signal)")
    finally:
        shutil.rmtree(cwd, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--duvo", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--artefacts", required=True)
    parser.add_argument("case", choices=("file-size", "pipe"))
    args = parser.parse_args()
    for name in ("duvo", "source", "artefacts"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    xsession.require_display()
    os.makedirs(args.artefacts, exist_ok=True)
    try:
        {"file-size": case_file_size, "pipe": case_pipe}[args.case](args)
    except Failure as e:
        print(f"FAIL ({args.case}): {e}\nscreenshots in {args.artefacts}")
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    print(f"ok ({args.case})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
