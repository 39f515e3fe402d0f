// PNG pictures written as 8-bit palette PNGs in the palette in force.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo {

// Where encoded bytes go (the encoders' sink shape); false stops the encoding.
using png_sink = bool (*)(void* context, const std::uint8_t* bytes, std::size_t size);

// Encodes width x height indices (row-major, at most png_widest x png_tallest) with
// the 256 entries of a 6-bit palette, each component as c * 255 / 63. False when
// the sink refused bytes or libpng failed.
bool png_encode(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                const std::uint8_t* palette, png_sink sink, void* context);
// Writes the whole active page in the palette in force under name, replacing the
// old file only once the new one is whole. Results: 0 written, 1 not (the old file
// is then as it was).
std::int16_t make_png(const char* name);

}  // namespace duvo
