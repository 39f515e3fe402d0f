// The freehand line and the stamps of fixed figures: their press and motion rules,
// their figures, and their behaviour at the screen edges.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/case_names.h"
#include "tests/tools/brush_fixture.h"
#include "tools/tools.h"

namespace duvo {
namespace {

// A span of one row of a figure, columns from..to.
struct row_span {
  int dy, from, to;
};

// Paints spans relative to (x, y) into an image, clipped to the screen.
void add_spans(canvas_copy& image, int x, int y, const std::vector<row_span>& spans,
               int colour) {
  for (const row_span& s : spans) {
    const int row = y + s.dy;
    if (row < 0 || row >= screen_height) continue;
    for (int col = x + s.from; col <= x + s.to; ++col) {
      if (col >= 0 && col < screen_width) image[row * screen_width + col] = colour;
    }
  }
}

canvas_copy blank_image(int colour) {
  canvas_copy image;
  image.fill(static_cast<std::uint8_t>(colour));
  return image;
}

// The capsule: a bar over columns 0..8 and rows -4..+4 with discs of radius 3 (row
// widths 3, 5, 7, 7, 7, 5, 3) centred on columns 0 and 9.
const std::vector<row_span> capsule_rows = {
    {-4, 0, 8},  {-3, -1, 10}, {-2, -2, 11}, {-1, -3, 12}, {0, -3, 12},
    {1, -3, 12}, {2, -2, 11},  {3, -1, 10},  {4, 0, 8},
};
constexpr int capsule_area = 9 + 12 + 14 + 16 * 3 + 14 + 12 + 9;

using FreehandLineTest = BrushTest;

TEST_F(FreehandLineTest, ClicksWithoutMovingPaintNothing) {
  script::mouse(50, 60, 1, 5);
  script::mouse(50, 60, 0, 2);
  script::mouse(80, 60, 1, 5);
  const canvas_copy before = copy_canvas();
  freehand_line();
  EXPECT_EQ(count_changed(before), 0);
  expect_return_state();
}

TEST_F(FreehandLineTest, SegmentsJoinEndToEnd) {
  script::mouse(10, 10, 1);
  script::mouse(20, 10, 1, 3);
  script::mouse(20, 15, 1);
  freehand_line();
  canvas_copy expected = blank_image(background);
  add_spans(expected, 10, 10, {{0, 0, 10}}, current_color);
  for (int y = 10; y <= 15; ++y) expected[y * screen_width + 20] = current_color;
  EXPECT_EQ(copy_canvas(), expected);
}

// Both buttons pause the stroke; the next segment bridges from the last painted
// point, not from where the pointer went meanwhile.
TEST_F(FreehandLineTest, BothButtonsPauseAndTheLineBridgesThePause) {
  script::mouse(10, 30, 1);
  script::mouse(20, 30, 1);
  script::mouse(40, 50, 3, 3);
  script::mouse(30, 30, 1);
  freehand_line();
  canvas_copy expected = blank_image(background);
  add_spans(expected, 10, 30, {{0, 0, 20}}, current_color);
  EXPECT_EQ(copy_canvas(), expected);
}

// Releasing the button ends the stroke; the next press starts at its own position.
TEST_F(FreehandLineTest, ReleaseStartsANewStroke) {
  script::mouse(10, 80, 1);
  script::mouse(20, 80, 1);
  script::mouse(60, 80, 0);
  script::mouse(60, 90, 1, 2);
  script::mouse(60, 95, 1);
  freehand_line();
  canvas_copy expected = blank_image(background);
  add_spans(expected, 10, 80, {{0, 0, 10}}, current_color);
  add_spans(expected, 60, 90,
            {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}},
            current_color);
  EXPECT_EQ(copy_canvas(), expected);
}

using DiscStampTest = BrushTest;

// At the corner only the quarter of the disc on the screen is painted.
TEST_F(DiscStampTest, CornerPaintsTheQuarterOnScreen) {
  brush_radius = 15;
  script::mouse(0, 0, 1, 2);
  disc_stamp();
  const painted_bounds b = bounds_of_paint(background, 0, 0);
  EXPECT_EQ(b.min_dx, 0);
  EXPECT_EQ(b.max_dx, 15);
  EXPECT_EQ(b.min_dy, 0);
  EXPECT_EQ(b.max_dy, 15);
  EXPECT_EQ(pixel(0, 0), current_color);
  EXPECT_EQ(pixel(15, 0), current_color);
  EXPECT_EQ(pixel(0, 15), current_color);
  expect_return_state();
}

struct capsule_case {
  int x, y;
};

void PrintTo(const capsule_case& c, std::ostream* os) {
  *os << "at " << c.x << " " << c.y;
}

class CapsulePlacement : public BrushTest,
                         public ::testing::WithParamInterface<capsule_case> {};

// The whole figure where it fits; near the edges the bar is clipped like its discs.
TEST_P(CapsulePlacement, StampsTheFigureClippedToTheScreen) {
  const capsule_case c = GetParam();
  script::mouse(160, 120, 1);
  script::mouse(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), 1);
  capsule_stamp();
  canvas_copy expected = blank_image(background);
  add_spans(expected, c.x, c.y, capsule_rows, current_color);
  EXPECT_EQ(copy_canvas(), expected);
}

