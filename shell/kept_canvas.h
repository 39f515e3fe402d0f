// The canvas kept at the way out when it holds unsaved work, so that nothing the
// user painted is lost: unsaved-YYYYMMDD-HHMMSS.pcx in the state directory.
#pragma once

#include <cstdint>

#include "shell/state_dir.h"
#include "state/budgets.h"

namespace duvo {

// When the canvas holds unsaved work, writes it (with the canvas rows under an open
// strip put back) as a new kept canvas, removes the oldest beyond the limit and
// names the file on stderr; says so there when it cannot. Uses the overlay page and
// leaves the canvas page active.
void keep_unsaved_canvas();
// Fills path with the newest kept canvas in the state directory; false when none.
bool find_newest_kept_canvas(char (&path)[state_path_size]);
// The order of a kept canvas's file name (later is larger), or 0 when the name is
// not one of them.
std::uint64_t kept_canvas_order(const char* name);

}  // namespace duvo
