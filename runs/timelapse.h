// The time-lapse: a recorded run replayed without a window, its canvas written as
// an animated GIF.
#pragma once

namespace duvo {

// Writes the painting of source (a session, or a picture file that a kept session
// saved: that session up to that save) to out as a GIF lasting about seconds, scale
// times the canvas's size. The exit status: 0 written, 2 with a message if not.
int run_timelapse(const char* source, const char* out, int seconds, int scale);

}  // namespace duvo
