// Drawing on the active page: discs, lines, points, rectangles and pixel reads.
#include <gtest/gtest.h>

#include <vector>

#include "kit/kit.h"
#include "kit/kit_state.h"

namespace duvo {
namespace {

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { kit::reset_pages(); }
  static int painted() {
    int n = 0;
    for (int i = 0; i < page_size; ++i) n += page_pixels(0)[i] != 0;
    return n;
  }
};

// Width of the one span of row y, checked to be centred on cx and unbroken.
int span_width(int cx, int y) {
  int left = cx, right = cx;
  if (read_pixel(cx, y) == 0) return 0;
  while (read_pixel(left - 1, y) != 0) --left;
  while (read_pixel(right + 1, y) != 0) ++right;
  EXPECT_EQ(cx - left, right - cx) << "row " << y << " off centre";
  return right - left + 1;
}

TEST_F(DrawingTest, DiscSpansFollowTheMidpointEllipse) {
  const std::vector<std::vector<int>> widths = {{1, 3, 1},
                                                {3, 5, 5, 5, 3},
                                                {3, 5, 7, 7, 7, 5, 3},
                                                {3, 7, 7, 9, 9, 9, 7, 7, 3},
                                                {5, 7, 9, 11, 11, 11, 11, 11, 9, 7, 5}};
  for (int r = 1; r <= 5; ++r) {
    kit::reset_pages();
    set_color(3);
    move_to(100, 50);
    fill_circle(static_cast<std::int16_t>(r));
    std::vector<int> got;
    for (int y = 50 - r; y <= 50 + r; ++y) got.push_back(span_width(100, y));
    EXPECT_EQ(got, widths[r - 1]) << "r = " << r;
    int total = 0;
    for (int w : got) total += w;
    EXPECT_EQ(painted(), total) << "pixels outside the rows of r = " << r;
    EXPECT_EQ(kit::cursor_x, 100);
    EXPECT_EQ(kit::cursor_y, 50);
  }
}

TEST_F(DrawingTest, DiscClipsAndIgnoresNonPositiveRadius) {
  set_color(5);
  move_to(10, 10);
  fill_circle(0);
  fill_circle(-4);
  EXPECT_EQ(painted(), 0);

  // At the corner only the quarter on the page is painted.
  move_to(0, 0);
  fill_circle(3);
  EXPECT_EQ(painted(), 4 + 4 + 3 + 2);  // rows 0..3, half-widths 3, 3, 2, 1
  EXPECT_EQ(read_pixel(3, 0), 5);
  EXPECT_EQ(read_pixel(0, 3), 5);

  // The largest radius covers the page from far away and still ends.
  kit::reset_pages();
  set_color(7);
  move_to(-20000, 120);
  fill_circle(32767);
  EXPECT_EQ(painted(), page_size);
}

TEST_F(DrawingTest, LineIncludesBothEndsAndMovesTheCursor) {
  set_color(9);
  move_to(2, 3);
  draw_to(12, 7);
  EXPECT_EQ(read_pixel(2, 3), 9);
  EXPECT_EQ(read_pixel(12, 7), 9);
  EXPECT_EQ(painted(), 11);  // one pixel per column of a shallow line
  EXPECT_EQ(kit::cursor_x, 12);
  EXPECT_EQ(kit::cursor_y, 7);

  // A steep line back up: one pixel a row; a line of length 0 is its one point.
  kit::reset_pages();
  set_color(9);
  move_to(5, 20);
  draw_to(3, 0);
  EXPECT_EQ(painted(), 21);
  move_to(50, 50);
  draw_to(50, 50);
  EXPECT_EQ(read_pixel(50, 50), 9);
  EXPECT_EQ(painted(), 22);
}

TEST_F(DrawingTest, LineLeavingThePageIsClipped) {
  set_color(4);
  move_to(-10, -10);
  draw_to(10, 10);
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(read_pixel(i, i), 4);
  EXPECT_EQ(painted(), 11);
  EXPECT_EQ(kit::cursor_x, 10);

  kit::reset_pages();
  set_color(4);
  move_to(-32768, 239);
  draw_to(32767, 239);
  EXPECT_EQ(painted(), screen_width);
}

TEST_F(DrawingTest, PointsAndReadsOffThePage) {
  const int off[][2] = {{-1, 0}, {320, 0}, {0, -1}, {0, 240}, {-32768, 32767}};
  kit::target().fill(6);
  set_color(1);
  for (auto& p : off) {
    plot_point(static_cast<std::int16_t>(p[0]), static_cast<std::int16_t>(p[1]));
    EXPECT_EQ(
        read_pixel(static_cast<std::int16_t>(p[0]), static_cast<std::int16_t>(p[1])),
        0);
  }
  for (int i = 0; i < page_size; ++i) ASSERT_EQ(page_pixels(0)[i], 6);
  plot_point(319, 239);
  EXPECT_EQ(read_pixel(319, 239), 1);
}

TEST_F(DrawingTest, ColourKeepsTheLowByte) {
  set_color(-2);
  EXPECT_EQ(drawing_color(), 254);
  set_color(0x105);
  EXPECT_EQ(drawing_color(), 5);
}

TEST_F(DrawingTest, RectangleIsInclusiveAndClipped) {
  set_color(2);
  fill_rect(10, 12, 20, 21);
  EXPECT_EQ(painted(), 6);
  EXPECT_EQ(read_pixel(12, 21), 2);
  fill_rect(5, 4, 0, 0);  // empty
  EXPECT_EQ(painted(), 6);
  fill_rect(-100, 1000, -5, 500);
  EXPECT_EQ(painted(), page_size);
}

TEST_F(DrawingTest, DrawingGoesToTheActivePageOnly) {
  set_page(2);
  set_color(8);
  fill_rect(0, 0, 0, 0);
  EXPECT_EQ(page_pixels(2)[0], 8);
  EXPECT_EQ(page_pixels(0)[0], 0);
  EXPECT_EQ(read_pixel(0, 0), 8);
  set_page(3);  // ignored
  EXPECT_EQ(active_page(), 2);
}

}  // namespace
}  // namespace duvo
