// The kit's state: three pages, the palette, the drawing state; page and palette
// operations and the inspection calls.
#include <algorithm>
#include <cstring>

#include "kit/kit.h"
#include "kit/kit_state.h"

namespace duvo::kit {

std::array<page, page_count> pages{};
std::array<std::uint8_t, 768> palette{};
int active = 0;
int visual = 0;
std::uint8_t color = 0;
int cursor_x = 0, cursor_y = 0;
int text_row = 0, text_col = 0;
bool mouse_shown = false;
bool needs_present = true;

namespace {

void set_entry(int i, int r, int g, int b) {
  palette[3 * i] = static_cast<std::uint8_t>(r & 63);
  palette[3 * i + 1] = static_cast<std::uint8_t>(g & 63);
  palette[3 * i + 2] = static_cast<std::uint8_t>(b & 63);
}

// A colour of the hue wheel: hue 0..5 * 32 (red, yellow, green, cyan, blue, magenta),
// at full strength.
void hue_color(int hue, int* r, int* g, int* b) {
  int sector = hue / 32, f = (hue % 32) * 63 / 31;
  int up = f, down = 63 - f;
  switch (sector % 6) {
    case 0:
      *r = 63, *g = up, *b = 0;
      break;
    case 1:
      *r = down, *g = 63, *b = 0;
      break;
    case 2:
      *r = 0, *g = 63, *b = up;
      break;
    case 3:
      *r = 0, *g = down, *b = 63;
      break;
    case 4:
      *r = up, *g = 0, *b = 63;
      break;
    default:
      *r = 63, *g = 0, *b = down;
      break;
  }
}

}  // namespace

void load_default_palette() {
  // The sixteen basic colours of the text screen.
  static constexpr std::uint8_t basic[16][3] = {
      {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
      {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) set_entry(i, basic[i][0], basic[i][1], basic[i][2]);
  // A grey ramp from black to white.
  for (int i = 0; i < 16; ++i) {
    int v = i * 63 / 15;
    set_entry(16 + i, v, v, v);
  }
  // Entries 32..247: the hue wheel in 72 steps at three strengths (full, dark, pale).
  for (int i = 0; i < 72; ++i) {
    int r, g, b;
    hue_color(i * 192 / 72, &r, &g, &b);
    set_entry(32 + i, r, g, b);
    set_entry(104 + i, r * 2 / 3, g * 2 / 3, b * 2 / 3);
    set_entry(176 + i, (r + 126) / 3, (g + 126) / 3, (b + 126) / 3);
  }
  for (int i = 248; i < 256; ++i) {
    int v = (i % 2 == 0) ? 0 : 63;
    set_entry(i, v, v, v);
  }
  needs_present = true;
}

void reset_pages() {
  for (page& p : pages) p.fill(0);
  active = 0;
  visual = 0;
  color = 0;
  cursor_x = cursor_y = 0;
  text_row = text_col = 0;
  load_default_palette();
  needs_present = true;
}

}  // namespace duvo::kit

namespace duvo {

namespace {

bool valid_page(std::int16_t p) { return p >= 0 && p < page_count; }

}  // namespace

void set_page(std::int16_t p) {
  if (valid_page(p)) kit::active = p;
}

void set_visual_page(std::int16_t p) {
  if (!valid_page(p)) return;
  kit::visual = p;
  kit::needs_present = true;
}

void copy_page(std::int16_t src, std::int16_t dst) {
  if (!valid_page(src) || !valid_page(dst) || src == dst) return;
  kit::pages[dst] = kit::pages[src];
  kit::needs_present = true;
}

void transfer_block(std::int16_t minx, std::int16_t maxx, std::int16_t miny,
                    std::int16_t maxy, std::int16_t newx, std::int16_t newy,
                    std::int16_t src, std::int16_t dst) {
  if (!valid_page(src) || !valid_page(dst)) return;
  // Offsets from a source pixel to its destination: (minx, maxy) goes to (newx, newy).
  const int dx = newx - minx, dy = newy - maxy;
  // The source columns that lie on the page and land on the page.
  const int x0 = std::max({static_cast<int>(minx), 0, -dx});
  const int x1 =
      std::min({static_cast<int>(maxx), screen_width - 1, screen_width - 1 - dx});
  const int y0 = std::max({static_cast<int>(miny), 0, -dy});
  const int y1 =
      std::min({static_cast<int>(maxy), screen_height - 1, screen_height - 1 - dy});
  if (x0 > x1 || y0 > y1) return;
  const std::uint8_t* from = kit::pages[src].data();
  std::uint8_t* to = kit::pages[dst].data();
  const std::size_t n = static_cast<std::size_t>(x1 - x0 + 1);
  // On one page a block moved down is copied from its bottom row up, so no row is
  // overwritten before it is read; memmove takes care of overlap within a row.
  if (dy > 0) {
    for (int y = y1; y >= y0; --y)
      std::memmove(to + (y + dy) * screen_width + x0 + dx, from + y * screen_width + x0,
                   n);
  } else {
    for (int y = y0; y <= y1; ++y)
      std::memmove(to + (y + dy) * screen_width + x0 + dx, from + y * screen_width + x0,
                   n);
  }
  kit::needs_present = true;
}

void erase_page() { kit::target().fill(0); }

void set_palette(const std::uint8_t* rgb) {
  for (int i = 0; i < 768; ++i) kit::palette[i] = rgb[i] & 63;
  kit::needs_present = true;
}

const std::uint8_t* page_pixels(int p) {
  return kit::pages[std::clamp(p, 0, page_count - 1)].data();
}

std::uint8_t* page_pixels_to_write() { return kit::target().data(); }

const std::uint8_t* palette_in_force() { return kit::palette.data(); }
int active_page() { return kit::active; }
int visual_page() { return kit::visual; }
std::uint8_t drawing_color() { return kit::color; }
bool cursor_shown() { return kit::mouse_shown; }

}  // namespace duvo
