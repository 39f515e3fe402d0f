// The state the whole program shares, in static storage, with its first values.
#pragma once

#include <cstdint>

namespace duvo {

extern std::int16_t current_color;
extern std::int16_t brush_radius;
extern std::int16_t spray_density;
extern std::int16_t drip_enabled;
extern std::int16_t loop_count;
extern std::int16_t menu_choice;
extern std::int16_t current_menu;
extern std::int16_t mouse_x;
extern std::int16_t mouse_y;
extern std::int16_t mouse_buttons;
// Four characters, drawn as four cells: "LOAD" or "SAVE".
extern char prompt_title[4];
extern std::int16_t prompt_cancelled;
// A name of at most 12 characters; byte 12 stays NUL.
extern char file_name[13];
// The video mode in force at start, restored on the way out.
extern std::int16_t start_mode;

}  // namespace duvo
