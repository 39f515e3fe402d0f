// The six menus, what every button of each does, and which menu opens next.
#pragma once

#include <cstdint>

namespace duvo {

// Menu ids, as current_menu holds them; no_menu ends the program.
constexpr std::int16_t no_menu = 0;
constexpr std::int16_t tool_menu_1 = 1;
constexpr std::int16_t main_menu = 2;
constexpr std::int16_t tool_menu_3 = 3;
constexpr std::int16_t tool_menu_4 = 4;
constexpr std::int16_t file_menu = 5;
constexpr std::int16_t tool_menu_6 = 6;

// The main menu's undo and redo buttons, by their codes in its hit map.
constexpr std::int16_t undo_button = 52;
constexpr std::int16_t redo_button = 53;

// Opens menus one after another from the main menu until the quit button, or until
// the user closes the window, and then runs the quit sequence.
void run_menu_tree();
// Carries out the row of menu m that menu_choice names, with the strip of m open,
// and returns the menu to open next (no_menu after quit).
std::int16_t answer_menu_choice(std::int16_t m);

}  // namespace duvo
