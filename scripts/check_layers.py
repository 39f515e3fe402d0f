#!/usr/bin/env python3
"""Fails when a room of the program includes a room it may not use.

Every `#include "room/..."` of the program's folders is read; a room may include
its own headers and those of the rooms below it, as the table says, and nothing
else. Each fault is printed as FILE:LINE: includes "PATH" (ROOM may not use OTHER).
"""
import pathlib
import re
import sys

# The rooms from the bottom up, and the rooms each may include. The build holds
# the same arrows: each room's CMakeLists.txt links exactly these.
ALLOWED = {
    "state": [],
    "kit": ["state"],
    "formats": ["kit", "state"],
    "devices": ["kit", "state"],
    "sessions": ["devices", "formats", "kit", "state"],
    "tools": ["kit", "state"],
    "colour": ["kit", "state"],
    "files": ["formats", "kit", "state"],
    "shell": ["sessions", "files", "colour", "tools", "formats", "kit", "state"],
    "art": ["formats", "kit", "state"],
    "web": ["shell", "sessions", "devices", "files", "colour", "tools", "formats", "kit", "state"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def faults(root):
    for room, allowed in ALLOWED.items():
        folder = root / room
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                other = included.split("/", 1)[0] if "/" in included else None
                where = f"{path.relative_to(root)}:{number}"
                if other not in ALLOWED:
                    yield f'{where}: includes "{included}", which is in no room'
                elif other != room and other not in allowed:
                    yield f'{where}: includes "{included}" ({room} may not use {other})'


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(faults(root))
    for fault in found:
        print(fault)
    if found:
        print(f"layers: {len(found)} include(s) against the table", file=sys.stderr)
        return 1
    print("layers: every include follows the table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
