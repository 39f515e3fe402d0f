// A short name for every button of the strips and for each menu, for a bar beside
// the screen that says what is in use or pointed at (the strips show pictures only).
#pragma once

#include <cstdint>

namespace duvo {

// The name of the button with this hit-map code in menu m (the ids of
// state/menu_buttons.h), or nullptr when m has no such button.
const char* button_name(std::int16_t m, std::int16_t code);
// The name of menu m, or nullptr for no menu.
const char* menu_name(std::int16_t m);

}  // namespace duvo
