// The six menus, what every button of each does, and which menu opens next.
#pragma once

#include <cstdint>

#include "shell/strip_area.h"

namespace duvo {

// Opens menus one after another from the main menu until the quit button, or until
// the user closes the window, and then runs the quit sequence.
void run_menu_tree();
// Carries out the row of menu m that menu_choice names, with the strip of m open,
// and returns the menu to open next (no_menu after quit).
std::int16_t answer_menu_choice(std::int16_t m);

}  // namespace duvo
