// Each button's middle, found in the hit map by its code's area.
#include "shell/strip_buttons.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "kit/kit.h"
#include "state/budgets.h"

namespace duvo {
namespace {

constexpr int strip_top = 201, strip_bottom = 211;

struct area {
  int code = 0;
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

}  // namespace

void tell_strip_buttons() {
  std::array<area, strip_buttons_told> areas{};
  // Each code's area, found at once: the hit map is read a pixel at a time.
  static_assert(strip_buttons_told <= 127);
  std::array<std::int8_t, 256> slot_of;
  slot_of.fill(-1);
  int count = 0;
  for (int y = strip_top; y <= strip_bottom; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      const int code =
          read_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) & 255;
      if (code == 0) continue;
      if (slot_of[code] < 0) {
        if (count == strip_buttons_told) continue;
        areas[count] = {code, x, x, y, y};
        slot_of[code] = static_cast<std::int8_t>(count++);
      }
      area* a = &areas[slot_of[code]];
      a->x0 = std::min(a->x0, x);
      a->x1 = std::max(a->x1, x);
      a->y0 = std::min(a->y0, y);
      a->y1 = std::max(a->y1, y);
    }
  }
  std::sort(areas.begin(), areas.begin() + count,
            [](const area& a, const area& b) { return a.x0 < b.x0; });
  std::array<std::int16_t, strip_buttons_told> xs{}, ys{};
  for (int i = 0; i < count; ++i) {
    const area& a = areas[i];
    // The middle of the button's box, or, where the box's middle is not the button's
    // (an odd shape), the button's pixel nearest to it: always on the button.
    const int mx = (a.x0 + a.x1) / 2, my = (a.y0 + a.y1) / 2;
    int bx = mx, by = my, best = -1;
    for (int y = a.y0; y <= a.y1; ++y) {
      for (int x = a.x0; x <= a.x1; ++x) {
        if (read_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) !=
            a.code) {
          continue;
        }
        const int d = std::abs(x - mx) + std::abs(y - my);
        if (best < 0 || d < best) {
          best = d;
          bx = x;
          by = y;
        }
      }
    }
    xs[i] = static_cast<std::int16_t>(bx);
    ys[i] = static_cast<std::int16_t>(by);
  }
  show_pointer_targets(xs.data(), ys.data(), count);
}

void tell_no_strip() { show_pointer_targets(nullptr, nullptr, 0); }

}  // namespace duvo
