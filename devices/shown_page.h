// What a window shows of the page: the last page and palette presented, the kit's
// arrow cursor over it, and what is due to be drawn again since the window last
// drew. Pure code shared by the desktop window and the browser tab, which each send
// the rows it composes to the screen in their own way.
#pragma once

#include <array>
#include <cstdint>

#include "kit/kit.h"
#include "kit/palette_bits.h"

namespace duvo {

// A rectangle of page pixels, bounds inclusive.
struct page_rect {
  int x0, y0, x1, y1;
};

// How a device packs a colour in a 32-bit word: the window's ARGB8888, or the
// page's canvas bytes red, green, blue, alpha in memory (a little-endian word).
enum class color_order : std::uint8_t { argb, rgba_bytes };

struct shown_page {
  std::array<std::uint8_t, page_size> pixels{};
  std::array<std::uint8_t, 768> palette{};  // 6-bit components, as presented
  std::array<std::uint32_t, 256> colors{};  // the palette in the device's order
  // The whole page is to be drawn again (after opening, a new palette, a resize).
  bool repaint_due = true;
  // The part of the page that changed since the window last drew it.
  bool change_due = false;
  page_rect change = {0, 0, 0, 0};
  // Whether the kit shows the cursor, and whether and where it was last drawn.
  bool cursor_on = false;
  bool cursor_drawn = false;
  int cursor_x = 0, cursor_y = 0;
  // The pointer moved with the cursor shown. The cursor follows it at most once a
  // poll period, so a drag's motion and its painting share one drawing.
  bool cursor_pending = false;
  std::uint64_t drawn_us = 0;
  // A dwell's countdown in the cursor's corner (0..1000 by fifths, -1 none): what
  // is to be drawn, and what was drawn.
  int countdown = -1;
  int countdown_drawn = -1;
};

// What is due to be drawn: the whole page, or up to three rectangles on the page
// (the page's change, the cursor's old place and its new one).
struct frame_due {
  bool whole = false;
  int count = 0;
  std::array<page_rect, 3> rects{};
};

// Forgets what was shown: a blank page in a black palette, no cursor, all of it due.
void clear_shown_page(shown_page& shown);
// Takes a presented palette; when it differs from the one shown, its colours in the
// device's order, the whole page due, and true.
bool take_shown_palette(shown_page& shown, const std::uint8_t* palette,
                        color_order order);
// Takes a presented page, widening the change by every pixel that differs.
void take_shown_pixels(shown_page& shown, const std::uint8_t* pixels);
// The pointer (or where the cursor stands) moved: a shown cursor is to follow it.
void cursor_moved(shown_page& shown);
// A dwell's countdown to draw with the cursor (0..1000, -1 none), kept in fifths: a
// new fifth is due to be drawn as a move of the cursor is.
void set_cursor_countdown(shown_page& shown, int permille);
// How long from now_us until the cursor may follow the pointer again; 0 when it may.
std::uint64_t cursor_due_in_us(const shown_page& shown, std::uint64_t now_us);
// Whether the cursor is drawn when the kit shows it (cursor_on): not while the last
// pointer was a finger, which covers the point itself; a pen or the mouse shows it.
bool cursor_drawn_over(bool cursor_on, bool finger_last);
// Puts the cursor at (x, y), drawn as cursor_drawn_over says (finger_last: the last
// pointer was a finger), and takes what is due to be drawn, as the window draws it
// at now_us: nothing when nothing changed.
frame_due take_frame_due(shown_page& shown, std::int16_t x, std::int16_t y,
                         bool finger_last, std::uint64_t now_us);
// Columns x0..x1 of page row y in the shown colours, with the cursor over them
// where it is drawn, into out[0..x1 - x0].
void compose_row(const shown_page& shown, int y, int x0, int x1, std::uint32_t* out);

}  // namespace duvo
