#!/usr/bin/env python3
"""Fails when a room of the program includes or links a room it may not use.

Every `#include "room/..."` (and `<room/...>`) of the program's folders is read; a
room may include its own headers and those of the rooms below it, as the table
says, and nothing else; a path that climbs with ".." is refused wherever it leads,
and a header private to its room is refused outside it.
Each room's CMakeLists.txt is read too: its libraries may link and see only the
same rooms. Each fault is printed as FILE:LINE: what is wrong.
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

# Beside the rooms and over them all, as the tests are: their headers are their own.
BESIDE = {"bench"}

# Headers private to a room: shared by its own files alone, refused anywhere else in
# the program (the room's public header gives the others what they need).
PRIVATE = {
    "kit/kit_state.h": "kit",
    "kit/kit_input.h": "kit",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
# A library of a room, the libraries it links and the rooms' header folders it adds.
LIBRARY = re.compile(r'\badd_library\(\s*(\w+)')
USES = re.compile(r'\btarget_(?:link_libraries|include_directories)\(\s*(\w+)([^)]*)\)')
ROOM_HEADERS = re.compile(r'\bduvo_room_headers\(\s*\w+\s+(\w+)\s*\)')
ROOM_FOLDER = re.compile(r'/rooms/(\w+)')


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
                included = match.group(1) or match.group(2)
                other = included.split("/", 1)[0] if "/" in included else None
                # <...> is also the system's headers: only a room's name is ours.
                if match.group(2) and other not in ALLOWED:
                    continue
                where = f"{path.relative_to(root)}:{number}"
                if ".." in included.split("/"):
                    yield f'{where}: includes "{included}", a path that climbs out of its room'
                elif other not in ALLOWED:
                    yield f'{where}: includes "{included}", which is in no room'
                elif other != room and other not in allowed:
                    yield f'{where}: includes "{included}" ({room} may not use {other})'


def private_faults(root):
    for room in ALLOWED:
        for path in sorted((root / room).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                included = match and (match.group(1) or match.group(2))
                owner = PRIVATE.get(included)
                if owner is not None and owner != room:
                    yield (f"{path.relative_to(root)}:{number}: includes \"{included}\", "
                           f"private to {owner}")


def cmake_calls(path):
    """The CMake file's text without its comments, and the line each offset is on."""
    text = "\n".join(re.sub(r"#.*", "", line) for line in path.read_text().splitlines())
    return text, lambda offset: text.count("\n", 0, offset) + 1


def link_faults(root):
    # A folder made a room in the build but missing from the table goes unchecked.
    for path in sorted(root.glob("*/CMakeLists.txt")):
        text, line_of = cmake_calls(path)
        for call in ROOM_HEADERS.finditer(text):
            if call.group(1) not in ALLOWED and call.group(1) not in BESIDE:
                yield (f"{path.relative_to(root)}:{line_of(call.start())}: "
                       f'room "{call.group(1)}" is not in the table')
    rooms_of = {}
    for room in ALLOWED:
        path = root / room / "CMakeLists.txt"
        if path.exists():
            for name in LIBRARY.findall(cmake_calls(path)[0]):
                rooms_of[name] = room
    for room, allowed in ALLOWED.items():
        path = root / room / "CMakeLists.txt"
        if not path.exists():
            continue
        text, line_of = cmake_calls(path)
        for call in USES.finditer(text):
            if rooms_of.get(call.group(1)) != room:
                continue  # a program, not a room's library
            used = [(rooms_of[word], word) for word in re.findall(r"\w+", call.group(2))
                    if word in rooms_of]
            used += [(other, f"rooms/{other}") for other in ROOM_FOLDER.findall(call.group(2))]
            for other, what in used:
                if other != room and other not in allowed:
                    where = f"{path.relative_to(root)}:{line_of(call.start())}"
                    yield f"{where}: {call.group(1)} uses {what} ({room} may not use {other})"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(faults(root)) + list(link_faults(root)) + list(private_faults(root))
    for fault in found:
        print(fault)
    if found:
        print(f"layers: {len(found)} include(s) or link(s) against the table", file=sys.stderr)
        return 1
    print("layers: every include and link follows the table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
