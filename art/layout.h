// Where the menu sheet keeps each strip, hit map and the palette panel, and where
// every button lies within its strip, with its code and a short name.
#pragma once

#include <array>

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

// A button: its menu, its hit-map code, and its columns and rows within the strip
// (rows 0..10). Its picture lies inside that rectangle, and the hit map holds its
// code over the whole rectangle.
struct menu_button {
  int menu;
  int code;
  int minx, maxx;
  int miny, maxy;
  const char* name;
};

// The tool menus share one plan: the previous arrow, up to six tool buttons, and
// the next arrow always at the same place, so walking the ring needs no aiming.
constexpr int previous_x = 66;
constexpr int next_x = 250;
constexpr int arrow_width = 14;
constexpr int tool_x = 82;
constexpr int tool_width = 26;
constexpr int tool_pitch = 28;

constexpr menu_button tool(int menu, int code, int slot, const char* name) {
  return {menu,
          code,
          tool_x + slot * tool_pitch,
          tool_x + slot * tool_pitch + tool_width - 1,
          0,
          strip_height - 1,
          name};
}
constexpr menu_button previous_arrow(int menu) {
  return {menu,      89, previous_x, previous_x + arrow_width - 1, 0, strip_height - 1,
          "previous"};
}
constexpr menu_button next_arrow(int menu) {
  return {menu, 113, next_x, next_x + arrow_width - 1, 0, strip_height - 1, "next"};
}
constexpr menu_button labelled(int menu, int code, int minx, int width,
                               const char* name) {
  return {menu, code, minx, minx + width - 1, 0, strip_height - 1, name};
}

constexpr std::array<menu_button, 36> menu_buttons = {{
    // Main menu.
    labelled(2, 39, 50, 60, "file"),
    labelled(2, 47, 114, 60, "tools"),
    labelled(2, 79, 178, 60, "colour"),
    labelled(2, 52, 244, 36, "undo"),
    labelled(2, 53, 282, 36, "redo"),
    // File menu.
    labelled(5, 39, 50, 48, "load"),
    labelled(5, 47, 100, 48, "save"),
    labelled(5, 79, 150, 56, "clear"),
    labelled(5, 42, 214, 48, "quit"),
    // Tool menu 4, first of the ring.
    previous_arrow(4),
    tool(4, 39, 0, "small dripping spray"),
    tool(4, 47, 1, "large dripping spray"),
    tool(4, 79, 2, "big spray"),
    next_arrow(4),
    // Tool menu 6.
    previous_arrow(6),
    tool(6, 39, 0, "freehand line"),
    tool(6, 47, 1, "small spray"),
    tool(6, 79, 2, "capsule stamp"),
    tool(6, 158, 3, "trail spray"),
    tool(6, 33, 4, "blend spray"),
    next_arrow(6),
    // Tool menu 3.
    previous_arrow(3),
    tool(3, 39, 0, "disc stamp"),
    tool(3, 47, 1, "block brush"),
    tool(3, 79, 2, "shaded ball"),
    tool(3, 158, 3, "white spray"),
    tool(3, 33, 4, "speckle spray"),
    tool(3, 176, 5, "dot grid"),
    next_arrow(3),
    // Tool menu 1, last of the ring.
    previous_arrow(1),
    tool(1, 39, 0, "bubbles"),
    tool(1, 47, 1, "colour bubbles"),
    tool(1, 79, 2, "rimmed bubbles"),
    tool(1, 158, 3, "confetti"),
    tool(1, 33, 4, "fuzz"),
    next_arrow(1),
}};

// The tool menus in the order the next arrow walks them; a strip's page number.
constexpr std::array<int, 4> tool_ring = {4, 6, 3, 1};

}  // namespace duvo::art
