// The canvas while a strip is open.
#include "shell/strip_canvas.h"

#include <cstring>

#include "kit/kit.h"
#include "shell/strip_area.h"
#include "shell/undo_buttons.h"

namespace duvo {

namespace {
// Between lift_strip and lay_strip the canvas page holds the whole picture.
bool lifted = false;

// Row y (0..239) of the picture as painted, from strip_save under an open strip.
const std::uint8_t* canvas_row(int y) {
  // strip_save is in the block layout: the strip area's bottom row first.
  if (strip_is_open() && !lifted && y >= strip_first_row && y <= strip_last_row) {
    return strip_save.data() + (strip_last_row - y) * strip_width;
  }
  return page_pixels(0) + y * screen_width;
}

}  // namespace

void take_canvas(std::array<std::uint8_t, page_size>& canvas) {
  for (int y = 0; y < screen_height; ++y) {
    std::memcpy(canvas.data() + y * screen_width, canvas_row(y), screen_width);
  }
}

bool canvas_is(const std::array<std::uint8_t, page_size>& canvas) {
  for (int y = 0; y < screen_height; ++y) {
    if (std::memcmp(canvas.data() + y * screen_width, canvas_row(y), screen_width) !=
        0) {
      return false;
    }
  }
  return true;
}

void lift_strip() {
  // A click between buttons leaves the hit map's page active.
  set_page(0);
  mouse_visible(0);
  move_to(0, strip_last_row);
  put_block(strip_save.data(), strip_width, strip_height);
  lifted = true;
}

void lay_strip() {
  move_to(0, strip_last_row);
  get_block(strip_save.data(), strip_width, strip_height);
  lifted = false;
  put_block_clipped(strip_image.data(), strip_width, strip_height);
  show_undo_buttons();
  mouse_visible(1);
}

}  // namespace duvo
