// Whole-program runs through the menu tree: every row of every menu, the ring of
// tool menus, and the real artwork's hit maps.
#include <gtest/gtest.h>

#include <vector>

#include "shell/startup.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

// What a row needs after its click before the next menu opens.
enum class then { nothing, right_button, escape };

struct row_case {
  std::int16_t menu;
  int code;  // 999: the right button
  then after;
  std::int16_t next;
  std::int16_t radius, density;  // the settings left behind (10, 20 untouched)
};

// One case per row of the six tables, unknown codes included; quit has its own test.
const row_case rows[] = {
    {main_menu, 999, then::nothing, main_menu, 10, 20},
    {main_menu, 39, then::nothing, file_menu, 10, 20},
    {main_menu, 47, then::nothing, tool_menu_4, 10, 20},
    {main_menu, 79, then::right_button, main_menu, 10, 20},
    {main_menu, undo_button, then::nothing, main_menu, 10, 20},
    {main_menu, redo_button, then::nothing, main_menu, 10, 20},
    {main_menu, unknown_code, then::nothing, main_menu, 10, 20},

    {tool_menu_1, 999, then::nothing, main_menu, 10, 20},
    {tool_menu_1, 39, then::right_button, tool_menu_1, 10, 20},
    {tool_menu_1, 47, then::right_button, tool_menu_1, 10, 20},
    {tool_menu_1, 79, then::right_button, tool_menu_1, 10, 20},
    {tool_menu_1, 158, then::right_button, tool_menu_1, 10, 20},
    {tool_menu_1, 33, then::right_button, tool_menu_1, 10, 20},
    {tool_menu_1, 113, then::nothing, tool_menu_4, 10, 20},
    {tool_menu_1, 89, then::nothing, tool_menu_3, 10, 20},
    {tool_menu_1, unknown_code, then::nothing, tool_menu_1, 10, 20},

    {tool_menu_3, 999, then::nothing, main_menu, 10, 20},
    {tool_menu_3, 39, then::right_button, tool_menu_3, 15, 20},
    {tool_menu_3, 47, then::right_button, tool_menu_3, 10, 20},
    {tool_menu_3, 79, then::right_button, tool_menu_3, 10, 20},
    {tool_menu_3, 158, then::right_button, tool_menu_3, 30, 20},
    {tool_menu_3, 33, then::right_button, tool_menu_3, 10, 20},
    {tool_menu_3, 176, then::right_button, tool_menu_3, 10, 20},
    {tool_menu_3, 113, then::nothing, tool_menu_1, 10, 20},
    {tool_menu_3, 89, then::nothing, tool_menu_6, 10, 20},
    {tool_menu_3, unknown_code, then::nothing, tool_menu_3, 10, 20},

    {tool_menu_4, 999, then::nothing, main_menu, 10, 20},
    {tool_menu_4, 39, then::right_button, tool_menu_4, 12, 22},
    {tool_menu_4, 47, then::right_button, tool_menu_4, 20, 20},
    {tool_menu_4, 79, then::right_button, tool_menu_4, 35, 35},
    {tool_menu_4, 113, then::nothing, tool_menu_6, 10, 20},
    {tool_menu_4, 89, then::nothing, tool_menu_1, 10, 20},
    {tool_menu_4, unknown_code, then::nothing, tool_menu_4, 10, 20},

    {tool_menu_6, 999, then::nothing, main_menu, 10, 20},
    {tool_menu_6, 39, then::right_button, tool_menu_6, 10, 20},
    {tool_menu_6, 47, then::right_button, tool_menu_6, 5, 10},
    {tool_menu_6, 79, then::right_button, tool_menu_6, 10, 20},
    {tool_menu_6, 158, then::right_button, tool_menu_6, 10, 20},
    {tool_menu_6, 33, then::right_button, tool_menu_6, 10, 20},
    {tool_menu_6, 113, then::nothing, tool_menu_3, 10, 20},
    {tool_menu_6, 89, then::nothing, tool_menu_4, 10, 20},
    {tool_menu_6, unknown_code, then::nothing, tool_menu_6, 10, 20},

    {file_menu, 999, then::nothing, main_menu, 10, 20},
    {file_menu, 39, then::escape, file_menu, 10, 20},
    {file_menu, 47, then::escape, file_menu, 10, 20},
    {file_menu, 79, then::nothing, file_menu, 10, 20},
    {file_menu, unknown_code, then::nothing, file_menu, 10, 20},
};

