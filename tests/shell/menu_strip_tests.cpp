// The strip operations on their own: what open_menu shows and builds, what
// close_menu puts back, and how wait_menu_choice reads the buttons.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "shell/menu_strip.h"
#include "shell/strip_canvas.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

// Puts a menu sheet on page 1 and a patterned canvas on page 0, keeps a copy of each, and checks
// the pages against those copies pixel by pixel. Opening a menu must lay its strip over rows 201
// to 211 of page 0 and fill the same rows of page 2 with its hit map. Closing must bring both
// pages back. The wait is then driven by scripted mouse polls while one menu stays open across all
// its cases.
class MenuStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    script::reset();
    set_video_mode(graphics_mode);
    set_page(1);
    draw_fixture_sheet();
    std::memcpy(sheet_.data(), page_pixels(1), page_size);
    // A canvas of many colours, colour 0 among them, under the strip area too.
    set_page(0);
    for (std::int16_t y = 0; y < screen_height; ++y) {
      for (std::int16_t x = 0; x < screen_width; ++x) {
        // At (1, 3) the sum is 14, so colour 0 is plotted; at (1, 0) it is 5, so colour 1 is.
        set_color(static_cast<std::int16_t>((x * 5 + y * 3) % 7 == 0 ? 0 : x + y));
        plot_point(x, y);
      }
    }
    std::memcpy(canvas_.data(), page_pixels(0), page_size);
    mouse_init();
    mouse_visible(1);
  }

  sheet_pixels sheet_{}, canvas_{};
};

TEST_F(MenuStrip, OpenShowsTheStripAndBuildsTheHitMapCloseRestoresAll) {
  for (std::int16_t menu = 1; menu <= 6; ++menu) {
    // Twice in a row: the same strip, the same hit map, the same canvas after.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(::testing::Message() << "menu " << menu << " round " << round);
      current_menu = menu;
      open_menu();
      // The strip is 11 rows ending at its bottom row, so screen row 201 matches strip_top and 211
      // the bottom row.
      const int strip_top = strip_bottom_row[menu] - 10;
      const int hit_top = hitmap_top_row[menu];
      for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
          const int i = y * screen_width + x;
          std::uint8_t canvas = canvas_[i], hit = 0;
          if (y >= 201 && y <= 211) {
            const std::uint8_t strip = sheet_[(strip_top + y - 201) * screen_width + x];
            if (strip != 0) canvas = strip;
            hit = sheet_[(hit_top + y - 201) * screen_width + x];
          }
          ASSERT_EQ(page_pixels(0)[i], canvas) << x << "," << y;
          ASSERT_EQ(page_pixels(2)[i], hit) << x << "," << y;
        }
      }
      EXPECT_EQ(active_page(), 0);
      EXPECT_TRUE(cursor_shown());

      close_menu();
      EXPECT_EQ(std::memcmp(page_pixels(0), canvas_.data(), page_size), 0);
      EXPECT_TRUE(page_is_all(2, 0));
      EXPECT_EQ(active_page(), 0);
      EXPECT_TRUE(cursor_shown());
    }
  }
}

TEST_F(MenuStrip, WaitReadsTheHitMapWhereTheButtonWentDown) {
  current_menu = tool_menu_3;
  open_menu();
  // Code 39 fills columns 8 to 31 of the fixture's hit map, so this point is (19, 206); code 47
  // gives (51, 206).
  const point disc = find_button(sheet_, tool_menu_3, 39);
  const point block = find_button(sheet_, tool_menu_3, 47);
  struct wait_case {
    const char* name;
    std::array<std::array<std::int16_t, 4>, 3> steps;  // x, y, mask, polls
    std::int16_t choice;
  };
  // Column 1 lies left of the first button, so a press there reads 0 and the wait goes on. In the
  // last case the pointer is on code 39 under masks 3 and 4, yet only the later left press on 47
  // counts.
  const wait_case cases[] = {
      {"left on a button", {{{disc.x, disc.y, 1, 1}}}, 39},
      {"right anywhere", {{{disc.x, disc.y, 2, 1}}}, 999},
      {"right after a press on a gap", {{{1, 205, 1, 3}, {1, 205, 2, 1}}}, 999},
      {"both, middle, then left",
       {{{disc.x, disc.y, 3, 2}, {disc.x, disc.y, 4, 2}, {block.x, block.y, 1, 1}}},
       47},
  };
  for (const wait_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& s : c.steps) {
      // Cases with fewer than three steps are padded with zeros, and a row of 0 polls is no step.
      if (s[3] > 0) script::mouse(s[0], s[1], s[2], s[3]);
    }
    // Two cases in a row expect 999, so a value left from the one before would hide a wait that
    // set nothing.
    menu_choice = 0;
    wait_menu_choice();
    EXPECT_EQ(menu_choice, c.choice);
    EXPECT_EQ(active_page(), 0);
    // No step may be left over: a wait that ended early, on the gap or on both buttons, would
    // leave some.
    EXPECT_EQ(script::mouse_left(), 0);
  }
}

// The picture as painted is taken and compared whole under any strip: none, an open
// one, one lifted while the picture changes in place, and one laid again.
TEST_F(MenuStrip, TheCanvasUnderAnyStripIsTakenAndComparedWhole) {
  sheet_pixels taken{};
  take_canvas(taken);
  EXPECT_EQ(taken, canvas_);
  current_menu = 4;
  open_menu();
  sheet_pixels shown{};
  std::memcpy(shown.data(), page_pixels(0), page_size);
  ASSERT_NE(shown, canvas_);
  take_canvas(taken);
  EXPECT_EQ(taken, canvas_) << "the strip's pixels taken for the canvas's";
  EXPECT_TRUE(canvas_is(canvas_));
  EXPECT_FALSE(canvas_is(shown));
  // Lifted, the page holds the picture, and a change there is the picture's.
  lift_strip();
  set_color(static_cast<std::int16_t>(canvas_[205 * screen_width + 7] ^ 1));
  plot_point(7, 205);
  sheet_pixels changed = canvas_;
  changed[205 * screen_width + 7] ^= 1;
  take_canvas(taken);
  EXPECT_EQ(taken, changed) << "lifted";
  EXPECT_FALSE(canvas_is(canvas_));
  lay_strip();
  take_canvas(taken);
  EXPECT_EQ(taken, changed) << "laid again";
  EXPECT_TRUE(canvas_is(changed));
  close_menu();
  EXPECT_TRUE(canvas_is(changed));
}

}  // namespace
}  // namespace duvo
