// What a window shows of the page, and what changed since it last drew.
#include "devices/shown_page.h"

#include <algorithm>
#include <cstring>

namespace duvo {

void clear_shown_page(shown_page& shown) {
  shown.pixels.fill(0);
  shown.palette.fill(0);
  shown.change_due = false;
}

bool take_shown_palette(shown_page& shown, const std::uint8_t* palette) {
  if (std::memcmp(shown.palette.data(), palette, shown.palette.size()) == 0) {
    return false;
  }
  std::memcpy(shown.palette.data(), palette, shown.palette.size());
  return true;
}

void take_shown_pixels(shown_page& shown, const std::uint8_t* pixels) {
  // The rectangle around every pixel that differs from what the window shows.
  page_rect box = {screen_width, screen_height, -1, -1};
  for (int y = 0; y < screen_height; ++y) {
    const std::uint8_t* now = pixels + y * screen_width;
    std::uint8_t* was = shown.pixels.data() + y * screen_width;
    if (std::memcmp(now, was, screen_width) == 0) continue;
    int first = 0, last = screen_width - 1;
    while (now[first] == was[first]) ++first;
    while (now[last] == was[last]) --last;
    box = {std::min(box.x0, first), std::min(box.y0, y), std::max(box.x1, last), y};
    std::memcpy(was, now, screen_width);
  }
  if (box.x1 < 0) return;
  const page_rect& c = shown.change;
  shown.change = shown.change_due
                     ? page_rect{std::min(c.x0, box.x0), std::min(c.y0, box.y0),
                                 std::max(c.x1, box.x1), std::max(c.y1, box.y1)}
                     : box;
  shown.change_due = true;
}

}  // namespace duvo
