// The window's drawing: the page's rectangles due, composed with the cursor over
// them, scaled into the window's own surface and sent to the window system.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "devices/shown_page.h"
#include "devices/window_layout.h"
#include "devices/window_parts.h"
#include "kit/kit.h"

namespace duvo::desk {

namespace {

// One scaled row of the page, ready for the window's surface.
constexpr int widest_row = 16384;
std::array<std::uint32_t, widest_row> scaled_row;

// Draws page rectangle r (on the page) into the surface at its scale, and gives the
// part of the window it covers; false when none of it is in the window.
bool draw_rect(SDL_Surface* surface, const page_layout& l, page_rect r,
               SDL_Rect* covered) {
  // The window's columns for the rectangle, cut to the window and to the row buffer.
  const int left = std::max(l.x + r.x0 * l.scale, 0);
  const int right =
      std::min({l.x + (r.x1 + 1) * l.scale, surface->w, left + widest_row});
  const int top = std::max(l.y + r.y0 * l.scale, 0);
  const int bottom = std::min(l.y + (r.y1 + 1) * l.scale, surface->h);
  if (r.x0 > r.x1 || r.y0 > r.y1 || left >= right || top >= bottom) return false;

  static std::array<std::uint32_t, screen_width> row;
  const bool direct = surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                      surface->format->format == SDL_PIXELFORMAT_RGB888;
  for (int y = r.y0; y <= r.y1; ++y) {
    const int wy0 = std::max(l.y + y * l.scale, top);
    const int wy1 = std::min(l.y + (y + 1) * l.scale, bottom);
    if (wy0 >= wy1) continue;
    compose_row(shown, y, r.x0, r.x1, row.data());
    // Each page pixel becomes scale window pixels; those off the window are dropped.
    int wx = l.x + r.x0 * l.scale;
    for (int x = r.x0; x <= r.x1 && wx < right; ++x) {
      const std::uint32_t color = row[x - r.x0];
      for (int k = 0; k < l.scale; ++k, ++wx) {
        if (wx >= left && wx < right) scaled_row[wx - left] = color;
      }
    }
    for (int wy = wy0; wy < wy1; ++wy) {
      auto* line = static_cast<std::uint8_t*>(surface->pixels) + wy * surface->pitch +
                   left * surface->format->BytesPerPixel;
      if (direct) {
        std::memcpy(line, scaled_row.data(), (right - left) * sizeof(std::uint32_t));
      } else {
        SDL_ConvertPixels(right - left, 1, SDL_PIXELFORMAT_ARGB8888, scaled_row.data(),
                          widest_row * 4, surface->format->format, line,
                          surface->pitch);
      }
    }
  }
  *covered = {left, top, right - left, bottom - top};
  return true;
}

}  // namespace

void render() {
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) {
    shown.cursor_pending = false;
    return;
  }
  const page_layout l = fit_page(surface->w, surface->h);

  std::int16_t px = 0, py = 0;
  std::uint32_t state = 0;
  pointer_now(touch.x, touch.y, &px, &py, &state);
  if (pointer_shown_at) {
    px = shown_at_x;
    py = shown_at_y;
  }
  set_cursor_countdown(shown, dwell_left_permille(hands_free, now_us()));
  const frame_due due = take_frame_due(shown, px, py, touch.finger_last, now_us());
  if (due.count == 0) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
    shown.repaint_due = true;
    return;
  }
  std::array<SDL_Rect, 3> rects;
  int n = 0;
  if (due.whole) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    draw_rect(surface, l, due.rects[0], &rects[0]);
    rects[0] = {0, 0, surface->w, surface->h};
    n = 1;
  } else {
    for (int i = 0; i < due.count; ++i) {
      if (draw_rect(surface, l, due.rects[i], &rects[n])) ++n;
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (n > 0) SDL_UpdateWindowSurfaceRects(window, rects.data(), n);
}

}  // namespace duvo::desk
