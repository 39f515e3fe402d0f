// The file-name prompt: an overtype editor of file_name over the canvas.
#include "files/prompt.h"

#include <cstdint>
#include <cstring>

#include "formats/messages.h"
#include "kit/kit.h"
#include "state/globals.h"

namespace duvo {
namespace {

constexpr std::int16_t key_escape = 27;
constexpr std::int16_t key_enter = 13;
constexpr std::int16_t key_backspace = 8;
constexpr std::int16_t key_space = 32;
// An extended key arrives as this byte and then its scan code.
constexpr std::int16_t key_extended = 0;
// The name is at most 12 characters: byte 12 stays NUL.
constexpr int name_limit = 12;

void open_panel() {
  copy_page(0, 2);
  transfer_block(7, 319, 105, 140, 3, 36, 1, 2);
  set_color(29);
  set_page(2);
  fill_rect(8, 310, 5, 29);
  set_color(254);
  locate_text(2, 2);
  draw_text(prompt_title, 4);
  fill_rect(50, 307, 10, 25);
  set_color(49);
  set_visual_page(2);
}

// All 13 bytes, so text left after a NUL stays visible.
void redraw_field() {
  set_color(254);
  fill_rect(50, 307, 10, 25);
  set_color(49);
  locate_text(2, 8);
  draw_text(file_name, 13);
}

// Whether the field holds one of the program's own messages, which is no name to
// load or save under.
bool holds_message() {
  static constexpr const char* messages[] = {message_not_found, message_not_pcx,
                                             message_not_png, message_not_gif,
                                             message_not_saved};
  for (const char* m : messages) {
    if (std::strcmp(file_name, m) == 0) return true;
  }
  return false;
}

void close_panel() {
  set_visual_page(0);
  erase_page();
  set_page(0);
  set_color(current_color);
}

}  // namespace

void prompt_file_name() {
  open_panel();
  // A phone's keyboard is up only while the prompt waits for the name.
  set_text_entry(1);
  int position = 0;
  // A message left in the field refuses Enter, as an empty name does, until the
  // user edits the field.
  bool edited = false;

  for (;;) {
    redraw_field();
    const std::int16_t c = read_key();
    if (c == key_escape) {
      prompt_cancelled = 1;
      break;
    }
    if (c == key_enter && file_name[0] != '\0' && (edited || !holds_message())) {
      break;
    }
    if (c == key_backspace || c == key_space || (c >= 33 && c <= 122)) {
      edited = true;
    }
    if (c == key_backspace) {
      if (position < name_limit) {
        file_name[position] = '\0';
      }
      if (position > 0) {
        --position;
      }
    } else if (c == key_space) {
      if (position < name_limit) {
        file_name[position] = '\0';
        ++position;
      }
    } else if (c >= 33 && c <= 122) {
      if (position < name_limit) {
        file_name[position] = static_cast<char>(c);
        ++position;
      }
    } else if (c == key_extended) {
      // An arrow or a function key is ignored whole: its scan code is dropped too,
      // so it never types a letter into the name.
      read_key();
    }
  }

  set_text_entry(0);
  close_panel();
}

}  // namespace duvo
