// The six menus, what every button of each does, and which menu opens next.
#include "shell/menu_tree.h"

#include <array>
#include <span>

#include "colour/picker.h"
#include "files/commands.h"
#include "kit/kit.h"
#include "shell/bar_status.h"
#include "shell/menu_strip.h"
#include "shell/saved_state.h"
#include "shell/undo_history.h"
#include "shell/window_title.h"
#include "state/globals.h"
#include "tools/tools.h"

namespace duvo {
namespace {

// What a button does after the strip is closed.
enum class action : std::uint8_t {
  none,
  pick_color,
  load_picture,
  save_picture,
  clear_canvas,
  quit,
  undo,
  redo,
  freehand_line,
  disc_stamp,
  capsule_stamp,
  dot_grid_stamp,
  shaded_ball_stamp,
  radial_spray,
  dripping_spray,
  spray_in_254,
  trail_spray,
  confetti_spray,
  speckle_spray,
  blend_spray,
  bubble_brush,
  color_bubble_brush,
  rimmed_bubble_brush,
  fuzz_brush,
  block_brush,
};

// The row that answers every code the menu does not name; always a table's last.
constexpr std::int16_t any_other = -1;

struct menu_row {
  std::int16_t code;
  action act;
  std::int16_t next;
  // The tool settings the row sets before its tool (0: left alone).
  std::int16_t radius = 0;
  std::int16_t density = 0;
};

constexpr std::array main_rows = {
    menu_row{999, action::none, main_menu},
    menu_row{39, action::none, file_menu},
    menu_row{47, action::none, tool_menu_4},
    menu_row{79, action::pick_color, main_menu},
    menu_row{undo_button, action::undo, main_menu},
    menu_row{redo_button, action::redo, main_menu},
    menu_row{any_other, action::none, main_menu},
};

constexpr std::array tool_1_rows = {
    menu_row{999, action::none, main_menu},
    menu_row{39, action::bubble_brush, tool_menu_1},
    menu_row{47, action::color_bubble_brush, tool_menu_1},
    menu_row{79, action::rimmed_bubble_brush, tool_menu_1},
    menu_row{158, action::confetti_spray, tool_menu_1},
    menu_row{33, action::fuzz_brush, tool_menu_1},
    menu_row{113, action::none, tool_menu_4},
    menu_row{89, action::none, tool_menu_3},
    menu_row{any_other, action::none, tool_menu_1},
};

constexpr std::array tool_3_rows = {
    menu_row{999, action::none, main_menu},
    menu_row{39, action::disc_stamp, tool_menu_3, 15},
    menu_row{47, action::block_brush, tool_menu_3},
    menu_row{79, action::shaded_ball_stamp, tool_menu_3},
    menu_row{158, action::spray_in_254, tool_menu_3, 30, 20},
    menu_row{33, action::speckle_spray, tool_menu_3},
    menu_row{176, action::dot_grid_stamp, tool_menu_3},
    menu_row{113, action::none, tool_menu_1},
    menu_row{89, action::none, tool_menu_6},
    menu_row{any_other, action::none, tool_menu_3},
};

constexpr std::array tool_4_rows = {
    menu_row{999, action::none, main_menu},
    menu_row{39, action::dripping_spray, tool_menu_4, 12, 22},
    menu_row{47, action::dripping_spray, tool_menu_4, 20, 20},
    menu_row{79, action::radial_spray, tool_menu_4, 35, 35},
    menu_row{113, action::none, tool_menu_6},
    menu_row{89, action::none, tool_menu_1},
    menu_row{any_other, action::none, tool_menu_4},
};

constexpr std::array tool_6_rows = {
    menu_row{999, action::none, main_menu},
    menu_row{39, action::freehand_line, tool_menu_6},
    menu_row{47, action::radial_spray, tool_menu_6, 5, 10},
    menu_row{79, action::capsule_stamp, tool_menu_6},
    menu_row{158, action::trail_spray, tool_menu_6},
    menu_row{33, action::blend_spray, tool_menu_6},
    menu_row{113, action::none, tool_menu_3},
    menu_row{89, action::none, tool_menu_4},
    menu_row{any_other, action::none, tool_menu_6},
};

constexpr std::array file_rows = {
    menu_row{999, action::none, main_menu},
    menu_row{39, action::load_picture, file_menu},
    menu_row{47, action::save_picture, file_menu},
    menu_row{79, action::clear_canvas, file_menu},
    menu_row{42, action::quit, no_menu},
    menu_row{any_other, action::none, file_menu},
};

std::span<const menu_row> rows_of(std::int16_t m) {
  switch (m) {
    case tool_menu_1:
      return tool_1_rows;
    case tool_menu_3:
      return tool_3_rows;
    case tool_menu_4:
      return tool_4_rows;
    case file_menu:
      return file_rows;
    case tool_menu_6:
      return tool_6_rows;
    default:
      return main_rows;
  }
}

// The first row, in table order, whose code is menu_choice; else the last row.
const menu_row& row_for_choice(std::span<const menu_row> rows) {
  for (const menu_row& row : rows) {
    if (row.code == menu_choice) {
      return row;
    }
  }
  return rows.back();
}

// The commands that may change the canvas: each run of one is a step to undo.
bool changes_canvas(action act) {
  switch (act) {
    case action::none:
    case action::pick_color:
    case action::save_picture:
    case action::quit:
    case action::undo:
    case action::redo:
      return false;
    default:
      return true;
  }
}

// The canvas is the shown page, so the cursor is hidden while the history reads or
// changes it.
void with_cursor_hidden(bool (*fn)()) {
  mouse_visible(0);
  fn();
  mouse_visible(1);
}

// After a load that drew or a save that wrote, a file holds the canvas as it is.
void note_picture_file() {
  if (prompt_cancelled != 0) return;
  mark_canvas_saved();
  name_picture(file_name);
}

void carry_out(const menu_row& row) {
  // Quit leaves the strip open: the quit sequence after the menu tree erases every
  // page.
  if (row.act != action::quit) {
    close_menu();
  }
  const bool step = changes_canvas(row.act);
  if (step) {
    with_cursor_hidden([] {
      begin_step();
      return true;
    });
  }
  switch (row.act) {
    case action::none:
      break;
    case action::pick_color:
      pick_color();
      break;
    case action::load_picture:
      load_picture();
      note_picture_file();
      break;
    case action::save_picture:
      save_picture();
      note_picture_file();
      break;
    case action::clear_canvas:
      clear_canvas();
      break;
    case action::quit:
      break;
    case action::undo:
      with_cursor_hidden(undo_step);
      break;
    case action::redo:
      with_cursor_hidden(redo_step);
      break;
    case action::freehand_line:
      freehand_line();
      break;
    case action::disc_stamp:
      brush_radius = row.radius;
      disc_stamp();
      break;
    case action::capsule_stamp:
      capsule_stamp();
      break;
    case action::dot_grid_stamp:
      dot_grid_stamp();
      break;
    case action::shaded_ball_stamp:
      shaded_ball_stamp();
      break;
    case action::radial_spray:
      brush_radius = row.radius;
      spray_density = row.density;
      radial_spray();
      break;
    case action::dripping_spray:
      // Only these two sprays drip, and only while they run.
      brush_radius = row.radius;
      spray_density = row.density;
      drip_enabled = 1;
      radial_spray();
      drip_enabled = 0;
      break;
    case action::spray_in_254:
      // The one spray that paints in a colour other than current_color.
      set_color(254);
      brush_radius = row.radius;
      spray_density = row.density;
      radial_spray();
      set_color(current_color);
      break;
    case action::trail_spray:
      trail_spray();
      break;
    case action::confetti_spray:
      confetti_spray();
      break;
    case action::speckle_spray:
      speckle_spray();
      break;
    case action::blend_spray:
      blend_spray();
      break;
    case action::bubble_brush:
      bubble_brush();
      break;
    case action::color_bubble_brush:
      color_bubble_brush();
      break;
    case action::rimmed_bubble_brush:
      rimmed_bubble_brush();
      break;
    case action::fuzz_brush:
      fuzz_brush();
      break;
    case action::block_brush:
      block_brush();
      break;
  }
  if (step) with_cursor_hidden(end_step);
}

}  // namespace

std::int16_t answer_menu_choice(std::int16_t m) {
  const menu_row& row = row_for_choice(rows_of(m));
  show_button_status(m, menu_choice);
  carry_out(row);
  return row.next;
}

void run_menu_tree() {
  // The canvas the menus start on (blank, or a picture opened at start) is saved.
  mark_canvas_saved();
  std::int16_t next = main_menu;
  while (next != no_menu) {
    // A closed window or a signal: every loop has unwound to here with no strip open.
    // current_menu still names the last menu opened.
    if (quit_requested()) return;
    current_menu = next;
    open_menu();
    wait_menu_choice();
    next = answer_menu_choice(current_menu);
  }
}

}  // namespace duvo
