// The freehand line: a continuous line that follows the pointer while the left button
// is held.
#include "kit/kit.h"
#include "state/globals.h"
#include "tools/tool_loop.h"
#include "tools/tools.h"

namespace duvo {

void freehand_line() {
  std::int16_t last_x = 0;
  std::int16_t last_y = 0;
  for (;;) {
    // Waiting for a press: the press position starts the stroke and paints nothing.
    poll_pointer();
    if (mouse_buttons == right_button) return;
    if (mouse_buttons != left_button) continue;
    last_x = mouse_x;
    last_y = mouse_y;

    // The stroke, until the buttons are released.
    for (;;) {
      poll_pointer();
      if (mouse_buttons == no_button) break;
      if (mouse_buttons == right_button) return;
      if (mouse_buttons == left_button && pointer_moved_from(last_x, last_y)) {
        // Each segment starts on the last pixel of the one before, so the line has
        // no gaps however fast the pointer moves.
        move_to(last_x, last_y);
        mouse_visible(0);
        draw_to(mouse_x, mouse_y);
        mouse_visible(1);
        last_x = mouse_x;
        last_y = mouse_y;
      }
    }
  }
}

}  // namespace duvo