// Each row is picked, its command ended, and the script then runs out in the next
// menu's wait: that menu is the last one opened and is the one shown.
TEST(MenuTree, EveryRowOfEveryMenu) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  for (const row_case& c : rows) {
    SCOPED_TRACE(::testing::Message() << "menu " << c.menu << " code " << c.code);
    script::reset();
    script::key(' ');
    go_to(sheet, c.menu);
    if (c.code == 999) {
      right_click();
    } else {
      click(sheet, c.menu, c.code);
    }
    if (c.after == then::right_button) right_click();
    if (c.after == then::escape) script::key(27);

    EXPECT_EQ(run_program(), exit_quit);
    EXPECT_EQ(current_menu, c.next);
    EXPECT_EQ(menu_choice, 999);
    EXPECT_EQ(script::mouse_left(), 0);
    EXPECT_EQ(script::keys_left(), 0);
    EXPECT_EQ(brush_radius, c.radius);
    EXPECT_EQ(spray_density, c.density);
    // The dripping sprays drip only while they run; the colour-254 spray leaves the
    // painting colour alone.
    EXPECT_EQ(drip_enabled, 0);
    EXPECT_EQ(current_color, 1);
    EXPECT_EQ(drawing_color(), current_color);
    // The canvas is untouched by every row (the clear command fills it with colour 1
    // on this run), and the next menu's strip is over it.
    const std::uint8_t canvas = c.menu == file_menu && c.code == 79 ? 1 : 28;
    EXPECT_TRUE(strip_shown_over(sheet, c.next, canvas));
    EXPECT_EQ(shown(100, 100), canvas);
  }
}

TEST(MenuTree, RingOfToolMenusComesBack) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  const std::vector<std::vector<int>> walks = {
      {113, 113, 113, 113}, {113, 89}, {89, 89, 89, 89}, {89, 113}};
  // Where each walk step leads from each menu.
  const auto step = [](std::int16_t menu, int code) -> std::int16_t {
    const std::int16_t next_of[7] = {0,           tool_menu_4, 0,          tool_menu_1,
                                     tool_menu_6, 0,           tool_menu_3};
    const std::int16_t previous_of[7] = {0, tool_menu_3, 0, tool_menu_6, tool_menu_1,
                                         0, tool_menu_4};
    return code == 113 ? next_of[menu] : previous_of[menu];
  };
  for (std::int16_t start : {tool_menu_4, tool_menu_6, tool_menu_3, tool_menu_1}) {
    for (const std::vector<int>& walk : walks) {
      SCOPED_TRACE(::testing::Message() << "from menu " << start << ", " << walk.size()
                                        << " steps from " << walk[0]);
      script::reset();
      script::key(' ');
      go_to(sheet, start);
      std::int16_t menu = start;
      for (int code : walk) {
        click(sheet, menu, code);
        menu = step(menu, code);
      }
      EXPECT_EQ(run_program(), exit_quit);
      EXPECT_EQ(current_menu, start);
      EXPECT_TRUE(strip_shown_over(sheet, start, 28));
    }
  }
}

// A press on a gap or off the strip picks nothing; the pointer moved onto a button
// with the button held picks it; both buttons together or the middle one do nothing.
TEST(MenuTree, PressesThatPickNothing) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  const point file_button = find_button(sheet, main_menu, 39);
  const point tool_button = find_button(sheet, main_menu, 47);
  script::key(' ');
  script::mouse(file_button.x, 100, 1, 3);  // above the strip
  script::mouse(2, file_button.y, 1, 2);    // a gap in the hit map
  script::mouse(tool_button.x, tool_button.y, 3, 2);
  script::mouse(tool_button.x, tool_button.y, 4, 2);
  script::mouse(file_button.x, file_button.y, 1);  // still held, now on the button
  EXPECT_EQ(run_program(), exit_quit);
  EXPECT_EQ(current_menu, file_menu);
}

// The artwork's sheet answers every code of every menu inside its strip area.
TEST(MenuTree, ArtworkHasEveryButton) {
  if (!picture_dir::real_artwork_present()) GTEST_SKIP() << "artwork not built yet";
  picture_dir dir(true);
  const sheet_pixels sheet = load_sheet();
  for (std::int16_t menu = 1; menu <= 6; ++menu) {
    for (std::int16_t code : codes_of(menu)) {
      EXPECT_TRUE(find_button(sheet, menu, code).found())
          << "menu " << menu << " code " << code;
    }
  }
  // And a walk through it: the ring once round, then quit from the file menu.
  script::key(' ');
  go_to(sheet, tool_menu_1);
  click(sheet, tool_menu_1, 113);
  right_click();
  go_to(sheet, file_menu);
  click(sheet, file_menu, 42);
  EXPECT_EQ(run_program(), exit_quit);
  EXPECT_EQ(menu_choice, 42);
  EXPECT_EQ(current_menu, file_menu);
}

}  // namespace
}  // namespace duvo
