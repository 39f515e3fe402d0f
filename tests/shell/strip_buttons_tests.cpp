// The strip's buttons told to the device for a pointer without a mouse: with the
// real artwork, every menu's buttons once each, left to right, each middle on its
// own button; and none while a tool runs.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/menu_strip.h"
#include "shell/startup.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

sheet_pixels sheet;
std::set<int> menus_checked;
std::string fault;

// At each poll in a menu: what was told is that menu's hit map, button by button.
void check_told() {
  if (!strip_is_open() || current_menu < 1 || current_menu > 6) return;
  const int top = hitmap_top_row[current_menu];
  std::set<int> codes;
  for (int k = 0; k < strip_height; ++k) {
    for (int x = 0; x < screen_width; ++x) {
      if (const int c = sheet[(top + k) * screen_width + x]; c != 0) codes.insert(c);
    }
  }
  const std::string menu = "menu " + std::to_string(current_menu) + ": ";
  if (script::targets_told() != static_cast<int>(codes.size())) {
    fault = menu + std::to_string(script::targets_told()) + " buttons told of " +
            std::to_string(codes.size());
    return;
  }
  std::set<int> seen;
  int last_left = -1;
  for (int i = 0; i < script::targets_told(); ++i) {
    const int x = script::target_x(i), y = script::target_y(i);
    const int code =
        y >= 201 && y <= 211 ? sheet[(top + y - 201) * screen_width + x] : 0;
    if (code == 0 || !seen.insert(code).second) {
      fault =
          menu + "button " + std::to_string(i) + "'s middle is on no button of its own";
      return;
    }
    int left = x;
    while (left > 0 && sheet[(top + y - 201) * screen_width + left - 1] == code) --left;
    if (left < last_left) fault = menu + "buttons told out of order";
    last_left = left;
  }
  menus_checked.insert(current_menu);
}

TEST(StripButtons, EveryMenusButtonsAreToldLeftToRightEachOnItsButton) {
  picture_dir dir(true);
  sheet = load_sheet();
  script::reset();
  script::key(' ');
  script::mouse(160, 100, 0, 3);
  go_to(sheet, tool_menu_1);
  script::mouse(160, 100, 0, 3);
  click(sheet, tool_menu_1, 39);  // a tool: no strip
  script::mouse(160, 100, 0, 3);
  right_click();
  script::mouse(160, 100, 0, 10);
  right_click();
  click(sheet, main_menu, 39);
  script::mouse(160, 100, 0, 3);
  menus_checked.clear();
  fault.clear();
  script::set_poll_observer([] {
    check_told();
    if (!strip_is_open() && current_menu == tool_menu_1 &&
        script::targets_told() != 0) {
      fault = "buttons still told while a tool runs";
    }
  });
  run_program(nullptr);
  script::set_poll_observer(nullptr);
  EXPECT_EQ(fault, "");
  EXPECT_EQ(menus_checked, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace duvo
