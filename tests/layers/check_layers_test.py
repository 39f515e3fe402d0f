#!/usr/bin/env python3
"""scripts/check_layers.py on a small tree of its own: each include or link that
runs against the arrows is named at its line, and nothing else is.

    python3 tests/layers/check_layers_test.py SOURCE_DIR
"""
import pathlib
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

# Each room's CMakeLists.txt, and the lines of it that are against the arrows.
CMAKE = {
    "kit": ("add_library(duvo_kit STATIC a.cpp)\n"
            "# target_link_libraries(duvo_kit PUBLIC duvo_shell)\n"
            "target_link_libraries(duvo_kit PUBLIC duvo_state)\n", []),
    "state": ("add_library(duvo_state STATIC a.cpp)\n", []),
    "colour": ("add_library(duvo_colour STATIC a.cpp)\n", []),
    "shell": ("add_library(duvo_shell STATIC a.cpp)\n", []),
    "tools": ("add_library(duvo_tools STATIC a.cpp)\n"
              "target_link_libraries(duvo_tools PUBLIC duvo_kit duvo_colour)\n", [2]),
    "formats": ("add_library(duvo_formats STATIC a.cpp)\n"
                "target_link_libraries(duvo_formats PUBLIC duvo_kit\n"
                "                                   duvo_shown_page)\n", [2]),
    "devices": ("add_library(duvo_shown_page STATIC a.cpp)\n"
                "target_link_libraries(duvo_shown_page PUBLIC duvo_kit)\n", []),
    "sessions": ("add_library(duvo_sessions STATIC a.cpp)\n"
                 "target_include_directories(duvo_sessions PUBLIC ${CMAKE_BINARY_DIR}/rooms/devices)\n"
                 "target_include_directories(duvo_sessions PUBLIC ${CMAKE_BINARY_DIR}/rooms/shell)\n",
                 [3]),
    # A program may stand over any room; only a room's libraries keep to the arrows.
    "art": ("add_executable(duvo_art main.cpp)\n"
            "target_link_libraries(duvo_art PRIVATE duvo_shown_page duvo_shell)\n", []),
    # A room the build makes that the table leaves out.
    "paint": ("add_library(duvo_paint STATIC a.cpp)\n"
              "duvo_room_headers(duvo_paint paint)\n", [2]),
}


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
