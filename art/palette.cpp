// The palette: the colours the program names where it names them, and ramps of
// related shades elsewhere, so that the brushes' colour +-1 and +-2 stay in one hue.
#include "art/palette.h"

#include <cmath>

namespace duvo::art {

namespace {

struct rgb_color {
  double r, g, b;  // 0..63
};

void set_entry(std::uint8_t* rgb, int index, rgb_color c) {
  auto component = [](double v) {
    const long n = std::lround(v);
    return static_cast<std::uint8_t>(n < 0 ? 0 : (n > 63 ? 63 : n));
  };
  rgb[3 * index] = component(c.r);
  rgb[3 * index + 1] = component(c.g);
  rgb[3 * index + 2] = component(c.b);
}

rgb_color mix(rgb_color a, rgb_color b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A fully saturated colour of the given hue in degrees, brightness 1.
rgb_color pure_hue(double degrees) {
  const double h = std::fmod(degrees, 360.0) / 60.0;
  const double x = 1.0 - std::fabs(std::fmod(h, 2.0) - 1.0);
  rgb_color c{};
  switch (static_cast<int>(h)) {
    case 0:
      c = {1, x, 0};
      break;
    case 1:
      c = {x, 1, 0};
      break;
    case 2:
      c = {0, 1, x};
      break;
    case 3:
      c = {0, x, 1};
      break;
    case 4:
      c = {x, 0, 1};
      break;
    default:
      c = {1, 0, x};
      break;
  }
  return {63 * c.r, 63 * c.g, 63 * c.b};
}

// Shade s (0..7) of a ramp around a pure colour: four tints towards white, the
// colour itself at 4, three shades towards black. Lower index, lighter shade, so
// the shaded ball's spot at colour - 2 is its highlight.
rgb_color ramp_shade(rgb_color pure, int s) {
  constexpr rgb_color white{63, 63, 63};
  constexpr rgb_color black{0, 0, 0};
  constexpr double toward[8] = {0.78, 0.58, 0.38, 0.18, 0.0, 0.28, 0.52, 0.74};
  return s < 4 ? mix(pure, white, toward[s]) : mix(pure, black, toward[s]);
}

void put_ramp(std::uint8_t* rgb, int first, rgb_color pure, int from_shade,
              int to_shade) {
  for (int s = from_shade; s <= to_shade; ++s)
    set_entry(rgb, first + s - from_shade, ramp_shade(pure, s));
}

}  // namespace

void build_palette(std::uint8_t* rgb) {
  // 255, 0, 1, 2, 3 are the family the default colour 1 paints with (its speckles,
  // spots and block points): a light blue, black, and three deep blues.
  set_entry(rgb, 0, {0, 0, 0});
  set_entry(rgb, 1, {10, 14, 46});
  set_entry(rgb, 2, {7, 10, 34});
  set_entry(rgb, 3, {4, 6, 23});
  set_entry(rgb, highlight_blue, {30, 40, 62});
  set_entry(rgb, near_white, {62, 62, 63});

  for (int step = 0; step < 12; ++step) {
    const double v = 60 - 5 * step;
    set_entry(rgb, grey(step), {v, v, v + 2});
  }
  // The speckle ramp ends at the canvas colour, a warm paper white.
  for (int i = 0; i <= 12; ++i)
    set_entry(rgb, ramp_dark + i, mix({6, 6, 5}, {57, 56, 52}, i / 12.0));

  set_entry(rgb, prompt_face, {13, 17, 29});
  set_entry(rgb, prompt_shade, {8, 11, 20});
  set_entry(rgb, confetti_pink, {63, 12, 40});
  for (int i = 0; i < 15; ++i) set_entry(rgb, bubble_hues + i, pure_hue(24.0 * i));
  set_entry(rgb, 47, {34, 34, 58});
  set_entry(rgb, 48, {20, 20, 44});
  set_entry(rgb, name_ink, {6, 6, 24});

  put_ramp(rgb, 50, {63, 30, 42}, 1, 7);  // rose
  put_ramp(rgb, 57, {42, 24, 10}, 1, 7);  // brown
  put_ramp(rgb, 64, {6, 56, 6}, 0, 7);    // green; 68 is its pure colour
  put_ramp(rgb, 72, {0, 46, 44}, 0, 7);   // teal
  put_ramp(rgb, 80, {16, 40, 63}, 0, 7);  // sky
  // A short dark purple ramp ending in the bubble rim, then a short gold one
  // starting with the brightest confetti colour.
  set_entry(rgb, 88, {34, 20, 44});
  set_entry(rgb, 89, {24, 12, 34});
  set_entry(rgb, 90, {16, 7, 24});
  set_entry(rgb, bubble_rim, {9, 3, 14});
  set_entry(rgb, confetti_gold, {63, 50, 0});
  set_entry(rgb, 93, {54, 40, 0});
  set_entry(rgb, 94, {42, 30, 0});
  set_entry(rgb, 95, {30, 20, 0});

  for (int hue = 0; hue < hue_ramp_count; ++hue)
    put_ramp(rgb, hue_ramp(hue, 0), pure_hue(20.0 * hue), 0, 7);
  put_ramp(rgb, 240, {56, 40, 26}, 0, 7);  // sand and skin
  constexpr double greys[6] = {52, 42, 32, 22, 14, 8};
  for (int i = 0; i < 6; ++i) set_entry(rgb, 248 + i, {greys[i], greys[i], greys[i]});
}

}  // namespace duvo::art
