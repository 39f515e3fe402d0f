// PNG pictures read onto the active page in the palette in force: any colour type
// and depth, interlaced or not, each pixel as the nearest palette colour (index for
// index when the file's palette is the one in force). Drawn only once the whole
// file has decoded; otherwise the page is as it was.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo {

// The reader's memory, whatever a file's header says: rows of at most png_widest
// pixels are decoded one at a time into a fixed row buffer, and libpng may hold at
// most png_chunk_bytes for any one chunk; a larger picture is not read at all.
constexpr std::uint32_t png_widest = 65535;
constexpr std::uint32_t png_tallest = 65535;
constexpr std::size_t png_chunk_bytes = 1024 * 1024;
constexpr std::uint32_t png_chunks_kept = 256;

// Results as for show_pcx: 0 drawn, 1 the file cannot be opened or read, 2 not a
// PNG (not a regular file, not PNG data, broken, truncated, or beyond the limits).
// A close request while the file is read ends the read with nothing drawn (2).
std::int16_t show_png(const char* name);
// The same for a PNG held in memory: 0 drawn, 2 not a PNG.
std::int16_t show_png_bytes(const std::uint8_t* bytes, std::size_t size);

}  // namespace duvo
