// Where the page sits in the window: the largest whole scale that fits, centred,
// and the way back from a window pixel to a page pixel. Pure arithmetic.
#pragma once

#include <algorithm>
#include <cstdint>

#include "kit/kit.h"

namespace duvo {

struct page_layout {
  int scale;  // window pixels per page pixel, at least 1
  int x, y;   // the page's top-left corner in the window (negative when cut off)
};

// The page in a window of w x h pixels, letterboxed with bars on the long sides.
constexpr page_layout fit_page(int w, int h) {
  const int scale = std::max(1, std::min(w / screen_width, h / screen_height));
  return {scale, (w - scale * screen_width) / 2, (h - scale * screen_height) / 2};
}

// The scale a new window starts at: the largest whole one within about 80 % of
// the desktop's usable area.
constexpr int starting_scale(int desktop_w, int desktop_h) {
  return std::max(
      1, std::min(desktop_w * 4 / 5 / screen_width, desktop_h * 4 / 5 / screen_height));
}

// The page pixel under window pixel (wx, wy), clamped to the page.
constexpr void window_to_page(const page_layout& layout, int wx, int wy,
                              std::int16_t* x, std::int16_t* y) {
  // Floor division, so a pixel just left of or above the page maps off it.
  auto page_coord = [&](int w, int origin, int limit) {
    const int d = w - origin;
    const int q = d >= 0 ? d / layout.scale : -((-d + layout.scale - 1) / layout.scale);
    return static_cast<std::int16_t>(std::clamp(q, 0, limit - 1));
  };
  *x = page_coord(wx, layout.x, screen_width);
  *y = page_coord(wy, layout.y, screen_height);
}

// The window pixel at the centre of page pixel (x, y).
constexpr void page_to_window(const page_layout& layout, int x, int y, int* wx,
                              int* wy) {
  *wx = layout.x + x * layout.scale + layout.scale / 2;
  *wy = layout.y + y * layout.scale + layout.scale / 2;
}

}  // namespace duvo
