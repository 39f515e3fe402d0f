// The airbrush: spray_density random points per poll in a disc of diameter
// brush_radius around the pointer, with an occasional drip when drips are on.
#include "kit/kit.h"
#include "kit/random.h"
#include "state/globals.h"
#include "tools/spray_sampler.h"
#include "tools/tool_loop.h"
#include "tools/tools.h"

namespace duvo {
namespace {

// A drip runs from the point down to the pixel 6 rows below it, 7 pixels in all;
// the kit clips it at the bottom edge.
constexpr std::int16_t drip_length = 6;

void spray_step() {
  mouse_visible(0);
  for (loop_count = 0; loop_count < spray_density; ++loop_count) {
    const spray_place p = spray_target(spray_disc_offset(brush_radius));
    // An off-screen candidate still counts toward the batch.
    if (!p.on_screen) continue;
    plot_point(p.ix, p.iy);
    // The drip's draw is taken only for a painted point, and only while drips are on.
    if (drip_enabled == 1 && draw_below(100) > 98) {
      move_to(p.ix, p.iy);
      draw_to(p.ix, static_cast<std::int16_t>(p.iy + drip_length));
    }
  }
  mouse_visible(1);
}

}  // namespace

void radial_spray() {
  for (;;) {
    poll_pointer();
    // Below 2 no candidate could ever pass the disc test, so such a step is skipped.
    if (mouse_buttons == left_button && brush_radius >= 2) spray_step();
    if (mouse_buttons == right_button) return;
  }
}

}  // namespace duvo
