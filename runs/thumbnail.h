// A thumbnail for file managers: a PNG of a picture file, or of a recorded run's
// last frame, no wider than asked.
#pragma once

namespace duvo {

// The widest and narrowest thumbnail asked for.
constexpr int thumbnail_size_limit = 4096;
constexpr int thumbnail_size_least = 8;

// Writes a PNG of input (a PCX, PNG or GIF picture, told by its first bytes, or a
// session: its canvas as the run left it) to out, at most size pixels wide and never
// wider than the canvas. The exit status: 0 written, 2 with a message on stderr and
// nothing written.
int run_thumbnail(const char* input, const char* out, int size);

}  // namespace duvo
