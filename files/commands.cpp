// The file menu's load, save and clear commands.
#include "files/commands.h"

#include <cstring>

#include "files/prompt.h"
#include "formats/messages.h"
#include "formats/picture_formats.h"
#include "kit/kit.h"
#include "state/globals.h"

namespace duvo {
void load_picture() {
  mouse_visible(0);
  std::memcpy(prompt_title, "LOAD", sizeof prompt_title);
  for (;;) {
    prompt_cancelled = 0;
    prompt_file_name();
    if (prompt_cancelled == 1) {
      break;
    }
    loop_count = read_picture(file_name);
    if (loop_count == 0) {
      break;
    }
    std::memcpy(file_name, read_failure_message(file_name, loop_count),
                sizeof file_name);
  }
  mouse_visible(1);
}

void save_picture() {
  mouse_visible(0);
  std::memcpy(prompt_title, "SAVE", sizeof prompt_title);
  for (;;) {
    prompt_cancelled = 0;
    prompt_file_name();
    if (prompt_cancelled == 1) {
      break;
    }
    // The old file is replaced only once the new one is whole, so a failure harms
    // nothing; the user is told and asked again.
    if (write_picture(file_name) == 0) {
      break;
    }
    std::memcpy(file_name, message_not_saved, sizeof file_name);
  }
  mouse_visible(1);
}

void clear_canvas() {
  mouse_visible(0);
  erase_page();
  fill_rect(0, 319, 0, 239);
  mouse_visible(1);
}

}  // namespace duvo
