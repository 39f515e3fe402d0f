// The spray sampler: candidates in the spray box, the disc test and the on-screen test.
#include "tools/spray_sampler.h"

#include "kit/kit.h"
#include "kit/random.h"
#include "state/globals.h"

namespace duvo {

spray_candidate spray_offset(std::int16_t spray_size) {
  const double size = spray_size;
  spray_candidate c;
  // The draw for dx always comes first.
  c.dx = draw_below(spray_size) - 0.5 * size;
  c.dy = 0.75 * draw_below(spray_size) - 0.375 * size;
  return c;
}

spray_candidate spray_disc_offset(std::int16_t spray_size) {
  const double size = spray_size;
  for (;;) {
    const spray_candidate c = spray_offset(spray_size);
    // 4 (dx^2 + dy^2) <= S^2 is 2 sqrt(dx^2 + dy^2) <= S without the rounding of the
    // root: every term here is exact in a double.
    if (4.0 * (c.dx * c.dx + c.dy * c.dy) <= size * size) return c;
  }
}

spray_place spray_target(spray_candidate offset) {
  spray_place p;
  p.x = mouse_x + offset.dx;
  p.y = mouse_y + offset.dy;
  p.ix = 0;
  p.iy = 0;
  // Tested on the reals, so -0.5 and 319.5 are off the screen, not columns 0 and 319.
  p.on_screen = p.x >= 0.0 && p.x <= screen_width - 1.0 && p.y >= 0.0 &&
                p.y <= screen_height - 1.0;
  if (p.on_screen) {
    p.ix = static_cast<std::int16_t>(p.x);
    p.iy = static_cast<std::int16_t>(p.y);
  }
  return p;
}

}  // namespace duvo
