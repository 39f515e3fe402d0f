// The canvas kept at the way out when it holds unsaved work, so that nothing the
// user painted is lost: unsaved-YYYYMMDD-HHMMSS.pcx in the state directory.
#pragma once

#include <cstdint>

#include "shell/state_dir.h"
#include "state/budgets.h"

namespace duvo {

// When the canvas holds unsaved work, writes it (with the canvas rows under an open
// strip put back) as a new kept canvas, removes the oldest beyond the limit and
// names the file on stderr; says so there when it cannot. Through the same code as
// the steps' kept canvas; leaves the canvas page active and draws on none.
void keep_unsaved_canvas();
// Keeping at every step, which the web page turns on (its files vanish with the tab):
// from then on the canvas is kept after each step too, in one file of this run's
// own, and at the way out that file is brought up to date rather than a new one made.
void keep_canvas_at_every_step(bool on);
// With keeping on, called while a menu waits: when the canvas differs from the one
// last kept and holds unsaved work, it replaces this run's kept canvas (made at the
// first such step, named as at the way out) whole; once the canvas is saved again,
// that file is removed. The device is told of either (keep_file). Touches no page.
void keep_canvas_if_changed();
// Fills path with the newest kept canvas in the state directory; false when none.
bool find_newest_kept_canvas(char (&path)[state_path_size]);
// The order of a kept canvas's file name (later is larger), or 0 when the name is
// not one of them.
std::uint64_t kept_canvas_order(const char* name);

}  // namespace duvo
