// Whether the canvas holds work that no file holds.
#pragma once

#include <cstdint>

namespace duvo {

// True when the canvas differs from the picture last saved or loaded (at start,
// from the blank canvas).
bool canvas_unsaved();
// The same for a whole page of canvas pixels held elsewhere: the canvas with the
// rows under an open strip put back.
bool canvas_unsaved(const std::uint8_t* canvas);
// The canvas as it stands is what a file now holds: after a save or a load, and at
// start.
void mark_canvas_saved();

}  // namespace duvo
