// The names of the strips' buttons, from the one table of them, and of the menus.
#include "shell/button_names.h"

#include "state/menu_buttons.h"

namespace duvo {

const char* button_name(std::int16_t m, std::int16_t code) {
  for (const menu_button& button : menu_buttons) {
    if (button.menu == m && button.code == code) return button.name;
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
