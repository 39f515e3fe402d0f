// Whether the canvas holds work that no file holds.
#pragma once

namespace duvo {

// True when the canvas differs from the picture last saved or loaded (at start,
// from the blank canvas).
bool canvas_unsaved();
// The canvas as it stands is what a file now holds: after a save or a load, and at
// start.
void mark_canvas_saved();

}  // namespace duvo
