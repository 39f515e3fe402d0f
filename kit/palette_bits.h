// A palette's 6-bit component as the 8 bits a picture file and a screen hold.
#pragma once

#include <cstdint>

namespace duvo {

constexpr std::uint8_t component_to_8_bits(std::uint8_t c) {
  return static_cast<std::uint8_t>((c & 63) * 255 / 63);
}

}  // namespace duvo
