// The menus' buttons found in the menu sheet's hit maps and clicked through the
// scripted device, without a test framework, so a program built for the page can
// script a run as the tests do.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "devices/scripted.h"
#include "kit/kit.h"
#include "shell/menu_strip.h"
#include "shell/menu_tree.h"

namespace duvo::testing {

using sheet_pixels = std::array<std::uint8_t, page_size>;

// The sheet as the program will load it, read with the kit before the run.
inline sheet_pixels load_sheet_from(const std::string& path) {
  script::reset();
  set_video_mode(graphics_mode);
  set_page(1);
  show_pcx(path.c_str(), 0);
  sheet_pixels sheet{};
  std::memcpy(sheet.data(), page_pixels(1), page_size);
  set_video_mode(text_mode);
  script::reset();
  return sheet;
}

inline sheet_pixels load_sheet() { return load_sheet_from("duvo01.chk"); }

struct point {
  std::int16_t x = -1, y = -1;
  bool found() const { return x >= 0; }
};

// The screen point at the middle of the button with this code in the menu's hit map
// (the hit map lies over the strip area, rows 201..211).
inline point find_button(const sheet_pixels& sheet, std::int16_t menu, int code) {
  const int top = hitmap_top_row[menu];
  int count = 0, sum_x = 0, sum_y = 0;
  for (int k = 0; k < strip_height; ++k) {
    for (int x = 0; x < screen_width; ++x) {
      if (sheet[(top + k) * screen_width + x] == code) {
        ++count;
        sum_x += x;
        sum_y += k;
      }
    }
  }
  if (count == 0) return {};
  // The middle of the code's area, moved onto one of its own pixels if needed.
  int x = sum_x / count, k = sum_y / count;
  if (sheet[(top + k) * screen_width + x] != code) {
    for (int j = 0; j < page_size; ++j) {
      const int row = j / screen_width - top;
      if (row >= 0 && row < strip_height && sheet[j] == code) {
        x = j % screen_width;
        k = row;
        break;
      }
    }
  }
  return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(201 + k)};
}

// A left click on the button with this code of the open menu (one poll); false
// when the menu has no such button.
inline bool click_button(const sheet_pixels& sheet, std::int16_t menu, int code) {
  const point p = find_button(sheet, menu, code);
  if (p.found()) script::mouse(p.x, p.y, 1);
  return p.found();
}

inline void right_click() { script::mouse(160, 100, 2); }

// Clicks from the main menu to the menu with this id; false when a button is missing.
inline bool go_to_menu(const sheet_pixels& sheet, std::int16_t menu) {
  switch (menu) {
    case file_menu:
      return click_button(sheet, main_menu, 39);
    case tool_menu_4:
      return click_button(sheet, main_menu, 47);
    case tool_menu_6:
      return go_to_menu(sheet, tool_menu_4) && click_button(sheet, tool_menu_4, 113);
    case tool_menu_3:
      return go_to_menu(sheet, tool_menu_6) && click_button(sheet, tool_menu_6, 113);
    case tool_menu_1:
      return go_to_menu(sheet, tool_menu_3) && click_button(sheet, tool_menu_3, 113);
    default:
      return true;
  }
}

}  // namespace duvo::testing
