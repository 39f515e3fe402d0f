// put_rows: a decoded picture onto the active page a row at a time, for pictures
// that arrive top row first and may leave some pixels alone.
#include <algorithm>
#include <cstring>

#include "kit/kit.h"
#include "kit/kit_state.h"

namespace duvo {

void put_rows(const std::uint8_t* buf, const std::uint8_t* mask, int stride,
              std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h) {
  if (buf == nullptr || w <= 0 || h <= 0) return;
  // The part of the block on the page.
  const int x0 = std::max<int>(x, 0), x1 = std::min<int>(x + w, screen_width);
  const int y0 = std::max<int>(y, 0), y1 = std::min<int>(y + h, screen_height);
  if (x0 >= x1 || y0 >= y1) return;
  kit::page& p = kit::target();
  for (int row = y0; row < y1; ++row) {
    const std::size_t from = static_cast<std::size_t>(row - y) * stride + (x0 - x);
    std::uint8_t* to = p.data() + row * screen_width + x0;
    if (mask == nullptr) {
      std::memcpy(to, buf + from, static_cast<std::size_t>(x1 - x0));
      continue;
    }
    for (int i = 0; i < x1 - x0; ++i)
      if (mask[from + i] != 0) to[i] = buf[from + i];
  }
}

}  // namespace duvo
