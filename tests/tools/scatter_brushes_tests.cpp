// The bubble brushes, the fuzz brush and the block brush, each stroke replayed by hand
// from the generator and drawn again with the kit's discs and squares.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/case_names.h"
#include "tests/tools/brush_fixture.h"
#include "tools/tools.h"

namespace duvo {
namespace {

bool on_screen(int x, int y) { return x >= 0 && x < 320 && y >= 0 && y < 240; }

enum class bubble_kind { plain, coloured, rimmed };

struct bubble_case {
  const char* name;
  void (*run)();
  bubble_kind kind;
  int color;
};

void PrintTo(const bubble_case& c, std::ostream* os) { *os << c.name; }

struct bubble {
  int x, y, r, color;
};

class BubbleReplay : public BrushTest,
                     public ::testing::WithParamInterface<bubble_case> {};

// Near the corner the walk leaves the screen, its bubbles there are skipped, and it
// can come back within the same step; the colour of a coloured bubble is drawn only
// for a centre on the screen.
TEST_P(BubbleReplay, StepsMatchAReplayOfTheirDraws) {
  const bubble_case c = GetParam();
  constexpr int px = 4, py = 6, polls = 30;
  current_color = static_cast<std::int16_t>(c.color);
  set_color(current_color);
  script::mouse(px, py, 1, polls);
  c.run();
  const canvas_copy painted = copy_canvas();
  const std::uint32_t end_state = random_state;

  reference_random r{seed};
  std::vector<bubble> bubbles;
  int skipped = 0, returned = 0;
  for (int step = 0; step < polls; ++step) {
    int x = px, y = py;
    bool left_screen = false;
    const int n = r.below(c.kind == bubble_kind::rimmed ? 5 : 6);
    for (int i = 0; i < n; ++i) {
      const int radius = c.kind == bubble_kind::rimmed ? 1 + r.below(4) : r.below(5);
      x += r.below(20) - 10;
      y += r.below(20) - 10;
      if (!on_screen(x, y)) {
        ++skipped;
        left_screen = true;
        continue;
      }
      returned += left_screen;
      const int colour = c.kind == bubble_kind::coloured ? 32 + r.below(15) : c.color;
      bubbles.push_back({x, y, radius, colour});
    }
  }
  ASSERT_GT(skipped, 0);
  ASSERT_GT(returned, 0);
  EXPECT_EQ(end_state, r.state);

  restart();
  for (const bubble& b : bubbles) {
    move_to(static_cast<std::int16_t>(b.x), static_cast<std::int16_t>(b.y));
    if (c.kind == bubble_kind::rimmed) {
      set_color(91);
      fill_circle(static_cast<std::int16_t>(b.r + 1));
    }
    set_color(static_cast<std::int16_t>(b.color));
    fill_circle(static_cast<std::int16_t>(b.r));
  }
  EXPECT_EQ(painted, copy_canvas());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BubbleReplay,
    ::testing::Values(
        bubble_case{"bubble", bubble_brush, bubble_kind::plain, 40},
        bubble_case{"color_bubble", color_bubble_brush, bubble_kind::coloured, 40},
        bubble_case{"rimmed_bubble", rimmed_bubble_brush, bubble_kind::rimmed, 40},
        // In the rim's own colour a rimmed bubble is a plain disc.
        bubble_case{"rimmed_in_rim_colour", rimmed_bubble_brush, bubble_kind::rimmed,
                    91}),
    [](const auto& info) { return std::string(info.param.name); });

// The coloured bubbles leave the drawing colour at their own until the right button.
TEST_F(BrushTest, ColorBubblesRestoreThePaintingColour) {
  current_color = 40;
  set_color(current_color);
  script::mouse(160, 120, 1, 20);
  color_bubble_brush();
  for (int i = 0; i < page_size; ++i) {
    const int c = page_pixels(0)[i];
    EXPECT_TRUE(c == background || (c >= 32 && c <= 46)) << c;
  }
  expect_return_state();
}

// Ten discs along the walk, then speckles of colour 1 - 2 = 255 only on pixels of
// colour 1: on the discs and on old paint of colour 1 within reach, never on old
// paint of 255 nor twice on one speckle.
TEST_F(BrushTest, FuzzStepsMatchAReplayOfTheirDraws) {
  constexpr int px = 6, py = 120, polls = 3;
  auto old_paint = [] {
    set_color(1);
    fill_rect(0, 12, 100, 110);
    set_color(255);
    fill_rect(13, 20, 125, 132);
    set_color(current_color);
  };
  old_paint();
  script::mouse(px, py, 1, polls);
  fuzz_brush();
  const canvas_copy painted = copy_canvas();
  const std::uint32_t end_state = random_state;
  expect_return_state();

  restart();
  old_paint();
  reference_random r{seed};
  int speckles = 0;
  for (int step = 0; step < polls; ++step) {
    int x = px, y = py;
    set_color(current_color);
    for (int i = 0; i < 10; ++i) {
      x += r.below(10) - 5;
      y += r.below(10) - 5;
      if (!on_screen(x, y)) continue;
      move_to(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
      fill_circle(3);
    }
    set_color(255);
    for (int i = 0; i < 40; ++i) {
      const int sx = x - 15 + r.below(30), sy = y - 15 + r.below(30);
      if (!on_screen(sx, sy)) continue;
      if (read_pixel(static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy)) !=
          1) {
        continue;
      }
      plot_point(static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy));
      ++speckles;
    }
  }
  ASSERT_GT(speckles, 0);
  EXPECT_EQ(end_state, r.state);
  EXPECT_EQ(painted, copy_canvas());
}

struct block_case {
  int color;
  std::vector<std::pair<int, int>> steps;
};

void PrintTo(const block_case& c, std::ostream* os) {
  *os << "colour " << c.color << " at";
  for (auto [x, y] : c.steps) *os << " " << x << " " << y;
}

class BlockReplay : public BrushTest,
                    public ::testing::WithParamInterface<block_case> {};

// Every square in the painting colour, and its sixteen points in the four colours
// around it; no square, and no draws, where the square does not fit.
TEST_P(BlockReplay, StepsMatchAReplayOfTheirDraws) {
  const block_case& c = GetParam();
  current_color = static_cast<std::int16_t>(c.color);
  set_color(current_color);
  for (auto [x, y] : c.steps) {
    script::mouse(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1);
  }
  block_brush();
  const canvas_copy painted = copy_canvas();
  const std::uint32_t end_state = random_state;
  expect_return_state();

  canvas_copy expected;
  expected.fill(background);
  reference_random r{seed};
  for (auto [x, y] : c.steps) {
    if (x < 0 || x > 300 || y < 19 || y > 239) continue;
    for (int row = y - 19; row <= y; ++row) {
      for (int col = x; col <= x + 19; ++col) expected[row * 320 + col] = c.color;
    }
    if (c.color > 250) continue;
    for (int k = c.color - 1; k <= c.color + 2; ++k) {
      for (int i = 0; i < 4; ++i) {
        const int col = x + r.below(20);
        const int row = y - 19 + r.below(20);
        expected[row * 320 + col] = static_cast<std::uint8_t>(k);
      }
    }
  }
  EXPECT_EQ(end_state, r.state);
  EXPECT_EQ(painted, expected);
}

INSTANTIATE_TEST_SUITE_P(
    ColoursAndPlaces, BlockReplay,
    ::testing::Values(
        // Points in 255, 0, 1, 2; the second square again in 0, not in 2.
        block_case{0, {{100, 100}, {200, 150}}},
        block_case{40, {{300, 19}, {0, 239}, {150, 60}}},
        // 250 is the last colour with points: 249 to 252.
        block_case{250, {{100, 100}, {200, 150}}},
        // Above 250 the square alone.
        block_case{251, {{300, 19}, {10, 50}}}, block_case{255, {{0, 19}}},
        // The square does not fit: nothing at all.
        block_case{40, {{301, 19}, {300, 18}, {319, 239}, {0, 0}, {301, 100}}}),
    testing::named_by_print());

}  // namespace
}  // namespace duvo
