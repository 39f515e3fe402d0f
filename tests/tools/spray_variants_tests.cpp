// The sprays of fixed sizes: their reach, their colours per step, the blend's second
// pass, and the trail's motion rules.
#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "tests/tools/brush_fixture.h"
#include "tools/tools.h"

namespace duvo {
namespace {

struct variant_reach {
  const char* name;
  void (*run)();
  bool needs_motion;
  int min_dx, max_dx, min_dy, max_dy;
};

void PrintTo(const variant_reach& c, std::ostream* os) { *os << c.name; }

class VariantReach : public BrushTest,
                     public ::testing::WithParamInterface<variant_reach> {};

// Many steps at the pointer reach exactly the figure of the brush's size. The trail
// only paints on movement, so it alternates between two neighbouring columns and
// reaches one column further.
TEST_P(VariantReach, PaintsExactlyTheFigureOfItsSize) {
  const variant_reach c = GetParam();
  for (int i = 0; i < 400; ++i) {
    script::mouse(static_cast<std::int16_t>(c.needs_motion ? 160 + i % 2 : 160), 120,
                  1);
  }
  c.run();
  const painted_bounds b = bounds_of_paint(background, 160, 120);
  EXPECT_EQ(b.min_dx, c.min_dx);
  EXPECT_EQ(b.max_dx, c.max_dx);
  EXPECT_EQ(b.min_dy, c.min_dy);
  EXPECT_EQ(b.max_dy, c.max_dy);
  expect_return_state();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, VariantReach,
    ::testing::Values(variant_reach{"trail", trail_spray, true, -5, 5, -4, 3},
                      variant_reach{"confetti", confetti_spray, false, -25, 24, -19,
                                    18},
                      variant_reach{"speckle", speckle_spray, false, -10, 9, -8, 6},
                      variant_reach{"blend", blend_spray, false, -4, 3, -3, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct step_colours {
  const char* name;
  void (*run)();
  std::set<int> allowed;
  std::size_t least_seen;
};

void PrintTo(const step_colours& c, std::ostream* os) { *os << c.name; }

class StepColours : public BrushTest,
                    public ::testing::WithParamInterface<step_colours> {};

// Twenty steps at places far enough apart not to overlap: every step paints in a
// single colour of the brush's own, and the painting colour is back on return.
TEST_P(StepColours, EachStepSharesOneColour) {
  const step_colours& c = GetParam();
  for (int i = 0; i < 20; ++i) {
    script::mouse(static_cast<std::int16_t>(30 + 60 * (i % 5)),
                  static_cast<std::int16_t>(25 + 60 * (i / 5)), 1);
  }
  c.run();
  std::set<int> seen;
  for (int i = 0; i < 20; ++i) {
    const int cx = 30 + 60 * (i % 5), cy = 25 + 60 * (i / 5);
    std::set<int> step;
    for (int y = std::max(cy - 25, 0); y <= std::min(cy + 25, 239); ++y) {
      for (int x = cx - 29; x <= cx + 29 && x < screen_width; ++x) {
        if (x >= 0 && pixel(x, y) != background) step.insert(pixel(x, y));
      }
    }
    ASSERT_EQ(step.size(), 1u) << "step " << i;
    EXPECT_TRUE(c.allowed.count(*step.begin())) << "colour " << *step.begin();
    seen.insert(*step.begin());
  }
  EXPECT_GE(seen.size(), c.least_seen);
  expect_return_state();
}

INSTANTIATE_TEST_SUITE_P(
    Brushes, StepColours,
    ::testing::Values(step_colours{"confetti", confetti_spray, {92, 31, 68}, 3},
                      step_colours{"speckle",
                                   speckle_spray,
                                   {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28},
                                   5}),
    [](const auto& info) { return std::string(info.param.name); });

// Three strokes replayed by hand at the bottom-left corner: the colour drawn first,
// then 25 candidates of size 20 in the disc, off-screen ones counted but unpainted.
TEST_F(BrushTest, SpeckleStepsMatchAReplayOfTheirDraws) {
  constexpr int px = 1, py = 238;
  script::mouse(px, py, 1, 3);
  speckle_spray();
  canvas_copy expected;
  expected.fill(background);
  reference_random r{seed};
  int off_screen = 0;
  for (int step = 0; step < 3; ++step) {
    const int colour = 16 + r.below(13);
    for (int k = 0; k < 25; ++k) {
      double dx, dy;
      do {
        dx = r.below(20) - 10.0;
        dy = 0.75 * r.below(20) - 7.5;
      } while (4 * (dx * dx + dy * dy) > 400);
      const double x = px + dx, y = py + dy;
      if (x < 0 || x > 319 || y < 0 || y > 239) {
        ++off_screen;
        continue;
      }
      expected[static_cast<int>(y) * screen_width + static_cast<int>(x)] = colour;
    }
  }
  ASSERT_GT(off_screen, 0);
  EXPECT_EQ(copy_canvas(), expected);
  EXPECT_EQ(random_state, r.state);
}

// The sprays of fixed sizes replayed by hand from the seed: the point sampler of
// size s (dx, then dy, redrawn until 4 (dx^2 + dy^2) <= s^2) around (mx, my).
struct spray_replay {
  reference_random r;
  canvas_copy page;
  int off_screen = 0;

  spray_replay(std::uint32_t seed, int background) : r{seed} { page.fill(background); }
  // A candidate of the box of size s, with or without the disc test; nullptr when
  // it lands off the screen, else its pixel.
  std::uint8_t* point(int s, int mx, int my, bool disc) {
    double dx, dy;
    do {
      dx = r.below(s) - 0.5 * s;
      dy = 0.75 * r.below(s) - 0.375 * s;
    } while (disc && 4 * (dx * dx + dy * dy) > s * s);
    const double x = mx + dx, y = my + dy;
    if (x < 0 || x > 319 || y < 0 || y > 239) {
      ++off_screen;
      return nullptr;
    }
    return &page[static_cast<int>(y) * screen_width + static_cast<int>(x)];
  }
  void paint(int s, int mx, int my, int colour) {
    if (std::uint8_t* p = point(s, mx, my, true))
      *p = static_cast<std::uint8_t>(colour);
  }
};

// Confetti: one colour per step from a draw below 3 (1: 92, 2: 31, 0: 68), then five
// points of size 50; at the corner many land off the screen and still count.
TEST_F(BrushTest, ConfettiStepsMatchAReplayOfTheirDraws) {
  constexpr int px = 300, py = 15;
  script::mouse(px, py, 1, 40);
  confetti_spray();
  spray_replay e{seed, background};
  int colours_seen[3] = {};
  for (int step = 0; step < 40; ++step) {
    const int c = e.r.below(3);
    ++colours_seen[c];
    for (int k = 0; k < 5; ++k) e.paint(50, px, py, c == 1 ? 92 : c == 2 ? 31 : 68);
  }
  ASSERT_GT(e.off_screen, 0);
  for (int n : colours_seen) ASSERT_GT(n, 0);
  EXPECT_EQ(copy_canvas(), e.page);
  EXPECT_EQ(random_state, e.r.state);
  EXPECT_EQ(loop_count, 5);
  expect_return_state();
}

// Trail: one puff of 20 points of size 10 at each new place, none while the pointer
// rests, none at the press or after a release until the pointer moves.
TEST_F(BrushTest, TrailStrokeMatchesAReplayOfItsDraws) {
  struct poll {
    std::int16_t x, y, buttons;
    bool puff;
  };
  const poll path[] = {{5, 235, 1, false},  {5, 235, 1, false}, {3, 236, 1, true},
                       {3, 236, 1, false},  {1, 239, 1, true},  {60, 100, 3, false},
                       {60, 100, 1, true},  {90, 90, 0, false}, {90, 90, 1, false},
                       {318, 238, 1, true}, {319, 0, 1, true}};
  for (const poll& p : path) script::mouse(p.x, p.y, p.buttons);
  script::mouse(0, 0, 2);
  trail_spray();
  spray_replay e{seed, background};
  for (const poll& p : path) {
    if (!p.puff) continue;
    for (int k = 0; k < 20; ++k) e.paint(10, p.x, p.y, current_color);
  }
  ASSERT_GT(e.off_screen, 0);
  EXPECT_EQ(copy_canvas(), e.page);
  EXPECT_EQ(random_state, e.r.state);
  expect_return_state();
}

// Blend: 20 points of size 8 in the painting colour, then three points, each its
// colour drawn first (16 + a draw below 13) and then an offset of the whole box,
// painted only over the painting colour. Half the canvas has that colour.
TEST_F(BrushTest, BlendStepsMatchAReplayOfTheirDraws) {
  current_color = 5;
  set_color(5);
  fill_rect(0, 159, 0, 239);
  set_color(current_color);
  const std::pair<std::int16_t, std::int16_t> places[] = {
      {160, 120}, {159, 120}, {161, 60}, {2, 2}, {317, 238}};
  for (auto [x, y] : places) script::mouse(x, y, 1, 12);
  blend_spray();
  spray_replay e{seed, background};
  for (int x = 0; x < 160; ++x)
    for (int y = 0; y < screen_height; ++y) e.page[y * screen_width + x] = 5;
  int blended = 0;
  for (auto [x, y] : places) {
    for (int step = 0; step < 12; ++step) {
      for (int k = 0; k < 20; ++k) e.paint(8, x, y, current_color);
      for (int k = 0; k < 3; ++k) {
        const int colour = 16 + e.r.below(13);
        std::uint8_t* p = e.point(8, x, y, false);
        if (p != nullptr && *p == current_color) {
          *p = static_cast<std::uint8_t>(colour);
          ++blended;
        }
      }
    }
  }
  ASSERT_GT(blended, 0);
  ASSERT_GT(e.off_screen, 0);
  EXPECT_EQ(copy_canvas(), e.page);
  EXPECT_EQ(random_state, e.r.state);
  expect_return_state();
}

using BlendSprayTest = BrushTest;

// Away from the painting colour the second pass only lands on the first pass's
// points, so the box corners outside the disc stay untouched.
TEST_F(BlendSprayTest, SecondPassPaintsOnlyOverThePaintingColour) {
  script::mouse(160, 120, 1, 300);
  blend_spray();
  // Column -4 lies in the disc only at dy = 0, so its corner pixels stay untouched.
  EXPECT_EQ(pixel(156, 117), background);
  EXPECT_EQ(pixel(156, 122), background);
  int blended = 0;
  for (int y = 0; y < screen_height; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      const int c = pixel(x, y);
      EXPECT_TRUE(c == background || c == current_color || (c >= 16 && c <= 28));
      blended += c >= 16 && c <= 28;
    }
  }
  EXPECT_GT(blended, 0);
  expect_return_state();
}

// On a canvas of the painting colour the first pass changes nothing visible and each
// step adds at most three blended points, which reach the corners of the box.
TEST_F(BlendSprayTest, SecondPassReachesTheBoxCorners) {
  current_color = background;
  set_color(current_color);
  script::mouse(160, 120, 1);
  blend_spray();
  const painted_bounds one = bounds_of_paint(background, 160, 120);
  EXPECT_GE(one.count, 1);
  EXPECT_LE(one.count, 3);

  restart();
  current_color = background;
  set_color(current_color);
  script::mouse(160, 120, 1, 300);
  blend_spray();
  for (auto [x, y] : {std::pair{156, 117}, {163, 117}, {156, 122}}) {
    EXPECT_GE(pixel(x, y), 16) << x << "," << y;
    EXPECT_LE(pixel(x, y), 28) << x << "," << y;
  }
  const painted_bounds many = bounds_of_paint(background, 160, 120);
  EXPECT_EQ(many.min_dx, -4);
  EXPECT_EQ(many.max_dx, 3);
  EXPECT_EQ(many.min_dy, -3);
  EXPECT_EQ(many.max_dy, 2);
  expect_return_state();
}

using TrailSprayTest = BrushTest;

TEST_F(TrailSprayTest, HoldingStillPaintsNothing) {
  script::mouse(100, 100, 1, 50);
  trail_spray();
  EXPECT_EQ(bounds_of_paint(background, 0, 0).count, 0);
}

// A poll after a move paints one puff at the new place, nothing along the way.
TEST_F(TrailSprayTest, OneBatchAtTheNewPositionOnly) {
  script::mouse(60, 100, 1);
  script::mouse(200, 100, 1, 5);
  trail_spray();
  const painted_bounds b = bounds_of_paint(background, 200, 100);
  EXPECT_GT(b.count, 0);
  EXPECT_LE(b.count, 20);
  EXPECT_GE(b.min_dx, -5);
  EXPECT_LE(b.max_dx, 4);
  EXPECT_GE(b.min_dy, -4);
  EXPECT_LE(b.max_dy, 3);
  EXPECT_EQ(loop_count, 20);
}

// With no button the remembered point follows the pointer, so a press elsewhere
// paints nothing until the pointer moves.
TEST_F(TrailSprayTest, PressAfterReleasePaintsNothingUntilAMove) {
  script::mouse(60, 100, 1);
  script::mouse(70, 100, 1);
  script::mouse(150, 150, 0);
  script::mouse(150, 150, 1, 5);
  trail_spray();
  const painted_bounds b = bounds_of_paint(background, 70, 100);
  EXPECT_GT(b.count, 0);
  EXPECT_LE(b.max_dx, 4);
  EXPECT_LE(b.max_dy, 3);
}

// Both buttons neither paint nor move the remembered point: the next poll with the
// left button alone paints because it differs from the press position.
TEST_F(TrailSprayTest, BothButtonsLeaveTheRememberedPoint) {
  script::mouse(60, 100, 1);
  script::mouse(80, 100, 3, 3);
  script::mouse(80, 100, 1);
  trail_spray();
  const painted_bounds b = bounds_of_paint(background, 80, 100);
  EXPECT_GT(b.count, 0);
  EXPECT_GE(b.min_dx, -5);
}

}  // namespace
}  // namespace duvo
