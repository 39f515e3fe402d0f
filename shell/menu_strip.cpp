// Menu strips over the strip area (rows 201..211): open, wait for a pick, close.
#include "shell/menu_strip.h"

#include "kit/kit.h"
#include "shell/bar_status.h"
#include "shell/menu_input.h"
#include "shell/strip_buttons.h"
#include "shell/undo_buttons.h"
#include "shell/window_title.h"
#include "state/globals.h"

namespace duvo {
namespace {

// current_menu as an index into the row tables; anything else reads entry 0.
std::size_t menu_index() {
  return current_menu >= 1 && current_menu <= 6 ? static_cast<std::size_t>(current_menu)
                                                : 0;
}

}  // namespace

void open_menu() {
  mouse_visible(0);
  move_to(0, strip_last_row);
  get_block(strip_save.data(), strip_width, strip_height);

  set_page(1);
  move_to(0, strip_bottom_row[menu_index()]);
  get_block(strip_image.data(), strip_width, strip_height);

  // Colour 0 in the strip picture lets the canvas show through.
  set_page(0);
  move_to(0, strip_last_row);
  put_block_clipped(strip_image.data(), strip_width, strip_height);
  show_undo_buttons();
  note_strip_open(true);

  set_page(2);
  erase_page();
  const std::int16_t top = hitmap_top_row[menu_index()];
  transfer_block(0, 319, top, static_cast<std::int16_t>(top + strip_height - 1), 0,
                 strip_last_row, 1, 2);
  tell_strip_buttons();

  set_page(0);
  mouse_visible(1);
}

void wait_menu_choice() {
  forget_stray_input();
  show_window_title();
  wait_ticks(4);
  for (;;) {
    take_menu_input();
    mouse_state(&mouse_x, &mouse_y, &mouse_buttons);
    show_pointed_status(current_menu);
    if (mouse_buttons == 1) {
      // Keys typed before the click are not for the prompt it may open; keys typed
      // from now on are.
      discard_keys();
      wait_ticks(6);
      // The hit map is read where the button went down, not where it is now.
      set_page(2);
      menu_choice = read_pixel(mouse_x, mouse_y);
      if (menu_choice != 0) {
        set_page(0);
        return;
      }
    } else if (mouse_buttons == 2) {
      discard_keys();
      wait_ticks(6);
      menu_choice = right_button_choice;
      set_page(0);
      return;
    }
  }
}

void close_menu() {
  mouse_visible(0);
  move_to(0, strip_last_row);
  put_block(strip_save.data(), strip_width, strip_height);
  note_strip_open(false);
  tell_no_strip();

  set_page(2);
  erase_page();

  set_page(0);
  mouse_visible(1);
}

}  // namespace duvo
