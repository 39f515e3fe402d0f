// What every brush's polling loop shares: the poll and the button masks it compares.
#pragma once

#include <cstdint>

namespace duvo {

// The whole of mouse_buttons is compared with these; any other value (3 for both
// buttons, or any mask with the middle button) is none of them.
constexpr std::int16_t no_button = 0;
constexpr std::int16_t left_button = 1;
constexpr std::int16_t right_button = 2;

// One poll of the mouse into mouse_x, mouse_y and mouse_buttons; no delay.
void poll_pointer();
// Whether the polled position differs from (x, y) in either coordinate.
bool pointer_moved_from(std::int16_t x, std::int16_t y);

}  // namespace duvo