INSTANTIATE_TEST_SUITE_P(Positions, CapsulePlacement,
                         ::testing::Values(capsule_case{100, 100}, capsule_case{315, 2},
                                           capsule_case{312, 120}, capsule_case{0, 239},
                                           capsule_case{319, 0}, capsule_case{5, 237}),
                         testing::named_by_print());

using CapsuleStampTest = BrushTest;

// A press only sets the remembered point, and with no button held it follows the
// pointer; a move of one pixel stamps a whole figure.
TEST_F(CapsuleStampTest, StampsOnlyAfterMovingWithTheButtonHeld) {
  script::mouse(100, 100, 1, 3);
  script::mouse(101, 100, 1, 2);
  script::mouse(200, 150, 0);
  script::mouse(200, 150, 1, 3);
  script::mouse(200, 151, 1);
  const canvas_copy before = copy_canvas();
  capsule_stamp();
  EXPECT_EQ(count_changed(before), 2 * capsule_area);
  EXPECT_EQ(pixel(101, 96), current_color);
  EXPECT_EQ(pixel(200, 147), current_color);
  EXPECT_EQ(pixel(200, 146), background);
  expect_return_state();
}

struct grid_case {
  int x, y;
  int painted;
};

void PrintTo(const grid_case& c, std::ostream* os) {
  *os << "at " << c.x << " " << c.y;
}

class DotGridPlacement : public BrushTest,
                         public ::testing::WithParamInterface<grid_case> {};

// Twenty discs of radius 1 (5 pixels each) at columns -8..+8 and rows 0..+12 by 4,
// those off the screen lost whole or in part.
TEST_P(DotGridPlacement, PaintsTheGridClipped) {
  const grid_case c = GetParam();
  script::mouse(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y), 1);
  dot_grid_stamp();
  canvas_copy expected = blank_image(background);
  for (int gx = -8; gx <= 8; gx += 4) {
    for (int gy = 0; gy <= 12; gy += 4) {
      add_spans(expected, c.x + gx, c.y + gy, {{-1, 0, 0}, {0, -1, 1}, {1, 0, 0}},
                current_color);
    }
  }
  EXPECT_EQ(copy_canvas(), expected);
  EXPECT_EQ(count_changed(blank_image(background)), c.painted);
}

INSTANTIATE_TEST_SUITE_P(Positions, DotGridPlacement,
                         ::testing::Values(grid_case{100, 100, 100},
                                           grid_case{100, 230, 75},
                                           grid_case{2, 10, 60}),
                         testing::named_by_print());

struct ball_case {
  int color, ball, lower_right, upper_left;
};

void PrintTo(const ball_case& c, std::ostream* os) { *os << "colour " << c.color; }

class ShadedBallColours : public BrushTest,
                          public ::testing::WithParamInterface<ball_case> {};

// The spots are the painting colour plus and minus 2, wrapping within 0..255.
TEST_P(ShadedBallColours, SpotsWrapAndTheColourIsRestored) {
  const ball_case c = GetParam();
  current_color = static_cast<std::int16_t>(c.color);
  set_color(current_color);
  script::mouse(160, 120, 1, 2);
  shaded_ball_stamp();
  EXPECT_EQ(pixel(160, 120), c.ball);
  EXPECT_EQ(pixel(160, 115), c.ball);
  EXPECT_EQ(pixel(165, 120), c.ball);
  EXPECT_EQ(pixel(163, 122), c.lower_right);
  EXPECT_EQ(pixel(157, 118), c.upper_left);
  EXPECT_EQ(pixel(160, 126), background);
  expect_return_state();
}

INSTANTIATE_TEST_SUITE_P(Colours, ShadedBallColours,
                         ::testing::Values(ball_case{0, 0, 2, 254},
                                           ball_case{255, 255, 1, 253},
                                           ball_case{1, 1, 3, 255},
                                           ball_case{40, 40, 42, 38}),
                         testing::named_by_print());

}  // namespace
}  // namespace duvo
