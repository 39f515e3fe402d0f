#!/usr/bin/env python3
"""scripts/check_layers.py on a small tree of its own: each include or link that
runs against the arrows, each include loop inside a room and each README that says
other arrows than the table is named at its line, and nothing else is.

    python3 tests/layers/check_layers_tests.py SOURCE_DIR
"""
import pathlib
import runpy
import subprocess
import sys
import tempfile

# (file, the line in it, whether it is against the arrows). Each sits in a file of
# its own, so a fault names its row.
INCLUDES = [
    ("state/a.h", '#include "kit/kit.h"', True),  # the bottom room, up
    ("kit/a.cpp", '#include "formats/pcx_file.h"', True),
    ("formats/a.cpp", '#include "devices/device.h"', True),  # rooms side by side
    ("tools/a.cpp", '#include "colour/picker.h"', True),
    ("colour/a.cpp", '#include "files/prompt.h"', True),
    ("files/a.cpp", '#include "tools/tool_loop.h"', True),
    ("files/a.cpp", '#include "shell/startup.h"', True),
    ("devices/a.cpp", '#include "sessions/recorder.h"', True),
    ("sessions/a.cpp", '#include "shell/startup.h"', True),
    ("art/a.cpp", '#include "devices/device.h"', True),
    ("art/a.cpp", '#include "shell/startup.h"', True),
    ("shell/a.cpp", '#include "art/sheet.h"', True),
    ("shell/a.cpp", '#include "web/page.h"', True),
    ("kit/deep/a.h", '#include "shell/startup.h"', True),  # a folder inside a room
    ("tools/a.cpp", '  #  include"shell/startup.h"', True),
    ("tools/a.cpp", "#include <colour/picker.h>", True),
    ("tools/a.cpp", '#include "../shell/startup.h"', True),
    ("tools/a.cpp", '#include "kit/../shell/startup.h"', True),  # climbs out of kit
    ("tools/a.cpp", '#include "budgets.h"', True),  # in no room
    ("formats/a.cpp", '#include "kit/kit_state.h"', True),  # private to the kit
    ("devices/a.cpp", '#include <kit/kit_input.h>', True),
    ("kit/a.cpp", '#include "kit/kit_state.h"', False),
    ("kit/deep/a.cpp", '#include "kit/kit_input.h"', False),
    ("tools/a.cpp", '#include "tools/tool_loop.h"', False),
    ("tools/a.cpp", '#include "kit/kit.h"', False),
    ("tools/a.cpp", "#include <sys/stat.h>", False),
    ("tools/a.cpp", '// #include "shell/startup.h"', False),
    ("web/a.cpp", '#include "shell/startup.h"', False),
]

# Each room's CMakeLists.txt, and the lines of it that are against the arrows. Each
# room's libraries reach, through what they link, every room the table lets it use,
# but where a line says otherwise.
CMAKE = {
    "kit": ("add_library(duvo_kit STATIC a.cpp)\n"
            "# target_link_libraries(duvo_kit PUBLIC duvo_shell)\n"
            "target_link_libraries(duvo_kit PUBLIC duvo_state)\n", []),
    "state": ("add_library(duvo_state STATIC a.cpp)\n", []),
    # Linked to state alone, it reaches nothing of kit, which the table lets it use.
    "colour": ("add_library(duvo_colour STATIC a.cpp)\n"
               "target_link_libraries(duvo_colour PUBLIC duvo_state)\n", [1]),
    "files": ("add_library(duvo_files STATIC a.cpp)\n"
              "target_link_libraries(duvo_files PUBLIC duvo_formats)\n", []),
    "shell": ("add_library(duvo_shell STATIC a.cpp)\n"
              "target_link_libraries(duvo_shell PUBLIC duvo_files duvo_colour duvo_tools)\n",
              []),
    "tools": ("add_library(duvo_tools STATIC a.cpp)\n"
              "target_link_libraries(duvo_tools PUBLIC duvo_kit duvo_colour)\n", [2]),
    "formats": ("add_library(duvo_formats STATIC a.cpp)\n"
                "target_link_libraries(duvo_formats PUBLIC duvo_kit\n"
                "                                   duvo_shown_page)\n", [2]),
    "devices": ("add_library(duvo_shown_page STATIC a.cpp)\n"
                "target_link_libraries(duvo_shown_page PUBLIC duvo_kit)\n", []),
    "sessions": ("add_library(duvo_sessions STATIC a.cpp)\n"
                 "target_include_directories(duvo_sessions PUBLIC ${CMAKE_BINARY_DIR}/rooms/devices)\n"
                 "target_include_directories(duvo_sessions PUBLIC ${CMAKE_BINARY_DIR}/rooms/shell)\n"
                 "target_link_libraries(duvo_sessions PUBLIC duvo_formats)\n",
                 [3]),
    # A program may stand over any room; only a room's libraries keep to the arrows.
    "art": ("add_executable(duvo_art main.cpp)\n"
            "target_link_libraries(duvo_art PRIVATE duvo_shown_page duvo_shell)\n", []),
    # A room the build makes that the table leaves out.
    "paint": ("add_library(duvo_paint STATIC a.cpp)\n"
              "duvo_room_headers(duvo_paint paint)\n", [2]),
}

