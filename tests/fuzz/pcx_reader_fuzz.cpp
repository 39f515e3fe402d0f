// Fuzz entry for the PCX reader. Arbitrary bytes go through every way in: show_pcx
// on a file (flags 0 and 1), pcx_show on the bytes in memory, and the decoder fed
// in chunks of random sizes. Each must draw exactly the page that a small reference
// decoder below draws, load the palette only when it should, and agree on whether
// every visible row was there; anything else aborts.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/pcx_codec.h"
#include "tests/fuzz/known_pages.h"

namespace {

using duvo::page_size;
using duvo::screen_height;
using duvo::screen_width;
using fuzz::known;
using fuzz::known_palette;
using fuzz::page;
using fuzz::prepare;

int memory_file = -1;
char memory_path[64];

void fail(const char* way, const char* what) {
  std::fprintf(stderr, "pcx reader fault (%s): %s\n", way, what);
  std::abort();
}

int word(const std::uint8_t* d, int at) { return d[at] | d[at + 1] << 8; }

// What the reader must do with the bytes, worked out the plain way: one byte at a
// time, with no state carried but the place of the next pixel.
struct reference {
  bool picture = false;   // at least 128 bytes, the first 10
  bool palette = false;   // version 5 or more, and the 769 palette bytes at the end
  bool complete = false;  // every row that can be seen was there
  page pixels{};          // page 0 after drawing over known[0]
  std::array<std::uint8_t, 768> rgb{};
};

void decode_reference(const std::uint8_t* d, std::size_t n, reference* r) {
  r->pixels = known[0];
  r->palette = false;
  r->complete = false;
  r->picture = n >= 128 && d[0] == 10;
  if (!r->picture) return;
  r->palette = d[1] >= 5 && n >= 128 + 769 && d[n - 769] == 12;
  if (r->palette)
    for (int i = 0; i < 768; ++i) r->rgb[i] = d[n - 768 + i] >> 2;
  const int xmin = word(d, 4), ymin = word(d, 6), xmax = word(d, 8), ymax = word(d, 10);
  const long width = xmax >= xmin ? xmax - xmin + 1 : 0;
  const long line = static_cast<long>(d[65]) * word(d, 66);
  // Rows below the screen's last are never reached.
  const long rows = ymax >= ymin ? std::min(ymax, screen_height - 1) - ymin + 1 : 0;
  if (rows <= 0 || line == 0) {
    r->complete = true;
    return;
  }
  long row = 0, column = 0;
  std::size_t i = 128;
  while (i < n) {
    int count = 1;
    std::uint8_t value = d[i++];
    if (value >= 192) {
      if (i == n) break;
      count = value & 63;
      value = d[i++];
    }
    for (; count > 0; --count) {
      const long x = xmin + column, y = ymin + row;
      if (column < width && x < screen_width) r->pixels[y * screen_width + x] = value;
      if (++column == line) {
        column = 0;
        if (++row == rows) {
          r->complete = true;
          return;
        }
      }
    }
  }
}

void check_show_pcx(const reference& r, int flags, int result) {
  const char* way = flags == 0 ? "show_pcx, flags 0" : "show_pcx, flags 1";
  if (result != (r.picture ? 0 : 2)) fail(way, "wrong result");
  if (duvo::active_page() != 0) fail(way, "the active page changed");
  for (int p = 1; p < duvo::page_count; ++p)
    if (std::memcmp(duvo::page_pixels(p), known[p].data(), page_size) != 0)
      fail(way, "an inactive page changed");
  if (std::memcmp(duvo::page_pixels(0), r.pixels.data(), page_size) != 0)
    fail(way, "the page differs from the reference");
  const bool loads = flags == 0 && r.palette;
  const std::uint8_t* want = loads ? r.rgb.data() : known_palette.data();
  if (std::memcmp(duvo::palette_in_force(), want, 768) != 0)
    fail(way, "the palette is wrong");
}

// The bytes in memory, through the whole-file reader.
void check_in_memory(const std::uint8_t* d, std::size_t n, const reference& r) {
  static page pixels;
  static std::array<std::uint8_t, 768> rgb;
  pixels = known[0];
  rgb = known_palette;
  bool complete = !r.complete;
  const int result = duvo::pcx_show(d, n, pixels.data(), rgb.data(), &complete);
  const char* way = "pcx_show";
  if (result != (r.picture ? 0 : 2)) fail(way, "wrong result");
  if (pixels != r.pixels) fail(way, "the page differs from the reference");
  if (std::memcmp(rgb.data(), r.palette ? r.rgb.data() : known_palette.data(), 768))
    fail(way, "the palette is wrong");
  if (r.picture && complete != r.complete) fail(way, "wrong completeness");
}

// The decoder fed in chunks of sizes drawn from the input itself, so a find replays:
// tokens split between chunks must decode as if whole.
void check_in_chunks(const std::uint8_t* d, std::size_t n, const reference& r) {
  if (!r.picture) return;
  static page pixels;
  pixels = known[0];
  duvo::pcx_header h;
  if (!duvo::pcx_read_header(d, n, &h)) fail("chunks", "the header was refused");
  duvo::pcx_decoder dec;
  duvo::pcx_decode_start(&dec, h);
  std::uint32_t state = static_cast<std::uint32_t>(n) * 2654435761u;
  for (std::size_t i = 0; i < std::min<std::size_t>(n, 64); ++i)
    state = (state ^ d[i]) * 16777619u;
  std::size_t at = 128;
  bool done = dec.done;
  while (at < n && !done) {
    state = state * 1103515245u + 12345u;
    const std::uint32_t pick = state >> 16;
    // Mostly a byte or a few, now and then a long stretch.
    const std::size_t size = pick % 8 == 0 ? 1 + pick % 4096 : 1 + pick % 5;
    const std::size_t take = std::min(size, n - at);
    done = duvo::pcx_decode(&dec, d + at, take, pixels.data());
    at += take;
  }
  if (pixels != r.pixels) fail("chunks", "the page differs from the reference");
  if (done != r.complete) fail("chunks", "wrong completeness");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The bytes reach show_pcx through a file in memory, named by its descriptor.
  memory_file = memfd_create("pcx_fuzz", 0);
  if (memory_file < 0) {
    std::perror("memfd_create");
    std::abort();
  }
  std::snprintf(memory_path, sizeof memory_path, "/proc/self/fd/%d", memory_file);
  fuzz::set_up_known_pages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static reference r;
  decode_reference(data, size, &r);
  if (ftruncate(memory_file, 0) != 0 ||
      pwrite(memory_file, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  for (int flags = 0; flags < 2; ++flags) {
    prepare();
    const int result = duvo::show_pcx(memory_path, static_cast<std::int16_t>(flags));
    check_show_pcx(r, flags, result);
  }
  check_in_memory(data, size, r);
  check_in_chunks(data, size, r);
  return 0;
}
