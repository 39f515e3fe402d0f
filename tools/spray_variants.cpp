// The sprays of fixed sizes: trail, confetti, speckle and blend.
#include "kit/kit.h"
#include "kit/random.h"
#include "state/globals.h"
#include "tools/spray_sampler.h"
#include "tools/tool_loop.h"
#include "tools/tools.h"

namespace duvo {
namespace {

// One point of size S: a candidate in the disc, painted in the drawing colour when it
// lies on the screen.
void spray_point(std::int16_t spray_size) {
  const spray_place p = spray_target(spray_disc_offset(spray_size));
  if (p.on_screen) plot_point(p.ix, p.iy);
}

// A batch of points, each counted in loop_count whether painted or not.
void spray_points(std::int16_t count, std::int16_t spray_size) {
  for (loop_count = 0; loop_count < count; ++loop_count) spray_point(spray_size);
}

}  // namespace

void trail_spray() {
  // The first press only sets the remembered point.
  for (;;) {
    poll_pointer();
    if (mouse_buttons == right_button) return;
    if (mouse_buttons == left_button) break;
  }
  std::int16_t last_x = mouse_x;
  std::int16_t last_y = mouse_y;

  for (;;) {
    poll_pointer();
    // With no button held the remembered point follows the pointer.
    if (mouse_buttons == no_button) {
      last_x = mouse_x;
      last_y = mouse_y;
    }
    if (mouse_buttons == left_button && pointer_moved_from(last_x, last_y)) {
      mouse_visible(0);
      spray_points(20, 10);
      last_x = mouse_x;
      last_y = mouse_y;
      mouse_visible(1);
    }
    if (mouse_buttons == right_button) return;
  }
}

void confetti_spray() {
  for (;;) {
    poll_pointer();
    if (mouse_buttons == left_button) {
      mouse_visible(0);
      const std::int16_t c = draw_below(3);
      set_color(c == 1 ? 92 : c == 2 ? 31 : 68);
      spray_points(5, 50);
      mouse_visible(1);
    }
    if (mouse_buttons == right_button) {
      set_color(current_color);
      return;
    }
  }
}

void speckle_spray() {
  for (;;) {
    poll_pointer();
    if (mouse_buttons == left_button) {
      mouse_visible(0);
      set_color(static_cast<std::int16_t>(16 + draw_below(13)));
      spray_points(25, 20);
      mouse_visible(1);
    }
    if (mouse_buttons == right_button) {
      set_color(current_color);
      return;
    }
  }
}

void blend_spray() {
  for (;;) {
    poll_pointer();
    if (mouse_buttons == left_button) {
      mouse_visible(0);
      // First pass, in the drawing colour in force.
      spray_points(20, 8);
      // Second pass: three points of the whole box, each in its own colour, painted
      // only over pixels of the painting colour. The colour is drawn and set even for
      // a point that then paints nothing.
      for (loop_count = 0; loop_count < 3; ++loop_count) {
        set_color(static_cast<std::int16_t>(16 + draw_below(13)));
        const spray_place p = spray_target(spray_offset(8));
        if (p.on_screen && read_pixel(p.ix, p.iy) == current_color) {
          plot_point(p.ix, p.iy);
        }
      }
      set_color(current_color);
      mouse_visible(1);
    }
    if (mouse_buttons == right_button) return;
  }
}

}  // namespace duvo
