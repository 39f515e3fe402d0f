// PNG pictures read onto the active page in the palette in force: any colour type
// and depth, interlaced or not, each pixel as the nearest palette colour (index for
// index when the file's palette is the one in force). Drawn only once the whole
// file has decoded; otherwise the page is as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/budgets.h"

namespace duvo {

// The reader's memory is fixed whatever a file's header says: rows are decoded one
// at a time within the PNG limits of state/budgets.h.

// Results as for show_pcx: 0 drawn, 1 the file cannot be opened or read, 2 not a
// PNG (not a regular file, not PNG data, broken, truncated, or beyond the limits).
// A close request while the file is read ends the read with nothing drawn (2).
std::int16_t show_png(const char* name);
// The same for a PNG held in memory: 0 drawn, 2 not a PNG.
std::int16_t show_png_bytes(const std::uint8_t* bytes, std::size_t size);

}  // namespace duvo
