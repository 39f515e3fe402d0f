// The shared globals and what the shell keeps beside them, back to their values at
// program start.
#include "shell/reset_globals.h"

#include <cstring>

#include "shell/bar_status.h"
#include "shell/strip_area.h"
#include "shell/undo_history.h"
#include "shell/window_title.h"
#include "state/globals.h"

namespace duvo {

void reset_globals() {
  current_color = 1;
  brush_radius = 10;
  spray_density = 20;
  drip_enabled = 0;
  loop_count = 0;
  menu_choice = 0;
  current_menu = 0;
  mouse_x = mouse_y = mouse_buttons = 0;
  std::memset(prompt_title, 0, sizeof prompt_title);
  prompt_cancelled = 0;
  std::memset(file_name, 0, sizeof file_name);
  start_mode = 0;
  // And what the program keeps beside them: no strip, no steps, no picture's name.
  note_strip_open(false);
  clear_undo_history();
  forget_picture_name();
  forget_bar_status();
}

}  // namespace duvo
