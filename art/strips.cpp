// The six menu strips and their hit maps on the menu sheet.
#include <cstdint>

#include "art/artwork.h"
#include "art/draw.h"
#include "art/icons.h"
#include "art/layout.h"
#include "art/palette.h"
#include "kit/kit.h"

namespace duvo::art {

namespace {

// The bar behind the buttons, in the prompt's slate, opaque: the strip hides the
// canvas under it, so nothing of the picture shows between the buttons.
constexpr std::uint8_t bar_face = prompt_shade;
constexpr std::uint8_t bar_light = prompt_face;
constexpr std::uint8_t bar_dark = 3;
constexpr std::uint8_t button_face = grey(2);
constexpr std::uint8_t button_light = grey(0);
constexpr std::uint8_t button_dark = grey(7);
constexpr std::uint8_t button_ink = grey(11);
constexpr std::uint8_t tag_ink = near_white;

rect on_sheet(const placed_button& b) {
  const int top = strip_top_row[b.menu];
  return {b.minx, b.maxx, top + b.miny, top + b.maxy};
}

void draw_bar(int top) {
  set_color(bar_face);
  fill_rect(0, strip_width - 1, top, top + strip_height - 1);
  set_color(bar_light);
  fill_rect(0, strip_width - 1, top, top);
  set_color(bar_dark);
  fill_rect(0, strip_width - 1, top + strip_height - 1, top + strip_height - 1);
}

// A label button: the text centred on a raised face.
void draw_label_button(rect r, const char* text, std::uint8_t face, std::uint8_t light,
                       std::uint8_t dark, std::uint8_t ink, int text_row = 2) {
  raised_box(r, face, light, dark);
  set_color(ink);
  const int width = r.maxx - r.minx + 1;
  text_at(text, r.minx + (width - text_width(text) + 1) / 2, r.miny + text_row);
}

// "MENU" with a mouse whose right button is lit: the right button goes back to the
// main menu from every other strip.
void draw_menu_hint(int top) {
  draw_right_button_hint(276, top + 1);
  set_color(grey(3));
  text_at("MENU", 286, top + 2);
}

// The tool menus' tag: "TOOLS" and one dot for each strip of the ring, the dot of
// this strip lit.
void draw_tool_tag(int menu, int top) {
  set_color(tag_ink);
  text_at("TOOLS", 4, top + 2);
  for (int i = 0; i < 4; ++i) {
    const int x = 47 + 4 * i;
    set_color(tool_ring[i] == menu ? confetti_gold : grey(7));
    fill_rect(x, x + 2, top + 4, top + 6);
  }
}

void draw_tool_button(const placed_button& b) {
  const rect r = on_sheet(b);
  if (b.code == previous_button || b.code == next_button) {
    raised_box(r, button_face, button_light, button_dark);
    draw_arrow(r, b.code == next_button);
    return;
  }
  raised_box(r, canvas_color, button_light, button_dark);
  draw_tool_icon(b.menu, b.code, {r.minx + 1, r.maxx - 1, r.miny + 1, r.maxy - 1});
}

const char* main_label(int code) {
  switch (code) {
    case 39:
      return "FILE";
    case 47:
      return "TOOLS";
    case 79:
      return "COLOUR";
    case 52:
      return "UNDO";
    default:
      return "REDO";
  }
}

void draw_main_strip() {
  const int top = strip_top_row[2];
  draw_bar(top);
  set_color(confetti_gold);
  text_at("duvo", 6, top + 1);
  for (const auto& b : placed_buttons) {
    if (b.menu != 2) continue;
    const rect r = on_sheet(b);
    // The colour button's word sits a row higher, over a thin rainbow.
    draw_label_button(r, main_label(b.code), button_face, button_light, button_dark,
                      button_ink, b.code == 79 ? 1 : 2);
    if (b.code == 79) {
      for (int i = 0; i < 15; ++i) {
        set_color(bubble_hues + i);
        fill_rect(r.minx + 7 + 3 * i, r.minx + 9 + 3 * i, r.miny + 9, r.miny + 9);
      }
    }
    // Undo and redo also dimmed, flat with faint words, at their columns higher up.
    if (b.code == 52 || b.code == 53) {
      const rect d = {b.minx, b.maxx, dimmed_buttons_top_row + b.miny,
                      dimmed_buttons_top_row + b.maxy};
      draw_label_button(d, main_label(b.code), button_face, button_face, grey(4),
                        grey(5));
    }
  }
}

void draw_file_strip() {
  const int top = strip_top_row[5];
  draw_bar(top);
  set_color(tag_ink);
  text_at("FILE", 6, top + 2);
  for (const auto& b : placed_buttons) {
    if (b.menu != 5) continue;
    const rect r = on_sheet(b);
    switch (b.code) {
      case 39:
        draw_label_button(r, "LOAD", button_face, button_light, button_dark,
                          button_ink);
        break;
      case 47:
        draw_label_button(r, "SAVE", button_face, button_light, button_dark,
                          button_ink);
        break;
      case 79:
        draw_label_button(r, "CLEAR", button_face, button_light, button_dark,
                          button_ink);
        break;
      case 42:
        // Quit stands apart, in red, so it is not hit by mistake.
        draw_label_button(r, "QUIT", hue_ramp(0, 5), hue_ramp(0, 3), hue_ramp(0, 7),
                          near_white);
        break;
      default:
        break;
    }
  }
  draw_menu_hint(top);
}

void draw_tool_strip(int menu) {
  const int top = strip_top_row[menu];
  draw_bar(top);
  draw_tool_tag(menu, top);
  for (const auto& b : placed_buttons)
    if (b.menu == menu) draw_tool_button(b);
  draw_menu_hint(top);
}

}  // namespace

void draw_strips() {
  draw_main_strip();
  draw_file_strip();
  for (int menu : tool_ring) draw_tool_strip(menu);
}

void draw_hit_maps() {
  // Every button's whole rectangle holds its code, row for row with its strip.
  for (const auto& b : placed_buttons) {
    const int top = hitmap_top_row[b.menu];
    set_color(b.code);
    fill_rect(b.minx, b.maxx, top + b.miny, top + b.maxy);
  }
}

}  // namespace duvo::art
