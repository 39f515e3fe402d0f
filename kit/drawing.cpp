// Drawing on the active page: colour, graphics cursor, lines, points, rectangles,
// discs and pixel reads, every write clipped to the page.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kit/kit.h"
#include "kit/kit_state.h"

namespace duvo {

namespace {

bool on_page(int x, int y) {
  return x >= 0 && x < screen_width && y >= 0 && y < screen_height;
}

// Row y, columns x0..x1, clipped.
void fill_span(kit::page& p, int y, int x0, int x1) {
  if (y < 0 || y >= screen_height) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, screen_width - 1);
  if (x0 > x1) return;
  std::memset(p.data() + y * screen_width + x0, kit::color,
              static_cast<std::size_t>(x1 - x0 + 1));
}

// The rows k above and below the centre, half-width w each.
void fill_span_pair(kit::page& p, int k, int w) {
  fill_span(p, kit::cursor_y - k, kit::cursor_x - w, kit::cursor_x + w);
  if (k != 0) fill_span(p, kit::cursor_y + k, kit::cursor_x - w, kit::cursor_x + w);
}

}  // namespace

void set_color(std::int16_t c) { kit::color = static_cast<std::uint8_t>(c & 0xff); }

void move_to(std::int16_t x, std::int16_t y) {
  kit::cursor_x = x;
  kit::cursor_y = y;
}

void draw_to(std::int16_t x, std::int16_t y) {
  kit::page& p = kit::target();
  // Bresenham from the cursor to (x, y), both ends drawn, each pixel clipped.
  int x0 = kit::cursor_x, y0 = kit::cursor_y;
  const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
  const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    if (on_page(x0, y0)) p[y0 * screen_width + x0] = kit::color;
    if (x0 == x && y0 == y) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  kit::cursor_x = x;
  kit::cursor_y = y;
}

void plot_point(std::int16_t x, std::int16_t y) {
  if (on_page(x, y)) kit::target()[y * screen_width + x] = kit::color;
}

void fill_rect(std::int16_t minx, std::int16_t maxx, std::int16_t miny,
               std::int16_t maxy) {
  kit::page& p = kit::target();
  const int y0 = std::max(static_cast<int>(miny), 0);
  const int y1 = std::min(static_cast<int>(maxy), screen_height - 1);
  for (int y = y0; y <= y1; ++y) fill_span(p, y, minx, maxx);
}

void fill_circle(std::int16_t r) {
  if (r <= 0) return;
  kit::page& p = kit::target();
  // The two-region midpoint ellipse with both radii r, in integers. Each row's span
  // is filled once its half-width is final, that is when the walk leaves the row
  // (x never shrinks, so the last x of a row is its widest).
  const std::int64_t a2 = std::int64_t{r} * r, b2 = a2;
  std::int64_t x = 0, y = r;
  std::int64_t dx = 0, dy = 2 * a2 * y;
  int row = r, width = 0;
  auto plot = [&](std::int64_t px, std::int64_t py) {
    if (py != row) {
      fill_span_pair(p, row, width);
      row = static_cast<int>(py);
    }
    width = static_cast<int>(px);
  };
  // Region 1: the flat top, where x moves every step.
  std::int64_t d1 = b2 - a2 * r + a2 / 4;
  while (dx < dy) {
    plot(x, y);
    ++x;
    dx += 2 * b2;
    if (d1 < 0) {
      d1 += dx + b2;
    } else {
      --y;
      dy -= 2 * a2;
      d1 += dx - dy + b2;
    }
  }
  // Region 2: the steep side, where y moves every step.
  std::int64_t d2 = b2 * (x * x + x) + b2 / 4 + a2 * (y - 1) * (y - 1) - a2 * b2;
  while (y >= 0) {
    plot(x, y);
    --y;
    dy -= 2 * a2;
    if (d2 > 0) {
      d2 += a2 - dy;
    } else {
      ++x;
      dx += 2 * b2;
      d2 += dx - dy + a2;
    }
  }
  fill_span_pair(p, row, width);
}

std::int16_t read_pixel(std::int16_t x, std::int16_t y) {
  if (!on_page(x, y)) return 0;
  return kit::pages[kit::active][y * screen_width + x];
}

}  // namespace duvo
