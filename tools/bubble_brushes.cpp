// The bubble brushes: a few discs of random size along a short random walk from the
// pointer, plain, in random colours, or with a rim.
#include "kit/kit.h"
#include "kit/random.h"
#include "state/globals.h"
#include "tools/tool_loop.h"
#include "tools/tools.h"

namespace duvo {
namespace {

// The walk lives in mouse_x and mouse_y: each bubble's centre is the last one moved by
// -10..+9 in each coordinate, dx drawn before dy. The next poll puts the pointer back.
void wander_bubble() {
  const std::int16_t dx = draw_below(20);
  const std::int16_t dy = draw_below(20);
  mouse_x = static_cast<std::int16_t>(mouse_x + dx - 10);
  mouse_y = static_cast<std::int16_t>(mouse_y + dy - 10);
}

// A centre off the screen gets no figure, though the walk goes on from it.
bool wanderer_on_screen() {
  return mouse_x >= 0 && mouse_x <= screen_width - 1 && mouse_y >= 0 &&
         mouse_y <= screen_height - 1;
}

}  // namespace

void bubble_brush() {
  for (;;) {
    poll_pointer();
    if (mouse_buttons == right_button) return;
    if (mouse_buttons == left_button) {
      mouse_visible(0);
      const std::int16_t n = draw_below(6);
      for (loop_count = 0; loop_count < n; ++loop_count) {
        const std::int16_t r = draw_below(5);
        wander_bubble();
        if (wanderer_on_screen()) {
          move_to(mouse_x, mouse_y);
          fill_circle(r);
        }
      }
      mouse_visible(1);
    }
  }
}

void color_bubble_brush() {
  for (;;) {
    poll_pointer();
    if (mouse_buttons == right_button) {
      set_color(current_color);
      return;
    }
    if (mouse_buttons == left_button) {
      mouse_visible(0);
      const std::int16_t n = draw_below(6);
      for (loop_count = 0; loop_count < n; ++loop_count) {
        const std::int16_t r = draw_below(5);
        wander_bubble();
        // The colour is drawn only for a bubble that is painted.
        if (wanderer_on_screen()) {
          set_color(static_cast<std::int16_t>(32 + draw_below(15)));
          move_to(mouse_x, mouse_y);
          fill_circle(r);
        }
      }
      mouse_visible(1);
    }
  }
}

void rimmed_bubble_brush() {
  for (;;) {
    poll_pointer();
    if (mouse_buttons == right_button) return;
    if (mouse_buttons == left_button) {
      mouse_visible(0);
      const std::int16_t n = draw_below(5);
      for (loop_count = 0; loop_count < n; ++loop_count) {
        const std::int16_t r = static_cast<std::int16_t>(1 + draw_below(4));
        wander_bubble();
        if (wanderer_on_screen()) {
          // A disc in the painting colour inside one a pixel wider in colour 91.
          move_to(mouse_x, mouse_y);
          set_color(91);
          fill_circle(static_cast<std::int16_t>(r + 1));
          set_color(current_color);
          fill_circle(r);
        }
      }
      mouse_visible(1);
    }
  }
}

}  // namespace duvo
