// The random point sampler that every spray shares: a candidate in the spray box, the
// disc test, and the point's place on the screen around the last polled pointer.
#pragma once

#include <cstdint>

namespace duvo {

// An offset from the pointer, in pixels.
struct spray_candidate {
  double dx;
  double dy;
};

// Where a candidate falls: on_screen is tested on the reals (0 <= x <= 319,
// 0 <= y <= 239, bounds inclusive); ix, iy are the truncated pixel, set only on screen.
struct spray_place {
  bool on_screen;
  double x;
  double y;
  std::int16_t ix;
  std::int16_t iy;
};

// One unfiltered candidate of the box of size S (S >= 1): dx = a - S/2 and
// dy = 0.75 b - 0.375 S, with a, b draws below S taken dx first.
spray_candidate spray_offset(std::int16_t spray_size);
// A candidate inside the disc of diameter S, drawing fresh pairs until one passes
// (S >= 2, or no candidate ever passes).
spray_candidate spray_disc_offset(std::int16_t spray_size);
// The candidate placed around (mouse_x, mouse_y).
spray_place spray_target(spray_candidate offset);

}  // namespace duvo
