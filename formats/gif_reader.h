// GIF pictures read onto the active page in the palette in force: the first frame,
// at its place in the GIF's screen (whose top-left is the canvas's), interlaced or
// not, each pixel as the nearest palette colour (index for index when the frame's
// colour table is the palette in force, or through duvo's index block when the
// table holds only the colours a save used); its transparent pixels, and the canvas
// beyond the frame, keep their colours. The palette in force is never changed. Drawn
// only once the whole frame has decoded; otherwise the page is as it was.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/budgets.h"

namespace duvo {

// The reader's memory is fixed whatever a file's header says: the frame is decoded a
// row at a time within the GIF limits of state/budgets.h, and the file is read
// through a fixed buffer only as far as the frame's end.

// Results as for show_pcx: 0 drawn, 1 the file cannot be opened or read, 2 not a
// GIF (not a regular file, not GIF data, no frame, no colour table, broken,
// truncated, or beyond the limits). A close request while the file is read ends the
// read with nothing drawn (2).
std::int16_t show_gif(const char* name);
// The same for a GIF held in memory: 0 drawn, 2 not a GIF.
std::int16_t show_gif_bytes(const std::uint8_t* bytes, std::size_t size);

}  // namespace duvo
