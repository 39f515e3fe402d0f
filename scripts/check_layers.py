#!/usr/bin/env python3
"""Fails when a room of the program includes or links a room it may not use.

Every `#include "room/..."` (and `<room/...>`) of the program's folders is read; a
room may include its own headers and those of the rooms below it, as the table
says, and nothing else; a path that climbs with ".." is refused wherever it leads,
and a header private to its room is refused outside it. Inside a room its files (a
header and its source as one) stand on floors: an include loop among them is
refused. Each room's CMakeLists.txt is read too: its libraries may link and see only
the same rooms, and reach each of them; its README.md's "May use:" line names exactly
them. Each fault is printed as FILE:LINE: what is wrong.
"""
import pathlib
import re
import sys

# The rooms from the bottom up, and the rooms each may include: the arrows, written
# here alone. Each room's CMakeLists.txt links these and no others, and its
# README.md's "May use:" line names them; both are checked against this table, so a
# new arrow is a row here, a link and a README line, or the check fails.
ALLOWED = {
    "state": [],
    "kit": ["state"],
    "formats": ["kit", "state"],
    "devices": ["kit", "state"],
    "sessions": ["devices", "formats", "kit", "state"],
    "tools": ["kit", "state"],
    "colour": ["kit", "state"],
    "files": ["formats", "kit", "state"],
    "shell": ["files", "colour", "tools", "formats", "kit", "state"],
    "runs": ["shell", "sessions", "formats", "kit", "state"],
    "art": ["formats", "kit", "state"],
    "web": ["runs", "shell", "sessions", "devices", "files", "colour", "tools", "formats", "kit", "state"],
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


def include_loops(root):
    """Each loop of includes among one room's files, named once at an include of it."""
    for room in ALLOWED:
        folder = root / room
        # A file is its header and its source together: foo.cpp including foo.h is no
        # arrow. Each arrow keeps where it is written.
        arrows = {}
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            node = path.relative_to(folder).with_suffix("").as_posix()
            arrows.setdefault(node, {})
            lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                included = match and (match.group(1) or match.group(2))
                if not included or not included.startswith(room + "/"):
                    continue
                other = included.split("/", 1)[1].rsplit(".", 1)[0]
                if other != node:
                    arrows[node].setdefault(other, f"{path.relative_to(root)}:{number}")
        for loop in strong_components(arrows):
            # Named at the include that leaves the loop's first file for the next.
            first = min(loop)
            cycle = shortest_way_back(arrows, first, set(loop))
            where = arrows[cycle[0]][cycle[1]]
            yield f"{where}: includes run in a loop in {room}/: {' -> '.join(cycle)}"


def strong_components(arrows):
    """The sets of files that reach one another through more than one file (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in arrows.get(node, {}):
            if other not in arrows:
                continue  # a header that is not there; the compiler says so
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            component = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                component.append(other)
                if other == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for node in sorted(arrows):
        if node not in index:
            visit(node)
    return found


def shortest_way_back(arrows, start, within):
    """start, the files a shortest round of includes passes, and start again."""
    came_from = {start: None}
    queue = [start]
    for node in queue:
        for other in sorted(arrows[node]):
            if other == start:
                way = [node]
                while came_from[way[-1]] is not None:
                    way.append(came_from[way[-1]])
                return list(reversed(way)) + [start]
            if other in within and other not in came_from:
                came_from[other] = node
                queue.append(other)
    return [start, start]


# A room's README says what it may use in one sentence: "May use: `kit/`, `state/`."
# (or "May use: nothing of ours."), the rooms written as `room/`.
MAY_USE = re.compile(r"May use:(.*?)\.(?:\s|$)", re.S)
NAMED_ROOM = re.compile(r"`(\w+)/`")


def readme_faults(root):
    for room, allowed in ALLOWED.items():
        if not (root / room).is_dir():
            continue
        path = root / room / "README.md"
        if not path.exists():
            yield f"{room}/README.md:1: missing: each room says what it holds and may use"
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        match = MAY_USE.search(text)
        if not match:
            yield f'{path.relative_to(root)}:1: no "May use:" sentence'
            continue
        where = f"{path.relative_to(root)}:{text.count(chr(10), 0, match.start()) + 1}"
        named = NAMED_ROOM.findall(match.group(1))
        missing = [other for other in allowed if other not in named]
        extra = [other for other in named if other not in allowed]
        if missing:
            yield f"{where}: May use: leaves out {', '.join(missing)}, which the table allows"
        if extra:
            yield f"{where}: May use: names {', '.join(extra)}, which the table does not allow"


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


PROGRAM = re.compile(r'\badd_executable\(\s*(\w+)')


def unlinked_arrows(root):
    """Each arrow of the table that none of the room's libraries makes, through all
    they link: the table would allow an include the build cannot compile."""
    rooms_of, first_line, links, programs = {}, {}, {}, {}
    for room in ALLOWED:
        path = root / room / "CMakeLists.txt"
        if not path.exists():
            continue
        text, line_of = cmake_calls(path)
        for call in LIBRARY.finditer(text):
            rooms_of[call.group(1)] = room
            first_line.setdefault(room, line_of(call.start()))
        programs[room] = PROGRAM.findall(text)
        for call in USES.finditer(text):
            used = links.setdefault(call.group(1), set())
            used |= set(re.findall(r"\w+", call.group(2)))
            used |= {f"rooms/{other}" for other in ROOM_FOLDER.findall(call.group(2))}
    for room, allowed in ALLOWED.items():
        # A room of programs alone (the web build's) reaches the rooms through them.
        start = [name for name, of in rooms_of.items() if of == room] or programs.get(room, [])
        if not start:
            continue
        reached, seen, todo = set(), set(start), list(start)
        while todo:
            for used in links.get(todo.pop(), ()):
                if used.startswith("rooms/"):
                    reached.add(used.split("/", 1)[1])
                elif used in rooms_of and used not in seen:
                    reached.add(rooms_of[used])
                    seen.add(used)
                    todo.append(used)
        line = first_line.get(room, 1)
        for other in allowed:
            if other not in reached:
                yield (f"{room}/CMakeLists.txt:{line}: {room} may use {other} by the table, "
                       f"but links nothing of it")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(faults(root)) + list(link_faults(root)) + list(private_faults(root))
    found += list(include_loops(root)) + list(readme_faults(root)) + list(unlinked_arrows(root))
    for fault in found:
        print(fault)
    if found:
        print(f"layers: {len(found)} include(s), link(s) or README(s) against the table",
              file=sys.stderr)
        return 1
    print("layers: every include, link and README follows the table, and no room's"
          " includes loop")
    return 0


if __name__ == "__main__":
    sys.exit(main())
