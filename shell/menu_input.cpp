// Keys and dropped files taken while a menu waits.
#include "shell/menu_input.h"

#include <array>

#include "kit/device.h"
#include "kit/kit.h"
#include "shell/canvas_copy.h"
#include "shell/kept_canvas.h"
#include "shell/open_picture.h"
#include "shell/picture_files.h"
#include "shell/strip_canvas.h"
#include "shell/undo_history.h"
#include "shell/window_title.h"

namespace duvo {
namespace {

// An extended key comes as this byte and then its scan code.
constexpr std::int16_t key_extended = 0;

std::array<char, picture_path_size> dropped_path{};
// Where the other files of a drop are taken to be forgotten.
std::array<char, picture_path_size> other_path{};
// Where a copy of the canvas is asked for.
std::array<char, picture_path_size> copy_path{};

// Loads a dropped file as the load command would, as one step.
void open_dropped_file() {
  lift_strip();
  begin_step();
  open_named_picture(dropped_path.data());
  end_step();
  lay_strip();
  show_window_title();
}

}  // namespace

void forget_stray_input() {
  discard_keys();
  while (take_dropped_file(dropped_path.data(), dropped_path.size())) {
  }
}

void take_menu_input() {
  for (std::int16_t key = poll_key(); key >= 0; key = poll_key()) {
    if (key == undo_key) {
      undo_in_menu();
    } else if (key == redo_key) {
      redo_in_menu();
    } else if (key == key_extended) {
      poll_key();  // its scan code is not a key of its own
    }
  }
  if (take_copy_request(copy_path.data(), copy_path.size())) {
    copy_canvas(copy_path.data());
  }
  if (take_dropped_file(dropped_path.data(), dropped_path.size())) {
    // The other files of the same drop wait behind the first: one picture loads.
    while (take_dropped_file(other_path.data(), other_path.size())) {
    }
    open_dropped_file();
  }
  // Where keeping at every step is on, the step just ended (a tool's, or an undo, a
  // redo or a drop taken here) is kept while the menu waits: never in a stroke, and
  // within this poll, as the next may wait long for input. A replay keeps nothing: its
  // canvas is the record's, and a time-lapse's GIF holds the writer meanwhile.
  if (!device_replaying()) keep_canvas_if_changed();
}

void undo_in_menu() {
  if (!can_undo()) return;
  lift_strip();
  undo_step();
  lay_strip();
  show_window_title();
}

void redo_in_menu() {
  if (!can_redo()) return;
  lift_strip();
  redo_step();
  lay_strip();
  show_window_title();
}

}  // namespace duvo
