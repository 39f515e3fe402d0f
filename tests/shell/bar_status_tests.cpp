// What the bar beside the screen is told: a name for every strip button, the name of
// the button under the pointer while a menu waits, the tool's while it runs, and the
// colour in use.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/button_names.h"
#include "shell/menu_tree.h"
#include "shell/startup.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

// Names are looked up by menu and code together, since the same code recurs across menus: 39, 47
// and 79 are in all six. Each menu's names must differ from one another, and a tool's name may not
// recur in another tool menu either.
TEST(ButtonNames, EveryButtonOfEveryMenuHasAShortNameOfItsOwn) {
  struct menu_buttons {
    std::int16_t menu;
    std::vector<std::int16_t> codes;
  };
  const menu_buttons menus[] = {
      {main_menu, {39, 47, 79, undo_button, redo_button}},
      {tool_menu_1, {39, 47, 79, 158, 33, 113, 89}},
      {tool_menu_3, {39, 47, 79, 158, 33, 176, 113, 89}},
      {tool_menu_4, {39, 47, 79, 113, 89}},
      {tool_menu_6, {39, 47, 79, 158, 33, 113, 89}},
      {file_menu, {39, 47, 79, 42}},
  };
  std::set<std::string> tools;
  for (const menu_buttons& m : menus) {
    SCOPED_TRACE(m.menu);
    EXPECT_NE(menu_name(m.menu), nullptr);
    std::set<std::string> names;
    for (std::int16_t code : m.codes) {
      const char* name = button_name(m.menu, code);
      ASSERT_NE(name, nullptr) << "button " << code;
      EXPECT_LE(std::string(name).size(), 24u) << name;
      EXPECT_TRUE(names.insert(name).second) << name << " twice in one menu";
      // Codes 113 and 89 recur in every tool menu, so their names may repeat from one to the next
      // and are kept out of the cross-menu set.
      if (m.menu != main_menu && m.menu != file_menu && code != 113 && code != 89) {
        EXPECT_TRUE(tools.insert(name).second) << name << " names two tools";
      }
    }
    // A code the menu doesn't have must give null, not a neighbour's name.
    EXPECT_EQ(button_name(m.menu, 999), nullptr);
    EXPECT_EQ(button_name(m.menu, 0), nullptr);
  }
  // Tool menus 1, 3, 4 and 6 add 5 + 6 + 3 + 5 = 19 names; update this when a tool is added or
  // removed.
  EXPECT_EQ(tools.size(), 19u);
}

std::vector<std::string> statuses;
// Runs at every poll but records only changes, so a status held over many polls appears once,
// while one that comes back later appears again.
void note_status() {
  if (statuses.empty() || statuses.back() != script::status_text()) {
    statuses.emplace_back(script::status_text());
  }
}

TEST(BarStatus, NamesThePointedButtonTheToolInUseAndTheColour) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  script::reset();
  script::key(' ');
  const point tools = find_button(sheet, main_menu, 47);
  ASSERT_TRUE(tools.found());
  script::mouse(160, 100, 0, 3);
  script::mouse(tools.x, tools.y, 0, 3);
  script::mouse(160, 100, 0, 3);
  click(sheet, main_menu, 47);
  script::mouse(160, 100, 0, 10);
  click(sheet, tool_menu_4, 79);
  // Button 1 paints with the airbrush, then button 2 ends it, which brings "Sprays" back as the
  // last status.
  script::mouse(100, 100, 1, 5);
  script::mouse(100, 100, 2);
  script::mouse(160, 100, 0, 10);
  statuses.clear();
  script::set_poll_observer(note_status);
  EXPECT_EQ(run_program(), exit_quit);
  script::set_poll_observer(nullptr);
  const std::vector<std::string> wanted = {
      "Main menu", "Tools", "Main menu", "Tools", "Sprays", "Airbrush", "Sprays"};
  // The first poll comes before anything was told.
  ASSERT_FALSE(statuses.empty());
  // Skips that first entry; the assertion above keeps begin() + 1 within the vector.
  EXPECT_EQ(std::vector<std::string>(statuses.begin() + 1, statuses.end()), wanted);
  EXPECT_EQ(script::status_colour(), 1);
}

}  // namespace
}  // namespace duvo
