// The saved state: a copy of the canvas as a file last held it, compared whole, so
// undoing back to it counts as saved too.
#include "shell/saved_state.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/kit.h"

namespace duvo {

namespace {

std::array<std::uint8_t, page_size> saved_canvas{};

}  // namespace

bool canvas_unsaved() { return canvas_unsaved(page_pixels(0)); }

bool canvas_unsaved(const std::uint8_t* canvas) {
  return std::memcmp(saved_canvas.data(), canvas, saved_canvas.size()) != 0;
}

void mark_canvas_saved() {
  std::memcpy(saved_canvas.data(), page_pixels(0), saved_canvas.size());
}

}  // namespace duvo
