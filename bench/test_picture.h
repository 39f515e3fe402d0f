// The pictures the PCX benchmarks code: square blocks of flat colour, stripes and
// noise, made the same way by bench/pillow_pcx.py so both sides code the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace duvo::bench {

// The program's generator, seeded with 1, so the picture never depends on the run.
struct picture_random {
  std::uint32_t state = 1;
  int next() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7fff);
  }
};

// A w x h picture of one byte a pixel, row-major. It is cut into blocks a tenth of
// the width across; each block is flat (one in two), stripes eight pixels wide (one
// in four) or noise (one in four), which gives long runs, short runs and no runs.
inline std::vector<std::uint8_t> make_test_picture(int w, int h) {
  const int side = w / 10;
  const int across = (w + side - 1) / side, down = (h + side - 1) / side;
  picture_random r;
  std::vector<int> kind(static_cast<std::size_t>(across * down)), colour(kind.size());
  for (std::size_t b = 0; b < kind.size(); ++b) {
    kind[b] = r.next() % 4;
    colour[b] = r.next() % 256;
  }
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t b = static_cast<std::size_t>((y / side) * across + x / side);
      int v = colour[b];
      if (kind[b] == 2) v = (colour[b] + x / 8) % 256;
      if (kind[b] == 3) v = r.next() % 256;
      p[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(v);
    }
  }
  return p;
}

// CRC-32 (the zlib polynomial), to show that both sides made the same picture.
inline std::uint32_t picture_crc(const std::vector<std::uint8_t>& p) {
  std::uint32_t c = 0xffffffffu;
  for (std::uint8_t byte : p) {
    c ^= byte;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return ~c;
}

}  // namespace duvo::bench
