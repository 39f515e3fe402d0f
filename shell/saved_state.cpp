// The saved state: a copy of the canvas as a file last held it, compared whole, so
// undoing back to it counts as saved too. Under an open strip the canvas rows are
// those the strip keeps.
#include "shell/saved_state.h"

#include <array>
#include <cstdint>

#include "kit/kit.h"
#include "shell/strip_canvas.h"

namespace duvo {

namespace {

std::array<std::uint8_t, page_size> saved_canvas{};

}  // namespace

bool canvas_unsaved() { return !canvas_is(saved_canvas); }

void mark_canvas_saved() { take_canvas(saved_canvas); }

}  // namespace duvo
