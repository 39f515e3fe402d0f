// The shared globals and their values at program start.
#include "state/globals.h"

namespace duvo {

std::int16_t current_color = 1;
std::int16_t brush_radius = 10;
std::int16_t spray_density = 20;
std::int16_t drip_enabled = 0;
std::int16_t loop_count = 0;
std::int16_t menu_choice = 0;
std::int16_t current_menu = 0;
std::int16_t mouse_x = 0;
std::int16_t mouse_y = 0;
std::int16_t mouse_buttons = 0;
char prompt_title[4] = {};
std::int16_t prompt_cancelled = 0;
char file_name[13] = {};
std::int16_t start_mode = 0;

}  // namespace duvo
