// Menu strips over the strip area (rows 201..211): open, wait for a pick, close.
#pragma once

#include <array>
#include <cstdint>

namespace duvo {

constexpr int strip_width = 320;
constexpr int strip_height = 11;

// The canvas pixels under the open strip, and the open strip's picture, in the
// layout of the kit's block operations.
extern std::array<std::uint8_t, strip_width * strip_height> strip_save;
extern std::array<std::uint8_t, strip_width * strip_height> strip_image;

// Rows of the menu sheet, by menu id 1..6 (entry 0 is no menu): the bottom row of
// each strip picture and the top row of its hit map, 149 rows above it.
constexpr std::array<std::int16_t, 7> strip_bottom_row = {0,   166, 179, 192,
                                                          207, 220, 236};
constexpr std::array<std::int16_t, 7> hitmap_top_row = {0, 17, 30, 43, 58, 71, 87};

// The value menu_choice takes for the right button.
constexpr std::int16_t right_button_choice = 999;

// Saves the canvas strip area, draws the strip of current_menu over it (colour 0
// see-through) and puts its hit map on the overlay page, all else 0 there.
void open_menu();
// Waits for a left click on a button (menu_choice := its code) or the right button
// (menu_choice := 999); returns with the canvas page active. Meanwhile it undoes and
// redoes on Ctrl+Z and Ctrl+Y and loads a dropped file; keys typed before the click
// never reach the command it starts.
void wait_menu_choice();
// Puts the saved canvas pixels back, colour 0 included, and erases the overlay page.
void close_menu();
// Whether a strip is over the canvas: from open_menu until close_menu (the quit
// command leaves it open).
bool strip_is_open();
// No strip is open, as at program start.
void forget_open_strip();

}  // namespace duvo
