// The kit's own state, shared by its files and by nothing else: the three pages,
// the palette, the drawing state, and what has changed since the last present.
#pragma once

#include <array>
#include <cstdint>

#include "kit/kit.h"

namespace duvo::kit {

using page = std::array<std::uint8_t, page_size>;

extern std::array<page, page_count> pages;
// 256 entries of 6-bit red, green, blue.
extern std::array<std::uint8_t, 768> palette;

extern int active;  // the page that drawing and reads address
extern int visual;  // the page shown
extern std::uint8_t color;
extern int cursor_x, cursor_y;  // the graphics cursor
extern int text_row, text_col;  // the text cursor
extern bool mouse_shown;        // the kit's arrow cursor

// Set whenever a page's pixels, the palette, the shown page or the cursor change;
// the next wait presents the shown page and clears it. Drawing on a page that is
// not shown sets it too; a needless present costs little.
extern bool needs_present;

// The default palette of mode 22 (our own: a spread of hues and greys, with entries
// 248..255 alternately black and white).
void load_default_palette();
// Every page 0, page 0 active and shown, colour 0, both cursors at the origin, the
// default palette: the state after set_video_mode(22).
void reset_pages();

// The active page, for writing; marks a present as due.
inline page& target() {
  needs_present = true;
  return pages[active];
}

}  // namespace duvo::kit
