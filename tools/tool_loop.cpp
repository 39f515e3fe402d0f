// The poll and the motion test that every brush's loop is built from.
#include "tools/tool_loop.h"

#include "kit/kit.h"
#include "state/globals.h"

namespace duvo {

void poll_pointer() { mouse_state(&mouse_x, &mouse_y, &mouse_buttons); }

bool pointer_moved_from(std::int16_t x, std::int16_t y) {
  return mouse_x != x || mouse_y != y;
}

}  // namespace duvo
