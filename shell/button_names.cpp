// The names of the strips' buttons, kept beside the menu tables: a row for each
// tool button (the nineteen) and each button that opens a menu or runs a command.
#include "shell/button_names.h"

#include <array>

#include "shell/menu_tree.h"

namespace duvo {
namespace {

// Turns a menu id and a hit-map code into fixed text for the status bar. button_name looks both
// values up in one table, and menu_name gives the text for the menu as a whole when no button
// matches. Both return string literals, so callers may keep the pointers and need not free them.
struct button_row {
  std::int16_t menu;
  std::int16_t code;
  const char* name;
};

// A code means something only together with its menu: 39 is "Bubbles" in tool_menu_1 but "Load" in
// file_menu. In the tool menus 113 and 89 are the next and previous buttons throughout.
constexpr std::array button_rows = {
    button_row{main_menu, 39, "File menu"},
    button_row{main_menu, 47, "Tools"},
    button_row{main_menu, 79, "Pick a colour"},
    button_row{main_menu, undo_button, "Undo"},
    button_row{main_menu, redo_button, "Redo"},

    button_row{tool_menu_1, 39, "Bubbles"},
    button_row{tool_menu_1, 47, "Colour bubbles"},
    button_row{tool_menu_1, 79, "Rimmed bubbles"},
    button_row{tool_menu_1, 158, "Confetti spray"},
    button_row{tool_menu_1, 33, "Fuzz brush"},
    button_row{tool_menu_1, 113, "Next tools"},
    button_row{tool_menu_1, 89, "Previous tools"},

    button_row{tool_menu_3, 39, "Disc stamp"},
    button_row{tool_menu_3, 47, "Block brush"},
    button_row{tool_menu_3, 79, "Shaded ball"},
    button_row{tool_menu_3, 158, "Spray in colour 254"},
    button_row{tool_menu_3, 33, "Speckle spray"},
    button_row{tool_menu_3, 176, "Dot grid"},
    button_row{tool_menu_3, 113, "Next tools"},
    button_row{tool_menu_3, 89, "Previous tools"},

    button_row{tool_menu_4, 39, "Small dripping spray"},
    button_row{tool_menu_4, 47, "Dripping spray"},
    button_row{tool_menu_4, 79, "Airbrush"},
    button_row{tool_menu_4, 113, "Next tools"},
    button_row{tool_menu_4, 89, "Previous tools"},

    button_row{tool_menu_6, 39, "Freehand line"},
    button_row{tool_menu_6, 47, "Small airbrush"},
    button_row{tool_menu_6, 79, "Capsule stamp"},
    button_row{tool_menu_6, 158, "Trail spray"},
    button_row{tool_menu_6, 33, "Blend spray"},
    button_row{tool_menu_6, 113, "Next tools"},
    button_row{tool_menu_6, 89, "Previous tools"},

    button_row{file_menu, 39, "Load"},
    button_row{file_menu, 47, "Save"},
    button_row{file_menu, 79, "Clear the canvas"},
    button_row{file_menu, 42, "Quit"},
};

}  // namespace

// The first row matching both values wins. The code may be any pixel read from the strip, so
// nullptr is an ordinary answer: 158 has a name in tool_menu_3 but none in tool_menu_4.
const char* button_name(std::int16_t m, std::int16_t code) {
  for (const button_row& row : button_rows) {
    if (row.menu == m && row.code == code) return row.name;
  }
  return nullptr;
}

// A menu without a case here gives nullptr, which the status bar shows as an empty name.
const char* menu_name(std::int16_t m) {
  switch (m) {
    case main_menu:
      return "Main menu";
    case file_menu:
      return "File menu";
    case tool_menu_1:
      return "Bubbles and fuzz";
    case tool_menu_3:
      return "Stamps";
    case tool_menu_4:
      return "Sprays";
    case tool_menu_6:
      return "Lines and sprays";
    default:
      return nullptr;
  }
}

}  // namespace duvo
