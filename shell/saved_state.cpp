// The saved state: a copy of the canvas as a file last held it, compared whole, so
// undoing back to it counts as saved too. Under an open strip the canvas rows are
// those the strip keeps.
#include "shell/saved_state.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "kit/kit.h"
#include "shell/strip_canvas.h"

namespace duvo {

namespace {

std::array<std::uint8_t, page_size> saved_canvas{};

}  // namespace

bool canvas_unsaved() {
  for (int y = 0; y < screen_height; ++y) {
    if (std::memcmp(saved_canvas.data() + y * screen_width, canvas_row(y),
                    screen_width) != 0) {
      return true;
    }
  }
  return false;
}

void mark_canvas_saved() {
  for (int y = 0; y < screen_height; ++y) {
    std::memcpy(saved_canvas.data() + y * screen_width, canvas_row(y), screen_width);
  }
}

}  // namespace duvo
