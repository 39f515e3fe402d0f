// Block copies between the active page and a buffer, placed by the block's
// lower-left pixel at the graphics cursor; buffers hold the bottom row first.
#include <cstdint>

#include "kit/kit.h"
#include "kit/kit_state.h"

namespace duvo {

namespace {

bool on_page(int x, int y) {
  return x >= 0 && x < screen_width && y >= 0 && y < screen_height;
}

// Writes the buffer at the cursor, every on-page pixel, or only those not colour 0.
void write_block(const std::uint8_t* buf, int w, int h, bool transparent) {
  if (w <= 0 || h <= 0) return;
  kit::page& p = kit::target();
  for (int i = 0; i < h; ++i) {
    const int y = kit::cursor_y - i;
    for (int j = 0; j < w; ++j) {
      const int x = kit::cursor_x + j;
      const std::uint8_t v = buf[i * w + j];
      if (on_page(x, y) && !(transparent && v == 0)) p[y * screen_width + x] = v;
    }
  }
}

}  // namespace

void get_block(std::uint8_t* buf, std::int16_t w, std::int16_t h) {
  if (w <= 0 || h <= 0) return;
  const kit::page& p = kit::pages[kit::active];
  for (int i = 0; i < h; ++i) {
    const int y = kit::cursor_y - i;
    for (int j = 0; j < w; ++j) {
      const int x = kit::cursor_x + j;
      buf[i * w + j] = on_page(x, y) ? p[y * screen_width + x] : 0;
    }
  }
}

void put_block(const std::uint8_t* buf, std::int16_t w, std::int16_t h) {
  write_block(buf, w, h, false);
}

void put_block_clipped(const std::uint8_t* buf, std::int16_t w, std::int16_t h) {
  write_block(buf, w, h, true);
}

}  // namespace duvo
