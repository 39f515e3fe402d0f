// A canvas on the scripted device for running a brush to the end of a mouse script,
// and ways to look at what it painted.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "devices/scripted.h"
#include "kit/kit.h"
#include "kit/random.h"
#include "shell/reset_globals.h"
#include "state/globals.h"

namespace duvo {

using canvas_copy = std::array<std::uint8_t, page_size>;

inline int pixel(int x, int y) { return page_pixels(0)[y * screen_width + x]; }

inline canvas_copy copy_canvas() {
  canvas_copy c;
  const std::uint8_t* p = page_pixels(0);
  for (int i = 0; i < page_size; ++i) c[i] = p[i];
  return c;
}

inline void paint_canvas(int colour) {
  set_color(static_cast<std::int16_t>(colour));
  fill_rect(0, screen_width - 1, 0, screen_height - 1);
  set_color(current_color);
}

// The bounds of the pixels that differ from the background, as offsets from (x0, y0).
struct painted_bounds {
  int count = 0;
  int min_dx = 1000, max_dx = -1000, min_dy = 1000, max_dy = -1000;
};

inline painted_bounds bounds_of_paint(int background, int x0, int y0) {
  painted_bounds b;
  for (int y = 0; y < screen_height; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      if (pixel(x, y) == background) continue;
      ++b.count;
      b.min_dx = std::min(b.min_dx, x - x0);
      b.max_dx = std::max(b.max_dx, x - x0);
      b.min_dy = std::min(b.min_dy, y - y0);
      b.max_dy = std::max(b.max_dy, y - y0);
    }
  }
  return b;
}

inline int count_changed(const canvas_copy& before) {
  const std::uint8_t* p = page_pixels(0);
  int n = 0;
  for (int i = 0; i < page_size; ++i) n += p[i] != before[i];
  return n;
}

// The generator as the program's, for tests that replay a step's draws by hand.
struct reference_random {
  std::uint32_t state;
  int below(int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7fff) % n;
  }
};

// The state in which the menu tree hands the canvas to a tool: page 0 active and
// shown, the cursor shown, the drawing colour current_color.
class BrushTest : public ::testing::Test {
 protected:
  static constexpr int background = 100;
  static constexpr std::uint32_t seed = 20240611u;

  void SetUp() override { restart(); }

  // A fresh device, canvas and seed, for running a second stroke from the start.
  void restart() {
    script::reset();
    reset_globals();
    set_video_mode(graphics_mode);
    ASSERT_GE(mouse_init(), 0);
    mouse_visible(1);
    paint_canvas(background);
    seed_random(seed);
  }

  // The state every brush must return in.
  void expect_return_state() {
    EXPECT_EQ(active_page(), 0);
    EXPECT_EQ(visual_page(), 0);
    EXPECT_TRUE(cursor_shown());
    EXPECT_EQ(drawing_color(), static_cast<std::uint8_t>(current_color));
  }
};

}  // namespace duvo
