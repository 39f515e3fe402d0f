// The canvas while a strip is open.
#include "shell/strip_canvas.h"

#include "kit/kit.h"
#include "shell/strip_area.h"
#include "shell/undo_buttons.h"

namespace duvo {

namespace {
// Between lift_strip and lay_strip the canvas page holds the whole picture.
bool lifted = false;
}  // namespace

const std::uint8_t* canvas_row(int y) {
  // strip_save is in the block layout: the strip area's bottom row first.
  if (strip_is_open() && !lifted && y >= strip_first_row && y <= strip_last_row) {
    return strip_save.data() + (strip_last_row - y) * strip_width;
  }
  return page_pixels(0) + y * screen_width;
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
