// The fuzz brush: ten small discs along a random walk, then speckles of a neighbouring
// colour on the painting colour around the walk's end.
#include "kit/kit.h"
#include "kit/random.h"
#include "state/globals.h"
#include "tools/tool_loop.h"
#include "tools/tools.h"

namespace duvo {
namespace {

bool on_screen(int x, int y) {
  return x >= 0 && x <= screen_width - 1 && y >= 0 && y <= screen_height - 1;
}

void fuzz_step() {
  mouse_visible(0);
  // First pass: the walk lives in mouse_x and mouse_y, moving -5..+4 a disc.
  for (loop_count = 0; loop_count < 10; ++loop_count) {
    const std::int16_t dx = draw_below(10);
    const std::int16_t dy = draw_below(10);
    mouse_x = static_cast<std::int16_t>(mouse_x + dx - 5);
    mouse_y = static_cast<std::int16_t>(mouse_y + dy - 5);
    if (on_screen(mouse_x, mouse_y)) {
      move_to(mouse_x, mouse_y);
      fill_circle(3);
    }
  }
  set_color(static_cast<std::int16_t>(current_color - 2));
  // Second pass: speckles -15..+14 around the walk's end, only on pixels of the
  // painting colour, so never twice on one pixel. Both draws come before any test.
  for (loop_count = 0; loop_count < 40; ++loop_count) {
    const std::int16_t a = draw_below(30);
    const std::int16_t b = draw_below(30);
    const int px = mouse_x - 15 + a;
    const int py = mouse_y - 15 + b;
    if (on_screen(px, py) &&
        read_pixel(static_cast<std::int16_t>(px), static_cast<std::int16_t>(py)) ==
            current_color) {
      plot_point(static_cast<std::int16_t>(px), static_cast<std::int16_t>(py));
    }
  }
  set_color(current_color);
  mouse_visible(1);
}

}  // namespace

void fuzz_brush() {
  for (;;) {
    poll_pointer();
    if (mouse_buttons == right_button) return;
    if (mouse_buttons == left_button) fuzz_step();
  }
}

}  // namespace duvo
