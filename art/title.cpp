// The title picture: the name in big smoothed letters over a night-blue gradient,
// a painted rainbow stroke, sprays and bubbles, and "press any key".
#include <cmath>
#include <cstdint>
#include <cstring>

#include "art/artwork.h"
#include "art/draw.h"
#include "art/palette.h"
#include "kit/kit.h"
#include "kit/random.h"

namespace duvo::art {

namespace {

constexpr int big = 64;  // a glyph enlarged eight times
using big_mask = bool[big][big];

// A 4 x 4 ordered dither, so a gradient between two palette entries looks smooth.
constexpr int bayer[4][4] = {
    {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The colour at fraction t (0..1) of a sequence of n entries, dithered at (x, y).
std::uint8_t dithered(const std::uint8_t* sequence, int n, double t, int x, int y) {
  const double at = t * (n - 1);
  int i = static_cast<int>(at);
  if (i >= n - 1) return sequence[n - 1];
  const double frac = at - i;
  return (frac * 16 > bayer[y & 3][x & 3] + 0.5) ? sequence[i + 1] : sequence[i];
}

// Doubles a square mask, rounding its stair steps into diagonals: a pixel's
// quarter follows two agreeing neighbours when the other two disagree with them.
void enlarge(const bool* in, int n, bool* out) {
  auto at = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < n && y < n && in[y * n + x];
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const bool p = at(x, y), a = at(x, y - 1), b = at(x + 1, y), c = at(x - 1, y),
                 d = at(x, y + 1);
      bool q[4] = {p, p, p, p};
      if (c == a && c != d && a != b) q[0] = a;
      if (a == b && a != c && b != d) q[1] = b;
      if (d == c && d != b && c != a) q[2] = c;
      if (b == d && b != a && d != c) q[3] = d;
      out[(2 * y) * 2 * n + 2 * x] = q[0];
      out[(2 * y) * 2 * n + 2 * x + 1] = q[1];
      out[(2 * y + 1) * 2 * n + 2 * x] = q[2];
      out[(2 * y + 1) * 2 * n + 2 * x + 1] = q[3];
    }
}

void big_glyph(char c, big_mask& mask) {
  std::uint8_t rows[8];
  glyph_rows(c, rows);
  static bool m8[8 * 8], m16[16 * 16], m32[32 * 32];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) m8[y * 8 + x] = rows[y] & (0x80 >> x);
  enlarge(m8, 8, m16);
  enlarge(m16, 16, m32);
  enlarge(m32, 32, &mask[0][0]);
}

bool in_mask(const big_mask& m, int x, int y) {
  return x >= 0 && y >= 0 && x < big && y < big && m[y][x];
}

void plot(int x, int y, std::uint8_t c) {
  plot_inside({0, screen_width - 1, 0, screen_height - 1}, x, y, c);
}

void draw_sky() {
  const std::uint8_t sky[] = {3,
                              hue_ramp(13, 7),
                              hue_ramp(14, 7),
                              hue_ramp(15, 7),
                              hue_ramp(16, 6),
                              hue_ramp(17, 6)};
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      plot(x, y, dithered(sky, 6, y / 239.0, x, y));
}

// Sparkles: small white puffs and a few four-point stars in the upper sky.
void draw_sparkles() {
  for (int n = 0; n < 40; ++n) {
    const int x = draw_below(320), y = draw_below(120);
    plot(x, y, n % 3 ? highlight_blue : near_white);
  }
  constexpr int stars[][2] = {{22, 20}, {290, 28}, {250, 12}, {60, 104}, {300, 104}};
  for (const auto& s : stars) {
    plot(s[0], s[1], near_white);
    for (int k = 1; k <= 2; ++k) {
      const std::uint8_t c = k == 1 ? near_white : highlight_blue;
      plot(s[0] - k, s[1], c);
      plot(s[0] + k, s[1], c);
      plot(s[0], s[1] - k, c);
      plot(s[0], s[1] + k, c);
    }
  }
}

// A wavy stroke of overlapping discs through the fifteen bubble hues.
void draw_rainbow_stroke() {
  for (int x = 16; x <= 304; ++x) {
    const int y = 150 + static_cast<int>(std::lround(9 * std::sin((x - 16) / 46.0)));
    set_color(bubble_hues + (x - 16) * 15 / 289);
    move_to(x, y);
    fill_circle(5);
  }
}

// Spray puffs with drips, like the dripping sprays paint.
void draw_drip_spray(int cx, int cy, int size, std::uint8_t c) {
  for (int n = 0; n < size * 6; ++n) {
    const double dx = draw_below(size) - 0.5 * size;
    const double dy = 0.75 * draw_below(size) - 0.375 * size;
    if (4 * (dx * dx + dy * dy) > size * size) continue;
    const int x = static_cast<int>(cx + dx), y = static_cast<int>(cy + dy);
    plot(x, y, c);
    if (draw_below(100) > 96) {
      set_color(c);
      move_to(x, y);
      draw_to(x, y + 6);
    }
  }
}

void draw_bubbles() {
  constexpr int at[][3] = {{24, 196, 7},  {44, 214, 4},  {14, 226, 3},  {60, 190, 2},
                           {292, 192, 6}, {272, 216, 3}, {306, 222, 4}, {258, 186, 2}};
  for (int i = 0; i < 8; ++i) {
    set_color(bubble_rim);
    move_to(at[i][0], at[i][1]);
    fill_circle(at[i][2] + 1);
    set_color(hue_ramp((3 * i + 8) % hue_ramp_count, 2));
    fill_circle(at[i][2]);
    // A small light spot at the upper left makes each bubble round.
    set_color(near_white);
    move_to(at[i][0] - at[i][2] / 2, at[i][1] - at[i][2] / 2);
    fill_circle(at[i][2] > 3 ? 1 : 0);
    plot(at[i][0] - at[i][2] / 2, at[i][1] - at[i][2] / 2, near_white);
  }
}

void draw_confetti() {
  const std::uint8_t colours[3] = {confetti_gold, confetti_pink, confetti_green};
  for (int n = 0; n < 90; ++n) {
    const int x = 70 + draw_below(180), y = 170 + draw_below(66);
    if (y > 184 && y < 222) continue;  // keep clear of the invitation
    plot(x, y, colours[n % 3]);
  }
}

// The name: each letter a smoothed enlargement of the font's glyph, with a drop
// shadow, a dark rim, a gold-to-pink gradient, a light top edge and a dark foot.
void draw_name(const char* name, int left, int top) {
  const std::uint8_t body[] = {confetti_gold,  93,
                               hue_ramp(2, 4), hue_ramp(1, 4),
                               hue_ramp(0, 4), hue_ramp(17, 4)};
  static big_mask mask;
  const int n = static_cast<int>(std::strlen(name));
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < n; ++i) {
      big_glyph(name[i], mask);
      const int gx = left + i * big;
      for (int y = 0; y < big; ++y)
        for (int x = 0; x < big; ++x) {
          if (!mask[y][x]) continue;
          if (pass == 0) {
            plot(gx + x + 6, top + y + 6, ink_black);
          } else if (pass == 1) {
            set_color(bubble_rim);
            move_to(gx + x, top + y);
            fill_circle(2);
          } else {
            std::uint8_t c = dithered(body, 6, y / 55.0, x, y);
            if (!in_mask(mask, x, y - 2)) c = hue_ramp(2, 1);
            if (!in_mask(mask, x, y + 2)) c = hue_ramp(17, 6);
            plot(gx + x, top + y, c);
          }
        }
    }
}

// A rounded pill with the invitation to go on.
void draw_invitation() {
  const char* text = "press any key";
  const int width = 2 * text_width(text);
  const int x = (screen_width - width) / 2, y = 196;
  for (int pass = 0; pass < 2; ++pass) {
    const int grow = pass == 0 ? 2 : 0;
    set_color(pass == 0 ? 3 : prompt_face);
    fill_rect(x - 6, x + width + 5, y - 7 - grow, y + 20 + grow);
    move_to(x - 6, y + 6);
    fill_circle(14 + grow - 1);
    move_to(x + width + 5, y + 6);
    fill_circle(14 + grow - 1);
  }
  set_color(ink_black);
  text_at(text, x + 2, y + 2, 2);
  set_color(near_white);
  text_at(text, x, y, 2);
}

}  // namespace

void draw_title() {
  seed_random(20240229u);
  draw_sky();
  draw_sparkles();
  draw_drip_spray(34, 122, 26, hue_ramp(16, 2));
  draw_drip_spray(286, 122, 26, hue_ramp(10, 2));
  draw_rainbow_stroke();
  draw_bubbles();
  draw_confetti();
  const char* name = "duvo";
  const int name_width = 4 * big - 8;
  draw_name(name, (screen_width - name_width) / 2, 30);
  const char* subtitle = "a paint program in 256 colours";
  set_color(ink_black);
  text_at(subtitle, (screen_width - text_width(subtitle)) / 2 + 1, 105);
  set_color(highlight_blue);
  text_at(subtitle, (screen_width - text_width(subtitle)) / 2, 104);
  draw_invitation();
}

}  // namespace duvo::art
