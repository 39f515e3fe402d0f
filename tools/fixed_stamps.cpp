// The stamps whose figures are fixed: the disc, the capsule, the dot grid and the
// shaded ball.
#include <algorithm>

#include "kit/kit.h"
#include "state/globals.h"
#include "tools/tool_loop.h"
#include "tools/tools.h"

namespace duvo {

void disc_stamp() {
  for (;;) {
    poll_pointer();
    if (mouse_buttons == right_button) return;
    if (mouse_buttons == left_button) {
      mouse_visible(0);
      move_to(mouse_x, mouse_y);
      fill_circle(brush_radius);
      mouse_visible(1);
    }
  }
}

void capsule_stamp() {
  // Waiting for the first press, which only sets the remembered point.
  for (;;) {
    poll_pointer();
    if (mouse_buttons == right_button) return;
    if (mouse_buttons == left_button) break;
  }
  std::int16_t last_x = mouse_x;
  std::int16_t last_y = mouse_y;

  for (;;) {
    poll_pointer();
    // With no button held the remembered point follows the pointer, so a new press
    // paints nothing until the pointer moves.
    if (mouse_buttons == no_button) {
      last_x = mouse_x;
      last_y = mouse_y;
    }
    if (mouse_buttons == left_button && pointer_moved_from(last_x, last_y)) {
      const std::int16_t x = mouse_x;
      const std::int16_t y = mouse_y;
      mouse_visible(0);
      move_to(x, y);
      fill_circle(3);
      move_to(static_cast<std::int16_t>(x + 9), y);
      fill_circle(3);
      // The bar is clipped to the screen like its two discs.
      fill_rect(static_cast<std::int16_t>(std::max(x, std::int16_t{0})),
                static_cast<std::int16_t>(std::min(x + 8, screen_width - 1)),
                static_cast<std::int16_t>(std::max(y - 4, 0)),
                static_cast<std::int16_t>(std::min(y + 4, screen_height - 1)));
      last_x = x;
      last_y = y;
      mouse_visible(1);
    }
    if (mouse_buttons == right_button) return;
  }
}

void dot_grid_stamp() {
  for (;;) {
    poll_pointer();
    if (mouse_buttons == right_button) return;
    if (mouse_buttons == left_button) {
      mouse_visible(0);
      // Five columns -8..+8 across the pointer, each with four rows hanging below it
      // from the pointer's row, column by column, each top to bottom.
      for (int x = mouse_x - 8; x < mouse_x + 9; x += 4) {
        for (int y = mouse_y; y < mouse_y + 13; y += 4) {
          move_to(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
          fill_circle(1);
        }
      }
      mouse_visible(1);
    }
  }
}

void shaded_ball_stamp() {
  for (;;) {
    poll_pointer();
    if (mouse_buttons == right_button) {
      set_color(current_color);
      return;
    }
    if (mouse_buttons == left_button) {
      const std::int16_t x = mouse_x;
      const std::int16_t y = mouse_y;
      const std::int16_t c = current_color;
      mouse_visible(0);
      move_to(x, y);
      set_color(c);
      fill_circle(5);
      // set_color keeps the low 8 bits, so the spot colours wrap within 0..255.
      move_to(static_cast<std::int16_t>(x + 3), static_cast<std::int16_t>(y + 2));
      set_color(static_cast<std::int16_t>(c + 2));
      fill_circle(2);
      move_to(static_cast<std::int16_t>(x - 3), static_cast<std::int16_t>(y - 2));
      set_color(static_cast<std::int16_t>(c - 2));
      fill_circle(2);
      mouse_visible(1);
    }
  }
}

}  // namespace duvo