# Include loops among one room's files (a header and its source are one file), each
# named once, at the include that leaves the loop's first file: (file, its text, the
# line named in it, if any).
LOOPS = [
    ("kit/loop_a.cpp", '// A pair.\n#include "kit/loop_b.h"\n', 2),
    ("kit/loop_b.h", '#include "kit/loop_a.h"\n', None),
    # x.cpp including x.h is no loop; y's source coming back to x is.
    ("formats/x.cpp", '#include "formats/x.h"\n', None),
    ("formats/x.h", '#include "formats/y.h"\n', 1),
    ("formats/y.cpp", '#include "formats/x.h"\n', None),
    # Three files round, in a folder inside the room.
    ("shell/deep/u.h", '#include "shell/deep/v.h"\n', 1),
    ("shell/deep/v.h", '#include "shell/deep/w.h"\n', None),
    ("shell/deep/w.h", '#include "shell/deep/u.h"\n', None),
    # A chain that comes back to no file, and a name another room also has.
    ("tools/p.h", '#include "tools/q.h"\n', None),
    ("tools/q.h", '#include "tools/r.h"\n#include "kit/p.h"\n', None),
    ("tools/r.h", '#include "kit/kit.h"\n', None),
]

# Each room's README.md, where it is not the table's arrows said plainly, and the line
# named in it (None: it keeps to the table).
README = {
    "tools": ("May use: `kit/`. Read first: `tools.h`.\n", 1),  # leaves out state
    "colour": ("# colour\n\nThe picker.\n\nMay use: `files/`, `kit/`,\n`state/`.\n", 5),
    "files": (None, 1),  # no README at all
    "devices": ("# devices\n\nWhat stands behind the boundary.\n", 1),
    # Over two lines, with a word on one room, as the table says.
    "sessions": ("May use: `devices/` (only `real_device.h`, its second names),\n"
                 "`formats/`, `kit/`, `state/`. Read first: `session_format.h`.\n", None),
    "state": ("May use: nothing of ours. Read first: `globals.h`.\n", None),
}


def table(checker):
    # The checker's own table, read by running its file for its names.
    return runpy.run_path(str(checker))["ALLOWED"]


def main():
    checker = pathlib.Path(sys.argv[1]) / "scripts" / "check_layers.py"
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        expected = set()
        for number, (name, line, against) in enumerate(INCLUDES):
            path = root / name
            path = path.with_name(f"{path.stem}{number}{path.suffix}")
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(f"{line}\n")
            if against:
                expected.add(f"{path.relative_to(root)}:1")
        for room, (text, lines) in CMAKE.items():
            (root / room).mkdir(exist_ok=True)
            (root / room / "CMakeLists.txt").write_text(text)
            expected |= {f"{room}/CMakeLists.txt:{line}" for line in lines}
        for name, text, named in LOOPS:
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
            if named is not None:
                expected.add(f"{name}:{named}")
        for room, allowed in table(checker).items():
            if not (root / room).is_dir():
                continue
            said = ", ".join(f"`{other}/`" for other in allowed) or "nothing of ours"
            text, named = README.get(room, (f"# {room}\n\nMay use: {said}.\n", None))
            if text is not None:
                (root / room / "README.md").write_text(text)
            if named is not None:
                expected.add(f"{room}/README.md:{named}")
        run = subprocess.run([sys.executable, str(checker), str(root)],
                             capture_output=True, text=True)
    named = {line.split(": ", 1)[0] for line in run.stdout.splitlines()}
    ok = True
    for where in sorted(expected - named):
        print(f"not named: {where}")
        ok = False
    for where in sorted(named - expected):
        print(f"named though it keeps to the arrows: {where}")
        ok = False
    if run.returncode != 1:
        print(f"ended with status {run.returncode}, not 1")
        ok = False
    if not ok:
        print(run.stdout + run.stderr)
        return 1
    print(f"check_layers.py named the {len(expected)} faults of the tree, and only those")
    return 0


if __name__ == "__main__":
    sys.exit(main())
