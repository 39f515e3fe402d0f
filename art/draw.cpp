// Text at any pixel and scale, bevelled boxes and clipped points for the artwork.
#include "art/draw.h"

#include <cstring>

#include "kit/kit.h"

namespace duvo::art {

void glyph_rows(char c, std::uint8_t rows[8]) {
  // draw_text paints only on whole cells, so the glyph is drawn in the top-left
  // cell of the scratch page and read back, then that cell is blanked again.
  const int page = active_page();
  const std::uint8_t color = drawing_color();
  set_page(scratch_page);
  set_color(1);
  locate_text(0, 0);
  draw_text(&c, 1);
  for (int y = 0; y < 8; ++y) {
    rows[y] = 0;
    for (int x = 0; x < 8; ++x)
      if (read_pixel(x, y) != 0) rows[y] |= static_cast<std::uint8_t>(0x80 >> x);
  }
  set_color(0);
  fill_rect(0, 7, 0, 7);
  set_page(page);
  set_color(color);
}

void text_at(const char* text, int x, int y, int scale) {
  for (int i = 0; text[i] != '\0'; ++i) {
    std::uint8_t rows[8];
    glyph_rows(text[i], rows);
    const int left = x + 8 * scale * i;
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx)
        if (rows[gy] & (0x80 >> gx))
          fill_rect(left + gx * scale, left + gx * scale + scale - 1, y + gy * scale,
                    y + gy * scale + scale - 1);
  }
}

int text_width(const char* text) { return static_cast<int>(std::strlen(text)) * 8 - 1; }

void raised_box(rect r, std::uint8_t face, std::uint8_t light, std::uint8_t dark) {
  set_color(face);
  fill_rect(r.minx, r.maxx, r.miny, r.maxy);
  set_color(light);
  fill_rect(r.minx, r.maxx - 1, r.miny, r.miny);
  fill_rect(r.minx, r.minx, r.miny, r.maxy - 1);
  set_color(dark);
  fill_rect(r.minx, r.maxx, r.maxy, r.maxy);
  fill_rect(r.maxx, r.maxx, r.miny, r.maxy);
}

void plot_inside(rect box, int x, int y, std::uint8_t c) {
  if (x < box.minx || x > box.maxx || y < box.miny || y > box.maxy) return;
  set_color(c);
  plot_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
}

}  // namespace duvo::art
