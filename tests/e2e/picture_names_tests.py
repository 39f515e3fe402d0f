#!/usr/bin/env python3
"""Start-up's picture files as the real program finds them: both from the first
directory that holds either, and a name there that is not a plain file refused
unopened, with its line on stderr and exit status 2, never passed over for the
copies beside the built program.

    picture_names_tests.py --duvo EXE --data DIR
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xsession  # noqa: E402


def run_in(duvo, cwd, server):
    """Runs duvo in cwd until it ends; (status, stderr). A run that shows its title
    instead of refusing the pictures is ended after a few seconds."""
    proc = subprocess.Popen([duvo], cwd=cwd, env=server.env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        _, err = proc.communicate(timeout=5)
    except subprocess.TimeoutExpired:
        proc.terminate()
        _, err = proc.communicate(timeout=10)
        return "still running after 5 s", err
    return proc.returncode, err


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--duvo", required=True)
    parser.add_argument("--data", required=True)
    args = parser.parse_args()
    args.duvo = os.path.abspath(args.duvo)
    xsession.require_display()
    title = os.path.join(args.data, "duvo02.chk")
    sheet = os.path.join(args.data, "duvo01.chk")

    def title_only(d):
        shutil.copy(title, d)

    def sheet_a_fifo(d):
        shutil.copy(title, d)
        os.mkfifo(os.path.join(d, "duvo01.chk"))

    def title_a_directory(d):
        shutil.copy(sheet, d)
        os.mkdir(os.path.join(d, "duvo02.chk"))

    def only_a_fifo_for_the_title(d):
        os.mkfifo(os.path.join(d, "duvo02.chk"))

    def sheet_a_dangling_link(d):
        os.symlink("nowhere.chk", os.path.join(d, "duvo01.chk"))

    def copy_with_a_sheet_beside_it(d):
        # A copy of the program whose data/ lacks the title, over an install that
        # holds both: the title must not come from the install.
        shutil.copy(args.duvo, os.path.join(d, "duvo"))
        os.makedirs(os.path.join(d, "data"))
        shutil.copy(sheet, os.path.join(d, "data"))
        os.makedirs(os.path.join(d, "../share/duvo"))
        for picture in (title, sheet):
            shutil.copy(picture, os.path.join(d, "../share/duvo"))
        os.makedirs(os.path.join(d, "cwd"))
        return os.path.join(d, "duvo"), os.path.join(d, "cwd")

    cases = [
        ("only the title here", title_only, "duvo01.chk: not found"),
        ("the sheet is a FIFO", sheet_a_fifo, "duvo01.chk: not a regular file"),
        ("the title is a directory", title_a_directory, "duvo02.chk: not a regular file"),
        ("nothing here but a FIFO for the title", only_a_fifo_for_the_title,
         "duvo02.chk: not a regular file"),
        ("the sheet is a dangling link", sheet_a_dangling_link, "duvo02.chk: not found"),
        ("a copy of the program, its data/ with the sheet alone", copy_with_a_sheet_beside_it,
         "{d}/data/duvo02.chk: not found"),
    ]
    failures = []
    with xsession.XServer(640, 480) as server:
        for name, make, line in cases:
            top = tempfile.mkdtemp(prefix="duvo-names-")
            d = os.path.join(top, "bin")
            os.mkdir(d)
            try:
                duvo, cwd = make(d) or (args.duvo, d)
                line = line.format(d=d)
                status, err = run_in(duvo, cwd, server)
                if status != 2 or err != f"duvo: {line}\n":
                    failures.append(f"{name}: status {status}, stderr {err!r}, "
                                    f"wanted 2 and 'duvo: {line}'")
            finally:
                shutil.rmtree(top, ignore_errors=True)
    for f in failures:
        print("FAIL:", f)
    if not failures:
        print(f"ok: {len(cases)} cases")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
