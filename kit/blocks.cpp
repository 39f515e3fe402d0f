// Block copies between the active page and a buffer, placed by the block's
// lower-left pixel at the graphics cursor; buffers hold the bottom row first.
#include <algorithm>
#include <cstdint>

#include "kit/kit.h"
#include "kit/kit_state.h"

namespace duvo {

namespace {

// The buffer's columns [first, last) that fall on the page, for a block placed at
// the cursor; first == last when none do.
struct columns {
  int first, last;
};
columns on_page_columns(int w) {
  const int first = std::clamp(-kit::cursor_x, 0, w);
  const int last = std::clamp(screen_width - kit::cursor_x, first, w);
  return {first, last};
}

bool row_on_page(int y) { return y >= 0 && y < screen_height; }

// Writes the buffer at the cursor, every on-page pixel, or only those not colour 0.
// Each row is clipped to the page once, then copied.
void write_block(const std::uint8_t* buf, int w, int h, bool transparent) {
  if (w <= 0 || h <= 0) return;
  kit::page& p = kit::target();
  const columns c = on_page_columns(w);
  for (int i = 0; i < h; ++i) {
    const int y = kit::cursor_y - i;
    if (!row_on_page(y)) continue;
    if (c.first == c.last) continue;
    const std::uint8_t* from = buf + i * w + c.first;
    std::uint8_t* to = p.data() + y * screen_width + (kit::cursor_x + c.first);
    const int n = c.last - c.first;
    if (!transparent) {
      std::copy(from, from + n, to);
      continue;
    }
    for (int j = 0; j < n; ++j) {
      if (from[j] != 0) to[j] = from[j];
    }
  }
}

}  // namespace

void get_block(std::uint8_t* buf, std::int16_t w, std::int16_t h) {
  if (w <= 0 || h <= 0) return;
  const kit::page& p = kit::pages[kit::active];
  const columns c = on_page_columns(w);
  for (int i = 0; i < h; ++i) {
    const int y = kit::cursor_y - i;
    std::uint8_t* row = buf + i * w;
    if (!row_on_page(y)) {
      std::fill(row, row + w, 0);
      continue;
    }
    std::fill(row, row + c.first, 0);
    if (c.first < c.last) {
      const std::uint8_t* from =
          p.data() + y * screen_width + (kit::cursor_x + c.first);
      std::copy(from, from + (c.last - c.first), row + c.first);
    }
    std::fill(row + c.last, row + w, 0);
  }
}

void put_block(const std::uint8_t* buf, std::int16_t w, std::int16_t h) {
  write_block(buf, w, h, false);
}

void put_block_clipped(const std::uint8_t* buf, std::int16_t w, std::int16_t h) {
  write_block(buf, w, h, true);
}

}  // namespace duvo
