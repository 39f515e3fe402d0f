// Fuzz entry for the GIF reader: arbitrary bytes go to show_gif_bytes, the same
// decode that files go through, onto pages of known contents. A drawn pixel outside
// the first frame's rectangle, a refused file that drew, a drawn file whose records
// hold no frame, any change to another page or to the palette, or a result other
// than 0 or 2 aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/gif_reader.h"
#include "tests/fuzz/known_pages.h"

namespace {

using duvo::page_size;
using duvo::screen_width;
using fuzz::known;
using fuzz::known_palette;
using fuzz::prepare;

void fail(const char* what) {
  std::fprintf(stderr, "gif reader fault: %s\n", what);
  std::abort();
}

struct rectangle {
  std::uint32_t left, top, width, height;
};

std::uint32_t little_endian(const std::uint8_t* d) { return d[0] | d[1] << 8; }

// The first frame's rectangle, found by walking the records as a decoder does;
// false when the bytes hold none.
bool first_frame(const std::uint8_t* d, std::size_t n, rectangle* r) {
  if (n < 13) return false;
  std::size_t at = 13;
  if ((d[10] & 0x80) != 0) at += std::size_t{3} << ((d[10] & 7) + 1);
  while (at < n && d[at] == 0x21) {
    at += 2;
    while (at < n && d[at] != 0) at += std::size_t{d[at]} + 1;
    ++at;
  }
  if (at + 10 > n || d[at] != 0x2C) return false;
  *r = {little_endian(d + at + 1), little_endian(d + at + 3), little_endian(d + at + 5),
        little_endian(d + at + 7)};
  return true;
}

void check(const std::uint8_t* d, std::size_t n, int result) {
  const bool signed_gif =
      n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0);
  rectangle frame = {0, 0, 0, 0};
  const bool framed = first_frame(d, n, &frame);
  if ((!signed_gif || !framed) && result != 2) fail("a non-picture was not refused");
  if (result != 0 && result != 2) fail("result neither 0 nor 2");
  if (duvo::active_page() != 0) fail("the active page changed");
  for (int p = 1; p < duvo::page_count; ++p)
    if (std::memcmp(duvo::page_pixels(p), known[p].data(), page_size) != 0)
      fail("an inactive page changed");
  const std::uint8_t* px = duvo::page_pixels(0);
  if (std::memcmp(px, known[0].data(), page_size) != 0) {
    if (result != 0) fail("a refused file drew");
    for (int i = 0; i < page_size; ++i) {
      const auto x = static_cast<std::uint32_t>(i % screen_width);
      const auto y = static_cast<std::uint32_t>(i / screen_width);
      if (px[i] != known[0][i] && (x < frame.left || x >= frame.left + frame.width ||
                                   y < frame.top || y >= frame.top + frame.height))
        fail("a pixel outside the frame changed");
    }
  }
  if (std::memcmp(duvo::palette_in_force(), known_palette.data(), 768) != 0)
    fail("the palette changed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::set_up_known_pages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  prepare();
  check(data, size, duvo::show_gif_bytes(data, size));
  return 0;
}
