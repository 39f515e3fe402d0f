// What the window and the page draw of a presented page, through the one helper they
// share: the rectangles due, the rows composed with the cursor over them, the
// colours in each device's order, and no cursor under a finger.
#include <gtest/gtest.h>

#include <array>

#include "devices/cursor_shape.h"
#include "devices/shown_page.h"

namespace duvo {
namespace {

constexpr std::uint32_t black = 0xff000000u, white = 0xffffffffu;

bool same(const page_rect& a, const page_rect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// A page of colour 3 in a palette whose entry 3 is pure red, cursor shown, the
// first frame already drawn with the cursor at (10, 20) by the mouse.
struct ShownPage : testing::Test {
  shown_page shown;
  std::array<std::uint8_t, page_size> pixels;
  std::array<std::uint8_t, 768> palette{};

  void SetUp() override {
    clear_shown_page(shown);
    pixels.fill(3);
    palette[9] = 63;
    ASSERT_TRUE(take_shown_palette(shown, palette.data(), color_order::argb));
    take_shown_pixels(shown, pixels.data());
    shown.cursor_on = true;
    const frame_due first = take_frame_due(shown, 10, 20, false, 0);
    ASSERT_TRUE(first.whole);
  }

  std::uint32_t composed(int x, int y) const {
    std::uint32_t out = 0;
    compose_row(shown, y, x, x, &out);
    return out;
  }
};

TEST_F(ShownPage, OnlyTheChangeAndTheCursorsOldAndNewPlacesAreDue) {
  EXPECT_EQ(take_frame_due(shown, 10, 20, false, 1).count, 0);  // nothing changed

  pixels[5 * screen_width + 7] = 4;
  pixels[6 * screen_width + 300] = 4;
  take_shown_pixels(shown, pixels.data());
  frame_due due = take_frame_due(shown, 312, 230, false, 2);
  EXPECT_FALSE(due.whole);
  ASSERT_EQ(due.count, 3);
  EXPECT_TRUE(same(due.rects[0], {7, 5, 300, 6}));
  EXPECT_TRUE(same(due.rects[1], {10, 20, 25, 35}));
  // The cursor's new place is cut to the page.
  EXPECT_TRUE(same(due.rects[2], {312, 230, 319, 239}));

  // A new palette redraws the whole page, once.
  palette[9] = 0;
  EXPECT_TRUE(take_shown_palette(shown, palette.data(), color_order::argb));
  EXPECT_FALSE(take_shown_palette(shown, palette.data(), color_order::argb));
  due = take_frame_due(shown, 312, 230, false, 3);
  EXPECT_TRUE(due.whole);
  EXPECT_EQ(take_frame_due(shown, 312, 230, false, 4).count, 0);
}

TEST_F(ShownPage, RowsComposeTheColoursInEachDevicesOrderWithTheArrowOver) {
  EXPECT_EQ(composed(100, 100), 0xffff0000u);  // the window's ARGB
  // The arrow's tip, its outline and its fill; beside it the page shows through.
  EXPECT_EQ(composed(10, 20), black);
  EXPECT_EQ(composed(11, 22), white);
  EXPECT_EQ(composed(12, 20), 0xffff0000u);

  palette[9] = 62;
  take_shown_palette(shown, palette.data(), color_order::rgba_bytes);
  EXPECT_EQ(composed(100, 100), 0xff0000fau);  // the page's bytes R, G, B, A
  EXPECT_EQ(composed(10, 20), black);
}

TEST_F(ShownPage, AFingerHidesTheCursorUntilAPenOrTheMouseComesBack) {
  // The finger touches at (40, 50): only the old place is due, and no arrow drawn.
  frame_due due = take_frame_due(shown, 40, 50, true, 1);
  ASSERT_EQ(due.count, 1);
  EXPECT_TRUE(same(due.rects[0], {10, 20, 25, 35}));
  EXPECT_EQ(composed(10, 20), 0xffff0000u);
  EXPECT_EQ(composed(40, 50), 0xffff0000u);
  // Moving on, still a finger: nothing of the cursor is due.
  EXPECT_EQ(take_frame_due(shown, 60, 70, true, 2).count, 0);

  // The mouse (or a pen) comes back where the finger left the pointer.
  due = take_frame_due(shown, 60, 70, false, 3);
  ASSERT_EQ(due.count, 1);
  EXPECT_TRUE(same(due.rects[0], {60, 70, 75, 85}));
  EXPECT_EQ(composed(60, 70), black);

  // With the cursor hidden by the kit, neither shows it.
  shown.cursor_on = false;
  EXPECT_FALSE(cursor_drawn_over(false, false));
  EXPECT_FALSE(cursor_drawn_over(false, true));
  EXPECT_TRUE(cursor_drawn_over(true, false));
  EXPECT_FALSE(cursor_drawn_over(true, true));
}

// A dwell's countdown in the cursor's corner: each new fifth redraws the cursor where
// it stands, a box whose inside empties as the dwell runs; none leaves the arrow.
TEST_F(ShownPage, ADwellsCountdownRedrawsTheCursorByFifths) {
  set_cursor_countdown(shown, 1000);
  EXPECT_TRUE(shown.cursor_pending);
  frame_due due = take_frame_due(shown, 10, 20, false, 1);
  ASSERT_EQ(due.count, 2);
  EXPECT_TRUE(same(due.rects[1], {10, 20, 25, 35}));
  EXPECT_EQ(composed(10 + 9, 20 + 10), black);   // the box's corner
  EXPECT_EQ(composed(10 + 14, 20 + 12), white);  // all of the inside still to run
  set_cursor_countdown(shown, 950);              // the same fifth: nothing new to draw
  EXPECT_EQ(take_frame_due(shown, 10, 20, false, 2).count, 0);
  set_cursor_countdown(shown, 300);
  due = take_frame_due(shown, 10, 20, false, 3);
  EXPECT_EQ(due.count, 2);
  EXPECT_EQ(composed(10 + 11, 20 + 12), white);
  EXPECT_EQ(composed(10 + 14, 20 + 12), black);
  set_cursor_countdown(shown, -1);
  take_frame_due(shown, 10, 20, false, 4);
  EXPECT_EQ(composed(10 + 14, 20 + 12), 0xffff0000u);  // the page again
}

TEST_F(ShownPage, TheCursorFollowsAtMostOnceAPollPeriod) {
  shown.cursor_on = false;
  cursor_moved(shown);
  EXPECT_FALSE(shown.cursor_pending);  // a hidden cursor follows nothing
  shown.cursor_on = true;
  cursor_moved(shown);
  EXPECT_TRUE(shown.cursor_pending);
  take_frame_due(shown, 11, 20, false, 1000);
  EXPECT_FALSE(shown.cursor_pending);
  const std::uint64_t period = 1000000 / poll_rate;
  EXPECT_EQ(cursor_due_in_us(shown, 1000), period);
  EXPECT_EQ(cursor_due_in_us(shown, 1000 + period - 1), 1u);
  EXPECT_EQ(cursor_due_in_us(shown, 1000 + period), 0u);
}

}  // namespace
}  // namespace duvo
