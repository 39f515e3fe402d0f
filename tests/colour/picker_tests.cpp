// Whole-program runs of the colour picker from the main menu.
#include <gtest/gtest.h>

#include <vector>

#include "shell/startup.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

struct press {
  std::int16_t x, y, buttons;
};

// Screen point (x, y) of the picker view shows sheet pixel (x + 4, y + 104).
std::uint8_t panel_color(const sheet_pixels& sheet, int x, int y) {
  return sheet[(y + 104) * screen_width + x + 4];
}

TEST(ColourPicker, PicksFromThePanelThePictureOrNothing) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  const point picker_button = find_button(sheet, main_menu, 79);
  struct pick_case {
    const char* name;
    std::vector<press> presses;  // the right button follows
    int color;                   // -1: the panel colour under the last press
  };
  const pick_case cases[] = {
      {"right at once", {}, 1},
      {"the panel", {{20, 30, 1}}, -1},
      {"the swatch keeps the colour in force", {{200, 10, 1}}, 1},
      {"the picture outside the panel", {{100, 120, 1}}, 28},
      {"the canvas under the closed strip", {{picker_button.x, 205, 1}}, 28},
      {"dragging keeps the last", {{10, 20, 1}, {40, 25, 1}, {300, 33, 1}}, -1},
      {"both buttons pick nothing", {{20, 30, 3}}, 1},
  };
  for (const pick_case& c : cases) {
    SCOPED_TRACE(c.name);
    script::reset();
    script::key(' ');
    click(sheet, main_menu, 79);
    for (const press& p : c.presses) script::mouse(p.x, p.y, p.buttons);
    right_click();
    EXPECT_EQ(run_program(), exit_quit);

    const int expected =
        c.color >= 0 ? c.color
                     : panel_color(sheet, c.presses.back().x, c.presses.back().y);
    EXPECT_EQ(current_color, expected);
    EXPECT_EQ(drawing_color(), expected);
    // Back in the main menu over an unchanged canvas.
    EXPECT_EQ(current_menu, main_menu);
    EXPECT_TRUE(strip_shown_over(sheet, main_menu, 28));
    for (int y = 0; y < 201; ++y) ASSERT_EQ(shown(5, y), 28) << y;
  }
}

// The left button still down from the click on the main menu picks at once, under
// the pointer, in the strip area: the canvas colour, not the button's.
TEST(ColourPicker, ButtonStillHeldPicksTheCanvasUnderIt) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  const point p = find_button(sheet, main_menu, 79);
  script::key(' ');
  script::mouse(p.x, p.y, 1, 2);
  right_click();
  EXPECT_EQ(run_program(), exit_quit);
  EXPECT_EQ(current_color, 28);
}

// The view: the panel at the top with the swatch in the painting colour, the canvas
// everywhere else, the strip area included.
TEST(ColourPicker, ViewShowsPanelSwatchAndCanvas) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  script::key(' ');
  click(sheet, main_menu, 79);
  script::mouse(20, 30, 1);
  // The script ends in the picker: the last frame shown is its view.
  EXPECT_EQ(run_program(), exit_quit);
  const std::uint8_t picked = panel_color(sheet, 20, 30);
  for (int y = 0; y < screen_height; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      std::uint8_t expected = 28;
      if (x >= 156 && x <= 307 && y >= 7 && y <= 14) {
        expected = picked;
      } else if (x >= 3 && x <= 315 && y >= 1 && y <= 36) {
        expected = panel_color(sheet, x, y);
      }
      ASSERT_EQ(shown(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(current_color, picked);
}

}  // namespace
}  // namespace duvo
