// What a window shows of the page: the last page and palette presented, and the
// rectangle that changed since the window last drew it. Pure code shared by the
// desktop window and the browser tab, which each draw from it in their own way.
#pragma once

#include <array>
#include <cstdint>

#include "kit/kit.h"
#include "kit/palette_bits.h"

namespace duvo {

// A rectangle of page pixels, bounds inclusive.
struct page_rect {
  int x0, y0, x1, y1;
};

struct shown_page {
  std::array<std::uint8_t, page_size> pixels{};
  std::array<std::uint8_t, 768> palette{};  // 6-bit components, as presented
  // The part of the page that changed since the window last drew it.
  bool change_due = false;
  page_rect change = {0, 0, 0, 0};
};

// Forgets what was shown: a blank page in a black palette, nothing changed.
void clear_shown_page(shown_page& shown);
// Takes a presented palette; true when it differs from the one shown.
bool take_shown_palette(shown_page& shown, const std::uint8_t* palette);
// Takes a presented page, widening the change by every pixel that differs.
void take_shown_pixels(shown_page& shown, const std::uint8_t* pixels);

}  // namespace duvo
