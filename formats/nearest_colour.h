// The nearest colour of a palette to any 8-bit RGB colour, by the weighted "redmean"
// distance, each distinct colour worked out once through a fixed-size cache.
#pragma once

#include <cstdint>

#include "kit/palette_bits.h"

namespace duvo {

// Takes the palette (768 bytes of 6-bit red, green, blue) that colours map to from
// now on, and forgets every colour looked up before.
void begin_nearest_colours(const std::uint8_t* palette);
// The palette entry nearest to (r, g, b): the least of
//   ((512 + m) * dr * dr >> 8) + 4 * dg * dg + ((767 - m) * db * db >> 8),
// m = (r + r') / 2, the entry's components in 8 bits; the lowest index on a tie.
std::uint8_t nearest_colour(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The search behind nearest_colour: the processor's widest (AVX2 where it has it),
// or with portable true the plain one, which must give the same answers.
void use_portable_search(bool portable);

}  // namespace duvo
