// The airbrush and the sampler it shares with the other sprays: reach, banding, the
// disc limit, the on-screen test at the edges, drips and repeatability.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "tests/case_names.h"
#include "tests/tools/brush_fixture.h"
#include "tools/spray_sampler.h"
#include "tools/tools.h"

namespace duvo {
namespace {

using RadialSprayTest = BrushTest;

// A seed whose first two draws below n are a and b.
std::uint32_t seed_with_draws(int n, int a, int b) {
  for (std::uint32_t s = 1;; ++s) {
    reference_random r{s};
    if (r.below(n) == a && r.below(n) == b) return s;
  }
}

// Draws 0 and 10 of size 20 give dx = -10, dy = 0: exactly on the limit, accepted.
TEST_F(RadialSprayTest, CandidateOnTheLimitPasses) {
  const std::uint32_t s = seed_with_draws(20, 0, 10);
  seed_random(s);
  const spray_candidate c = spray_disc_offset(20);
  EXPECT_EQ(c.dx, -10.0);
  EXPECT_EQ(c.dy, 0.0);
  reference_random r{s};
  r.below(20);
  r.below(20);
  EXPECT_EQ(random_state, r.state);
}

// Draws 0 and 0 give the corner (-10, -7.5), outside the disc: a fresh pair is drawn,
// dx first.
TEST_F(RadialSprayTest, RejectedCandidateIsRedrawn) {
  const std::uint32_t s = seed_with_draws(20, 0, 0);
  reference_random r{s};
  r.below(20);
  r.below(20);
  double dx, dy;
  do {
    dx = r.below(20) - 10.0;
    dy = 0.75 * r.below(20) - 7.5;
  } while (4 * (dx * dx + dy * dy) > 400);
  seed_random(s);
  const spray_candidate c = spray_disc_offset(20);
  EXPECT_EQ(c.dx, dx);
  EXPECT_EQ(c.dy, dy);
  EXPECT_EQ(random_state, r.state);
}

struct reach_case {
  int size, x, y;
  int min_x, max_x, min_y, max_y;
};

void PrintTo(const reach_case& c, std::ostream* os) {
  *os << "size " << c.size << " at " << c.x << " " << c.y;
}

class SprayReach : public BrushTest,
                   public ::testing::WithParamInterface<reach_case> {};

// 200 polls in one place reach the whole figure and nothing beyond: about S across
// and 0.75 S down, cut by the screen edges, where the on-screen test on the reals
// keeps an odd size off column 319 and off row 239.
TEST_P(SprayReach, PaintsExactlyTheFigure) {
  const reach_case c = GetParam();
  brush_radius = static_cast<std::int16_t>(c.size);
  spray_density = 20;
  script::mouse(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), 1, 200);
  radial_spray();
  const painted_bounds b = bounds_of_paint(background, 0, 0);
  EXPECT_EQ(b.min_dx, c.min_x);
  EXPECT_EQ(b.max_dx, c.max_x);
  EXPECT_EQ(b.min_dy, c.min_y);
  EXPECT_EQ(b.max_dy, c.max_y);
  EXPECT_EQ(loop_count, spray_density);
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndEdges, SprayReach,
    ::testing::Values(
        // Around the centre: columns -S/2 .. S/2 - 1, rows about -0.375 S .. +0.375 S.
        reach_case{20, 160, 120, 150, 169, 112, 126},
        reach_case{35, 160, 120, 143, 176, 106, 132},
        reach_case{10, 160, 120, 155, 164, 116, 123},
        reach_case{50, 160, 120, 135, 184, 101, 138},
        reach_case{8, 160, 120, 156, 163, 117, 122},
        reach_case{5, 160, 120, 158, 161, 118, 121},
        // At the corner only dx >= 0 and dy >= 0 land.
        reach_case{20, 0, 0, 0, 9, 0, 6},
        // Odd size: dx = 0.5 paints column 0; nothing ever lands on column 319.
        reach_case{35, 0, 120, 0, 16, 106, 132},
        reach_case{35, 319, 120, 302, 318, 106, 132},
        // Even size: x = 319.0 exactly is on the screen, so column 319 is painted.
        reach_case{20, 319, 120, 309, 319, 112, 126},
        // Row 239 only for a y of exactly 239.0, which size 20 has and 35 has not.
        reach_case{35, 160, 239, 143, 176, 225, 238},
        reach_case{20, 160, 239, 150, 169, 231, 239}),
    testing::named_by_print());

// dy steps by 0.75, so one row in three receives two dy values and about twice the
// points of its neighbours.
TEST_F(RadialSprayTest, DoubledRowsOfTheBanding) {
  mouse_x = 160;
  mouse_y = 120;
  // Rows -9..+7, so the outermost doubled rows have neighbours on both sides.
  int rows[17] = {};
  for (int i = 0; i < 30000; ++i) {
    const spray_place p = spray_target(spray_disc_offset(20));
    ASSERT_TRUE(p.on_screen);
    ++rows[p.iy - 120 + 9];
  }
  for (int doubled : {-6, -3, 0, 3, 6}) {
    const int n = rows[doubled + 9];
    EXPECT_GT(n, 1.5 * rows[doubled + 9 - 1]) << "row " << doubled;
    EXPECT_GT(n, 1.5 * rows[doubled + 9 + 1]) << "row " << doubled;
  }
}

// One stroke replayed by hand near the bottom-left corner: candidates in the disc,
// off-screen ones counted but unpainted, and a draw below 100 after each painted
// point for its drip, which the bottom edge cuts.
TEST_F(RadialSprayTest, StrokeMatchesAReplayOfItsDraws) {
  constexpr int size = 12, density = 22, polls = 40, px = 2, py = 236;
  brush_radius = size;
  spray_density = density;
  drip_enabled = 1;
  script::mouse(px, py, 1, polls);
  radial_spray();

  canvas_copy expected;
  expected.fill(background);
  reference_random r{seed};
  int off_screen = 0, drips = 0;
  for (int poll = 0; poll < polls; ++poll) {
    for (int k = 0; k < density; ++k) {
      double dx, dy;
      do {
        dx = r.below(size) - size / 2.0;
        dy = 0.75 * r.below(size) - 0.375 * size;
      } while (2 * std::sqrt(dx * dx + dy * dy) > size);
      const double x = px + dx, y = py + dy;
      if (x < 0 || x > 319 || y < 0 || y > 239) {
        ++off_screen;
        continue;
      }
      const int ix = static_cast<int>(x), iy = static_cast<int>(y);
      expected[iy * screen_width + ix] = current_color;
      if (r.below(100) == 99) {
        ++drips;
        for (int j = iy; j <= std::min(iy + 6, 239); ++j) {
          expected[j * screen_width + ix] = current_color;
        }
      }
    }
  }
  ASSERT_GT(off_screen, 0);
  ASSERT_GT(drips, 0);
  EXPECT_EQ(copy_canvas(), expected);
  EXPECT_EQ(random_state, r.state);
}

// The same seed and path paint the same pixels; drips change the draws and so the
// pattern.
TEST_F(RadialSprayTest, SameSeedAndPathRepeatAndDripsDiffer) {
  auto stroke = [this](std::int16_t drips) {
    restart();
    brush_radius = 20;
    spray_density = 20;
    drip_enabled = drips;
    for (int i = 0; i < 30; ++i) {
      script::mouse(static_cast<std::int16_t>(100 + 4 * i), 150, 1, 2);
    }
    radial_spray();
    return copy_canvas();
  };
  const canvas_copy first = stroke(1);
  EXPECT_EQ(stroke(1), first);
  EXPECT_NE(stroke(0), first);
}

struct idle_case {
  int radius, density;
};

void PrintTo(const idle_case& c, std::ostream* os) {
  *os << "size " << c.radius << " density " << c.density;
}

class SprayPaintsNothing : public BrushTest,
                           public ::testing::WithParamInterface<idle_case> {};

// No candidate can pass below a size of 2, and a density of 0 or less asks for none:
// such steps paint nothing, and the right button still ends the brush.
TEST_P(SprayPaintsNothing, AndStillEndsOnTheRightButton) {
  brush_radius = static_cast<std::int16_t>(GetParam().radius);
  spray_density = static_cast<std::int16_t>(GetParam().density);
  script::mouse(160, 120, 1, 5);
  script::mouse(160, 120, 2);
  script::mouse(160, 120, 1, 2);
  radial_spray();
  EXPECT_EQ(bounds_of_paint(background, 0, 0).count, 0);
  EXPECT_EQ(script::mouse_left(), 2);
  expect_return_state();
}

INSTANTIATE_TEST_SUITE_P(Settings, SprayPaintsNothing,
                         ::testing::Values(idle_case{1, 20}, idle_case{0, 20},
                                           idle_case{-3, 20}, idle_case{20, 0},
                                           idle_case{20, -5}),
                         testing::named_by_print());

}  // namespace
}  // namespace duvo
