// The block brush: a 20 x 20 square above and right of the pointer, sprinkled with
// points in the colours next to the painting colour.
#include "kit/kit.h"
#include "kit/random.h"
#include "state/globals.h"
#include "tools/tool_loop.h"
#include "tools/tools.h"

namespace duvo {
namespace {

constexpr int block_side = 20;

void block_step() {
  mouse_visible(0);
  // The square is painted only where the whole of it lies on the screen.
  if (mouse_x >= 0 && mouse_x <= screen_width - block_side &&
      mouse_y >= block_side - 1 && mouse_y <= screen_height - 1) {
    // Every square in the painting colour, not in the last point colour of the step
    // before.
    set_color(current_color);
    fill_rect(mouse_x, static_cast<std::int16_t>(mouse_x + block_side - 1),
              static_cast<std::int16_t>(mouse_y - (block_side - 1)), mouse_y);
    if (current_color <= 250) {
      for (int k = current_color - 1; k <= current_color + 2; ++k) {
        set_color(static_cast<std::int16_t>(k));
        for (loop_count = 0; loop_count < 4; ++loop_count) {
          const std::int16_t px = static_cast<std::int16_t>(mouse_x + draw_below(20));
          const std::int16_t py =
              static_cast<std::int16_t>(mouse_y - (block_side - 1) + draw_below(20));
          plot_point(px, py);
        }
      }
    }
  }
  mouse_visible(1);
}

}  // namespace

void block_brush() {
  for (;;) {
    poll_pointer();
    if (mouse_buttons == right_button) {
      set_color(current_color);
      return;
    }
    if (mouse_buttons == left_button) block_step();
  }
}

}  // namespace duvo
