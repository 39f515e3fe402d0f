// The file menu's load, save and clear commands.
#include "files/commands.h"

#include <cstring>

#include "files/prompt.h"
#include "platform/kit.h"
#include "shell/globals.h"

namespace duvo {
namespace {

// Each message is 12 characters and fills file_name with its NUL.
constexpr char message_not_found[] = "not found...";
constexpr char message_not_pcx[] = "not a PCX...";
constexpr char message_not_saved[] = "not saved...";
static_assert(sizeof message_not_found == sizeof file_name);
static_assert(sizeof message_not_pcx == sizeof file_name);
static_assert(sizeof message_not_saved == sizeof file_name);

}  // namespace

void load_picture() {
  mouse_visible(0);
  std::memcpy(prompt_title, "LOAD", sizeof prompt_title);
  for (;;) {
    prompt_cancelled = 0;
    prompt_file_name();
    if (prompt_cancelled == 1) {
      break;
    }
    // Flags 1: the picture's own palette is not used; the sheet's stays in force.
    loop_count = show_pcx(file_name, 1);
    if (loop_count == 1) {
      std::memcpy(file_name, message_not_found, sizeof file_name);
    } else if (loop_count == 2) {
      std::memcpy(file_name, message_not_pcx, sizeof file_name);
    } else {
      break;
    }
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
    // make_pcx replaces the old file only once the new one is whole, so a failure
    // harms nothing; the user is told and asked again.
    if (make_pcx(0, 319, 0, 239, file_name) == 0) {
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
