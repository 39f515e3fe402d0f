// GIF pictures written as one-frame GIFs whose colour table is the palette in force,
// up to the largest index the picture uses, or, where that makes the smaller file,
// only the colours used, numbered densely in the order of their indices, with duvo's
// index block (formats/gif_index_block.h) giving each one's index back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo {

// Where encoded bytes go (the encoders' sink shape); false stops the encoding.
using gif_sink = bool (*)(void* context, const std::uint8_t* bytes, std::size_t size);

// Encodes width x height indices (row-major, at most gif_widest x gif_tallest) as one
// frame covering the whole screen, with the entries of a 6-bit palette up to the
// largest index used (a power of two of them) as its global colour table, each
// component as c * 255 / 63; or the used entries alone, padded with black to a
// power of two, and the index block, when the table, block and codes weighed
// together come out smaller. False when the sink refused bytes.
bool gif_encode(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                const std::uint8_t* palette, gif_sink sink, void* context);
// Writes the whole active page in the palette in force under name, replacing the
// old file only once the new one is whole. Results: 0 written, 1 not (the old file
// is then as it was).
std::int16_t make_gif(const char* name);

}  // namespace duvo
