// The main menu's UNDO and REDO buttons look dimmed while there is nothing to undo
// or redo: the sheet keeps a dimmed copy of them, row for row with the main strip.
#pragma once

#include <cstdint>

namespace duvo {

// The bottom row of the dimmed copy on the menu sheet (rows 2..12, columns as in
// the main strip): a part of the sheet nothing else reads.
constexpr std::int16_t dimmed_buttons_bottom_row = 12;

// With the main menu's strip just drawn over the canvas: lays the dimmed copy over
// each of the two buttons that has nothing to do. Other menus: nothing.
void show_undo_buttons();

}  // namespace duvo
