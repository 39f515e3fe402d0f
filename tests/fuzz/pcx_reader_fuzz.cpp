// Fuzz entry for the PCX reader: arbitrary bytes go to show_pcx, with flags 0 and 1,
// onto pages of known contents; any write outside the picture's rectangle, any
// change to a page or palette it must leave alone, or a wrong result aborts.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kit.h"
#include "platform/kit_state.h"
#include "platform/scripted.h"

namespace {

using duvo::page_size;
using duvo::screen_height;
using duvo::screen_width;

int memory_file = -1;
char memory_path[64];
std::array<std::uint8_t, 768> known_palette;
// Each page's known contents, row-major.
std::uint8_t known[duvo::page_count][page_size];

void fail(const char* what, int flags) {
  std::fprintf(stderr, "pcx reader fault (flags %d): %s\n", flags, what);
  std::abort();
}

int word(const std::uint8_t* d, int at) { return d[at] | d[at + 1] << 8; }

// Whether column x, row y may change: inside the header's window as drawn from xmin
// rounded down to a multiple of 4, with up to three pad columns at the right. The
// words are read both as unsigned and as signed, so either reading passes.
bool may_change(const std::uint8_t* d, int x, int y) {
  for (int sign = 0; sign < 2; ++sign) {
    int v[4];
    for (int k = 0; k < 4; ++k) {
      v[k] = word(d, 4 + 2 * k);
      if (sign && v[k] >= 32768) v[k] -= 65536;
    }
    const int xmin = v[0], ymin = v[1], xmax = v[2], ymax = v[3];
    const int left = xmin - ((xmin % 4) + 4) % 4;
    if (xmax < xmin || ymax < ymin) continue;
    if (x >= left && x <= xmax + 3 && y >= ymin && y <= ymax) return true;
  }
  return false;
}

// Straight into the kit's storage: the kit's own drawing would cost more than the
// reading under test.
void prepare() {
  for (int p = 0; p < duvo::page_count; ++p)
    std::memcpy(duvo::kit::pages[p].data(), known[p], page_size);
  duvo::set_palette(known_palette.data());
  duvo::set_page(0);
}

void check(const std::uint8_t* d, std::size_t n, int flags, int result) {
  const bool refused_for_sure = n < 128 || d[0] != 10;
  if (refused_for_sure && result != 2) fail("a non-picture was not refused", flags);
  if (result != 0 && result != 2) fail("result neither 0 nor 2", flags);
  if (duvo::active_page() != 0) fail("the active page changed", flags);
  for (int p = 1; p < duvo::page_count; ++p)
    if (std::memcmp(duvo::page_pixels(p), known[p], page_size) != 0)
      fail("an inactive page changed", flags);
  const std::uint8_t* px = duvo::page_pixels(0);
  if (std::memcmp(px, known[0], page_size) != 0) {
    if (result != 0) fail("a refused file drew", flags);
    for (int i = 0; i < page_size; ++i)
      if (px[i] != known[0][i] && !may_change(d, i % screen_width, i / screen_width))
        fail("a pixel outside the picture changed", flags);
  }
  const std::uint8_t* pal = duvo::palette_in_force();
  const bool has_palette =
      result == 0 && flags == 0 && d[1] >= 5 && n >= 128 + 769 && d[n - 769] == 12;
  for (int i = 0; i < 768; ++i) {
    const int want = has_palette ? d[n - 768 + i] >> 2 : known_palette[i];
    if (pal[i] != want) fail("the palette is wrong", flags);
  }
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
  for (int i = 0; i < 768; ++i)
    known_palette[i] = static_cast<std::uint8_t>(i * 5 % 64);
  for (int p = 0; p < duvo::page_count; ++p)
    for (int i = 0; i < page_size; ++i) {
      const int x = i % screen_width, y = i / screen_width;
      known[p][i] = static_cast<std::uint8_t>(x * 7 + y * 3 + p * 85);
    }
  duvo::script::reset();
  duvo::set_video_mode(duvo::graphics_mode);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ftruncate(memory_file, 0) != 0 ||
      pwrite(memory_file, data, size, 0) != static_cast<ssize_t>(size))
    std::abort();
  for (int flags = 0; flags < 2; ++flags) {
    prepare();
    const int result = duvo::show_pcx(memory_path, static_cast<std::int16_t>(flags));
    check(data, size, flags, result);
  }
  return 0;
}
