// Where the menu sheet keeps each strip, hit map and the palette panel, and where
// every button of the menus' table lies within its strip.
#pragma once

#include <array>
#include <cstddef>

#include "state/menu_buttons.h"

namespace duvo::art {

constexpr int strip_width = 320;
constexpr int strip_height = 11;

// Sheet rows of each menu's strip picture and hit map, by menu id 1..6 (0 unused).
constexpr std::array<int, 7> strip_top_row = {0, 156, 169, 182, 197, 210, 226};
constexpr std::array<int, 7> hitmap_top_row = {0, 17, 30, 43, 58, 71, 87};

// The palette panel on the sheet, the swatch that the picker lays over it, and the
// face that the file-name prompt lays over it (bounds inclusive).
struct rect {
  int minx, maxx, miny, maxy;
};
constexpr rect panel_area = {7, 319, 105, 140};
constexpr rect swatch_area = {160, 311, 111, 118};
constexpr rect prompt_face_area = {12, 314, 109, 133};
// The main strip's undo and redo buttons dimmed, for when there is nothing to undo
// or redo: sheet rows 2..12, each at its button's columns; colour 0 elsewhere.
constexpr int dimmed_buttons_top_row = 2;

// A button of the table (state/menu_buttons.h) placed on its strip: its columns and
// rows within the strip (rows 0..10). Its picture lies inside that rectangle, and
// the hit map holds its code over the whole rectangle.
struct placed_button {
  int menu;
  int code;
  int minx, maxx;
  int miny, maxy;
};

// The tool menus share one plan: the previous arrow, up to six tool buttons in the
// table's order, and the next arrow always at the same place, so walking the ring
// needs no aiming.
constexpr int previous_x = 66;
constexpr int next_x = 250;
constexpr int arrow_width = 14;
constexpr int tool_x = 82;
constexpr int tool_width = 26;
constexpr int tool_pitch = 28;

// The labelled buttons of the main and file menus: where each starts, how wide.
struct label_place {
  int menu, code, minx, width;
};
inline constexpr std::array<label_place, 9> label_places = {{
    {main_menu, 39, 50, 60},
    {main_menu, 47, 114, 60},
    {main_menu, 79, 178, 60},
    {main_menu, undo_button, 244, 36},
    {main_menu, redo_button, 282, 36},
    {file_menu, 39, 50, 48},
    {file_menu, 47, 100, 48},
    {file_menu, 79, 150, 56},
    {file_menu, 42, 214, 48},
}};

// Where the table's button i lies; a label the plan does not place has no columns.
constexpr placed_button place(std::size_t i) {
  const menu_button& b = menu_buttons[i];
  placed_button p = {b.menu, b.code, 0, -1, 0, strip_height - 1};
  if (b.menu == main_menu || b.menu == file_menu) {
    for (const label_place& l : label_places)
      if (l.menu == b.menu && l.code == b.code) {
        p.minx = l.minx;
        p.maxx = l.minx + l.width - 1;
      }
    return p;
  }
  if (b.code == previous_button || b.code == next_button) {
    p.minx = b.code == next_button ? next_x : previous_x;
    p.maxx = p.minx + arrow_width - 1;
    return p;
  }
  // A tool's slot: the tools of its menu before it in the table.
  int slot = 0;
  for (std::size_t j = 0; j < i; ++j)
    if (menu_buttons[j].menu == b.menu && menu_buttons[j].code != previous_button &&
        menu_buttons[j].code != next_button)
      ++slot;
  p.minx = tool_x + slot * tool_pitch;
  p.maxx = p.minx + tool_width - 1;
  return p;
}

constexpr std::array<placed_button, menu_buttons.size()> place_all() {
  std::array<placed_button, menu_buttons.size()> placed{};
  for (std::size_t i = 0; i < placed.size(); ++i) placed[i] = place(i);
  return placed;
}

// Every button of the table, in its order, placed.
inline constexpr std::array<placed_button, menu_buttons.size()> placed_buttons =
    place_all();

constexpr bool every_button_placed() {
  for (const placed_button& p : placed_buttons)
    if (p.maxx < p.minx || p.maxx >= strip_width) return false;
  return true;
}
static_assert(every_button_placed(), "a labelled button of the table has no place");

// The tool menus in the order the next arrow walks them; a strip's page number.
constexpr std::array<int, 4> tool_ring = {4, 6, 3, 1};

}  // namespace duvo::art
