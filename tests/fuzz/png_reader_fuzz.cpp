// Fuzz entry for the PNG reader: arbitrary bytes go to show_png_bytes, the same
// decode that files go through, onto pages of known contents. A drawn pixel outside
// the picture's declared rectangle, a refused file that drew, any change to another
// page or to the palette, or a result other than 0 or 2 aborts. Each input goes in
// twice: as it is, and with every chunk's CRC made right, so that changes inside
// the chunks reach the decoding rather than stopping at the checksum.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/png_reader.h"
#include "tests/fuzz/known_pages.h"

namespace {

using duvo::page_size;
using duvo::screen_width;
using fuzz::known;
using fuzz::known_palette;
using fuzz::prepare;

void fail(const char* what) {
  std::fprintf(stderr, "png reader fault: %s\n", what);
  std::abort();
}

std::uint32_t big_endian(const std::uint8_t* d) {
  return std::uint32_t{d[0]} << 24 | d[1] << 16 | d[2] << 8 | d[3];
}

// The input with each whole chunk's CRC worked out again; false when it is too long.
std::array<std::uint8_t, 1 << 16> repaired;
bool repair_crcs(const std::uint8_t* d, std::size_t n) {
  if (n > repaired.size()) return false;
  std::memcpy(repaired.data(), d, n);
  for (std::size_t at = 8; at + 12 <= n;) {
    const std::uint32_t length = big_endian(d + at);
    if (length > n - at - 12) break;
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, repaired.data() + at + 4, static_cast<uInt>(length + 4)));
    for (int k = 0; k < 4; ++k)
      repaired[at + 8 + length + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
    at += 12 + std::size_t{length};
  }
  return true;
}

void check(const std::uint8_t* d, std::size_t n, int result) {
  static const std::uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  const bool refused_for_sure = n < 8 + 25 + 12 || std::memcmp(d, signature, 8) != 0;
  if (refused_for_sure && result != 2) fail("a non-picture was not refused");
  if (result != 0 && result != 2) fail("result neither 0 nor 2");
  if (duvo::active_page() != 0) fail("the active page changed");
  for (int p = 1; p < duvo::page_count; ++p)
    if (std::memcmp(duvo::page_pixels(p), known[p].data(), page_size) != 0)
      fail("an inactive page changed");
  const std::uint8_t* px = duvo::page_pixels(0);
  if (std::memcmp(px, known[0].data(), page_size) != 0) {
    if (result != 0) fail("a refused file drew");
    // A drawn file has its IHDR first: width and height at bytes 16 and 20.
    const std::uint32_t w = big_endian(d + 16), h = big_endian(d + 20);
    for (int i = 0; i < page_size; ++i)
      if (px[i] != known[0][i] && (static_cast<std::uint32_t>(i % screen_width) >= w ||
                                   static_cast<std::uint32_t>(i / screen_width) >= h))
        fail("a pixel outside the picture changed");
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
  check(data, size, duvo::show_png_bytes(data, size));
  if (repair_crcs(data, size)) {
    prepare();
    check(repaired.data(), size, duvo::show_png_bytes(repaired.data(), size));
  }
  return 0;
}
