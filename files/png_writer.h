// The whole active page written as an 8-bit palette PNG in the palette in force.
#pragma once

#include <cstdint>

namespace duvo {

// Writes 320 x 240 indices and the 256 palette entries (each 6-bit component as
// c * 255 / 63) under name, replacing the old file only once the new one is whole.
// Results: 0 written, 1 not (the old file is then as it was).
std::int16_t make_png(const char* name);

}  // namespace duvo
