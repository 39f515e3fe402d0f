// What a bar beside the screen shows (the page's, in a browser): the current colour
// and the name of the tool in use or of the strip button under the pointer. Nothing
// is drawn on the screen.
#pragma once

#include <cstdint>

namespace duvo {

// While menu m waits: the name of the button under the pointer (mouse_x, mouse_y),
// or the menu's own when none is. Leaves the canvas page active.
void show_pointed_status(std::int16_t m);
// As button code of menu m starts its tool or command: that button's name.
void show_button_status(std::int16_t m, std::int16_t code);
// The next status is told whatever was told before (a new run, a new display).
void forget_bar_status();

}  // namespace duvo
