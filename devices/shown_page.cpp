// What a window shows of the page, its cursor, and what is due to be drawn again.
#include "devices/shown_page.h"

#include <algorithm>
#include <cstring>

#include "devices/cursor_shape.h"

namespace duvo {

namespace {

// The same words in both orders: alpha in the top byte, the components all 0 or 255.
constexpr std::uint32_t black = 0xff000000u, white = 0xffffffffu;
// The shortest time between two drawings that only move the cursor: one poll period.
constexpr std::uint64_t cursor_period_us = 1000000 / poll_rate;

// Takes 8-bit components and sets alpha to full. Pure red is 0xffff0000 as argb and 0xff0000ff as
// rgba_bytes.
std::uint32_t packed(std::uint32_t r, std::uint32_t g, std::uint32_t b,
                     color_order order) {
  return order == color_order::argb ? 0xff000000u | r << 16 | g << 8 | b
                                    : 0xff000000u | b << 16 | g << 8 | r;
}

// Clips to the page. A rectangle wholly outside comes out with its start past its end.
page_rect on_page(page_rect r) {
  return {std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, screen_width - 1),
          std::min(r.y1, screen_height - 1)};
}

page_rect cursor_rect(int x, int y) {
  return on_page({x, y, x + cursor_size - 1, y + cursor_size - 1});
}

}  // namespace

// The old change rectangle may stay, as it is read only while change_due is set.
void clear_shown_page(shown_page& shown) {
  shown.pixels.fill(0);
  shown.palette.fill(0);
  shown.colors.fill(black);
  shown.repaint_due = true;
  shown.change_due = false;
  shown.cursor_on = false;
  shown.cursor_drawn = false;
  shown.cursor_pending = false;
  shown.countdown = shown.countdown_drawn = -1;
}

bool take_shown_palette(shown_page& shown, const std::uint8_t* palette,
                        color_order order) {
  // The same palette presented again must not make the whole page due.
  if (std::memcmp(shown.palette.data(), palette, shown.palette.size()) == 0) {
    return false;
  }
  std::memcpy(shown.palette.data(), palette, shown.palette.size());
  for (int i = 0; i < 256; ++i) {
    shown.colors[i] = packed(component_to_8_bits(palette[3 * i]),
                             component_to_8_bits(palette[3 * i + 1]),
                             component_to_8_bits(palette[3 * i + 2]), order);
  }
  shown.repaint_due = true;
  return true;
}

void take_shown_pixels(shown_page& shown, const std::uint8_t* pixels) {
  // The rectangle around every pixel that differs from what the window shows.
  page_rect box = {screen_width, screen_height, -1, -1};
  for (int y = 0; y < screen_height; ++y) {
    const std::uint8_t* now = pixels + y * screen_width;
    std::uint8_t* was = shown.pixels.data() + y * screen_width;
    if (std::memcmp(now, was, screen_width) == 0) continue;
    // The rows are known to differ, so both scans stop at a differing pixel without a bounds
    // check.
    int first = 0, last = screen_width - 1;
    while (now[first] == was[first]) ++first;
    while (now[last] == was[last]) --last;
    // Rows come in rising order, so this y is the lowest changed row so far.
    box = {std::min(box.x0, first), std::min(box.y0, y), std::max(box.x1, last), y};
    std::memcpy(was, now, screen_width);
  }
  if (box.x1 < 0) return;
  const page_rect& c = shown.change;
  // A change not yet drawn is widened rather than replaced, or its pixels would stay stale in the
  // window.
  shown.change = shown.change_due
                     ? page_rect{std::min(c.x0, box.x0), std::min(c.y0, box.y0),
                                 std::max(c.x1, box.x1), std::max(c.y1, box.y1)}
                     : box;
  shown.change_due = true;
}

void cursor_moved(shown_page& shown) {
  if (shown.cursor_on) shown.cursor_pending = true;
}

void set_cursor_countdown(shown_page& shown, int permille) {
  // Rounds up to a fifth: 0 stays 0, 1 and 200 give 200, 201 gives 400, and anything over 1000
  // gives 1000.
  const int fifths = permille < 0 ? -1 : (std::min(permille, 1000) + 199) / 200 * 200;
  if (fifths == shown.countdown) return;
  shown.countdown = fifths;
  cursor_moved(shown);
}

std::uint64_t cursor_due_in_us(const shown_page& shown, std::uint64_t now_us) {
  const std::uint64_t due = shown.drawn_us + cursor_period_us;
  // The test comes first because the unsigned subtraction would wrap once the due time has passed.
  return now_us >= due ? 0 : due - now_us;
}

bool cursor_drawn_over(bool cursor_on, bool finger_last) {
  return cursor_on && !finger_last;
}

// Taking the frame clears the due flags and records the cursor as drawn, so the caller must draw
// every rectangle returned; a second call does not give them again.
frame_due take_frame_due(shown_page& shown, std::int16_t x, std::int16_t y,
                         bool finger_last, std::uint64_t now_us) {
  shown.cursor_pending = false;
  shown.drawn_us = now_us;
  const bool was_drawn = shown.cursor_drawn;
  const int old_x = shown.cursor_x, old_y = shown.cursor_y;
  shown.cursor_drawn = cursor_drawn_over(shown.cursor_on, finger_last);
  shown.cursor_x = x;
  shown.cursor_y = y;
  const bool countdown_changed = shown.countdown != shown.countdown_drawn;
  shown.countdown_drawn = shown.countdown;
  // A move or a new countdown matters only while the cursor is drawn; appearing or vanishing
  // always does.
  const bool cursor_changed =
      was_drawn != shown.cursor_drawn ||
      (shown.cursor_drawn && (old_x != x || old_y != y || countdown_changed));
  frame_due due;
  if (shown.repaint_due) {
    due.whole = true;
    due.rects[due.count++] = {0, 0, screen_width - 1, screen_height - 1};
  } else {
    if (shown.change_due) due.rects[due.count++] = on_page(shown.change);
    // The old place is drawn again without the cursor, which would otherwise leave a copy behind.
    if (was_drawn && cursor_changed) due.rects[due.count++] = cursor_rect(old_x, old_y);
    if (shown.cursor_drawn && cursor_changed) {
      due.rects[due.count++] = cursor_rect(x, y);
    }
  }
  shown.repaint_due = false;
  shown.change_due = false;
  return due;
}

// The cursor comes from the state take_frame_due last recorded, so that call goes first. The
// columns and the row must lie on the page, as they are not checked here.
void compose_row(const shown_page& shown, int y, int x0, int x1, std::uint32_t* out) {
  const std::uint8_t* row = shown.pixels.data() + y * screen_width;
  for (int x = x0; x <= x1; ++x) out[x - x0] = shown.colors[row[x]];
  const int r = y - shown.cursor_y;
  if (!shown.cursor_drawn || r < 0 || r >= cursor_size) return;
  for (int c = 0; c < cursor_size; ++c) {
    const char counted = countdown_cell(r, c, shown.countdown_drawn);
    // A countdown cell covers the arrow; where the countdown is blank, the arrow shows through.
    const char cell =
        shown.countdown_drawn >= 0 && counted != ' ' ? counted : cursor_arrow[r][c];
    const int x = shown.cursor_x + c;
    // Blank cells keep the page's colour, and cells outside the columns asked for would write
    // beyond out.
    if (cell == ' ' || x < x0 || x > x1) continue;
    out[x - x0] = cell == 'X' ? black : white;
  }
}

}  // namespace duvo
