// The six menus, what every button of each does, and which menu opens next.
#pragma once

#include <cstdint>

#include "shell/strip_area.h"

namespace duvo {

// Opens menus one after another from the main menu until the quit button (its
// strip left open), or until the user closes the window or a signal comes (no strip
// open), and returns; the quit sequence is then the caller's.
void run_menu_tree();
// Carries out the row of menu m that menu_choice names, with the strip of m open,
// and returns the menu to open next (no_menu after quit, which closes nothing).
std::int16_t answer_menu_choice(std::int16_t m);

}  // namespace duvo
