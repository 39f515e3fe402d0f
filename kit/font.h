// The kit's 8 x 8 character set: one byte per row, top row first, bit 7 leftmost.
#pragma once

#include <cstdint>

namespace duvo {

constexpr int font_width = 8;
constexpr int font_height = 8;

// The eight rows of the glyph for byte b; blank for bytes outside 32..126.
const std::uint8_t* font_glyph(std::uint8_t b);

}  // namespace duvo
