// A picture dropped onto the window (or opened from the web page's bar).
#pragma once

namespace duvo {

// Draws a dropped picture onto the canvas as the load command would, when one
// waits; nothing otherwise.
void open_dropped_picture();

}  // namespace duvo
