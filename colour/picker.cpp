// The colour picker: the painting colour is picked from the palette panel or from
// any pixel of the picture.
#include "colour/picker.h"

#include "kit/kit.h"
#include "state/globals.h"

namespace duvo {
namespace {

// The swatch inside the panel that shows the painting colour.
void fill_swatch() { fill_rect(156, 307, 7, 14); }

}  // namespace

void pick_color() {
  // The view: the canvas, with the sheet's palette panel moved to the top.
  mouse_visible(0);
  copy_page(0, 2);
  transfer_block(7, 319, 105, 140, 3, 36, 1, 2);
  set_page(2);
  set_visual_page(2);
  fill_swatch();
  mouse_visible(1);

  for (;;) {
    mouse_state(&mouse_x, &mouse_y, &mouse_buttons);
    if (mouse_buttons == 1) {
      // Hidden, so the pixel read is the view's own and not the cursor's.
      mouse_visible(0);
      const std::int16_t c = read_pixel(mouse_x, mouse_y);
      current_color = c;
      set_color(c);
      fill_swatch();
      mouse_visible(1);
    }
    if (mouse_buttons == 2) {
      break;
    }
  }

  mouse_visible(0);
  set_visual_page(0);
  erase_page();
  set_page(0);
  mouse_visible(1);
}

}  // namespace duvo
