// What a menu takes while it waits for a click, besides the click: Ctrl+Z undoes,
// Ctrl+Y or Ctrl+Shift+Z redoes, and a file dropped onto the window is loaded.
// Every other key typed then is thrown away.
#pragma once

#include <cstdint>

namespace duvo {

// The key bytes of undo and redo, as a DOS console gives Ctrl+Z and Ctrl+Y.
constexpr std::int16_t undo_key = 26;
constexpr std::int16_t redo_key = 25;

// Keys and dropped files that came while no menu waited: nothing takes them.
void forget_stray_input();
// With the strip open: carries out the keys typed and the file dropped since the
// last look, each with the strip over the canvas as it then is.
void take_menu_input();
// Undo and redo with the strip open; the strip is laid over the changed canvas.
void undo_in_menu();
void redo_in_menu();

}  // namespace duvo
