// Menu strips over the strip area (rows 201..211): open, wait for a pick, close.
#pragma once

#include "shell/strip_area.h"

namespace duvo {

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

}  // namespace duvo
