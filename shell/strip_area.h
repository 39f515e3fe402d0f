// The strip area's data, below everything that reads it: the menus and their
// buttons, the strip area's rows, where each strip lies on the menu sheet, the
// strip's two buffers and whether a strip is open.
#pragma once

#include <array>
#include <cstdint>

#include "state/menu_buttons.h"

namespace duvo {

constexpr int strip_width = 320;
constexpr int strip_height = 11;

// The strip area: screen rows strip_first_row..strip_last_row. The kit's block
// operations place a strip by its lower-left corner, (0, strip_last_row).
constexpr std::int16_t strip_first_row = 201;
constexpr std::int16_t strip_last_row = 211;

// Rows of the menu sheet, by menu id 1..6 (entry 0 is no menu): the bottom row of
// each strip picture and the top row of its hit map, 149 rows above it.
constexpr std::array<std::int16_t, 7> strip_bottom_row = {0,   166, 179, 192,
                                                          207, 220, 236};
constexpr std::array<std::int16_t, 7> hitmap_top_row = {0, 17, 30, 43, 58, 71, 87};

// The value menu_choice takes for the right button.
constexpr std::int16_t right_button_choice = 999;

// The canvas pixels under the open strip, and the open strip's picture, in the
// layout of the kit's block operations.
extern std::array<std::uint8_t, strip_width * strip_height> strip_save;
extern std::array<std::uint8_t, strip_width * strip_height> strip_image;

// Whether a strip is over the canvas: from open_menu until close_menu (the quit
// button leaves it open).
bool strip_is_open();
// Said by open_menu and close_menu; false again for a new run.
void note_strip_open(bool open);

}  // namespace duvo
