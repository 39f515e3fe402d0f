// A probe for the time-lapse GIF tests: writes a seeded run of frames through the
// animation writer (sparse sprays over wide rectangles, filled blocks, noise, a frame
// that changes nothing, a stretch in another palette, a frame of all 256 colours)
// and, beside it, every frame as it must look once composited: the canvas in red,
// green and blue, scaled, each rectangle drawn in its frame's palette. With
// "ordered", the writer is given counts of some of the run's colours (most of
// a few, none of others), which orders its global table.
//   gif_animation_probe OUT.gif EXPECTED.rgb SCALE [FRAMES [ordered]]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/gif_animation.h"
#include "kit/kit.h"
#include "kit/palette_bits.h"

namespace {

using namespace duvo;

std::uint32_t state = 7;
int draw(int n) {
  state = state * 1103515245u + 12345u;
  return static_cast<int>((state >> 16) & 0x7fff) % n;
}

struct box {
  int left, top, width, height;
};

// One change of the page, and the rectangle it lies in.
box change(std::vector<std::uint8_t>& page, int kind) {
  box b{draw(200), draw(150), 1 + draw(120), 1 + draw(90)};
  const int colour = draw(256);
  if (kind == 3 && b.width < 16) b.width = 16;
  if (kind == 3 && b.height < 16) b.height = 16;
  for (int y = b.top; y < b.top + b.height; ++y) {
    for (int x = b.left; x < b.left + b.width; ++x) {
      std::uint8_t& p = page[y * screen_width + x];
      if (kind == 0 && draw(40) == 0) p = static_cast<std::uint8_t>(colour);  // spray
      if (kind == 1) p = static_cast<std::uint8_t>(colour);                   // block
      if (kind == 2) p = static_cast<std::uint8_t>(draw(256));                // noise
      if (kind == 3)  // every colour
        p = static_cast<std::uint8_t>((x - b.left) % 16 + (y - b.top) % 16 * 16);
      // kind 4: nothing changes, though the rectangle is given
    }
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: gif_animation_probe OUT.gif EXPECTED.rgb SCALE [FRAMES "
                 "[ordered]]\n");
    return 64;
  }
  const int scale = std::atoi(argv[3]);
  const int frames = argc > 4 ? std::atoi(argv[4]) : 40;
  std::uint8_t first[768], other[768];
  for (int i = 0; i < 768; ++i) {
    first[i] = static_cast<std::uint8_t>((i * 7 + 3) % 64);
    other[i] = static_cast<std::uint8_t>((i * 13 + 5) % 64);
  }
  // Two entries of one colour: a frame must still show what its indices show.
  std::memcpy(first + 3 * 9, first + 3 * 8, 3);
  std::vector<std::uint8_t> page(page_size, 28);
  const int w = screen_width * scale, h = screen_height * scale;
  std::vector<std::uint8_t> shown(static_cast<std::size_t>(w) * h * 3);
  std::FILE* expected = std::fopen(argv[2], "wb");
  // Colours 40 to 0, each more common than the one before; none of the others.
  std::uint32_t counts[256] = {};
  for (int i = 0; i <= 40; ++i) counts[i] = static_cast<std::uint32_t>(2 * i + 1);
  const bool ordered = argc > 5 && std::strcmp(argv[5], "ordered") == 0;
  if (expected == nullptr ||
      !gif_animation_begin(argv[1], scale, first, ordered ? counts : nullptr))
    return 65;
  for (int n = 0; n < frames; ++n) {
    box b{0, 0, screen_width, screen_height};
    if (n > 0) b = change(page, n % 11 == 5 ? 4 : (n % 13 == 7 ? 3 : draw(3)));
    // A stretch of frames in the other palette, then the first again.
    const bool in_other = n >= frames / 2 && n < frames / 2 + 4;
    const std::uint8_t* palette = in_other ? other : (n % 2 == 0 ? nullptr : first);
    const std::uint8_t* colours = in_other ? other : first;
    if (!gif_animation_frame(page.data(), b.left, b.top, b.width, b.height, 4 + n % 3,
                             palette))
      return 66;
    for (int y = b.top * scale; y < (b.top + b.height) * scale; ++y) {
      for (int x = b.left * scale; x < (b.left + b.width) * scale; ++x) {
        const int v = page[(y / scale) * screen_width + x / scale];
        for (int c = 0; c < 3; ++c)
          shown[(static_cast<std::size_t>(y) * w + x) * 3 + c] =
              component_to_8_bits(colours[3 * v + c]);
      }
    }
    std::fwrite(shown.data(), 1, shown.size(), expected);
  }
  std::fclose(expected);
  return gif_animation_end() ? 0 : 67;
}
