// The one palette of the menu sheet and the title, and the colours the artwork names.
#pragma once

#include <cstdint>

namespace duvo::art {

// Colours the program itself paints with or shows.
constexpr std::uint8_t ink_black = 0;
constexpr std::uint8_t paint_blue = 1;  // the first painting colour
constexpr std::uint8_t ramp_dark = 16;  // 16..28: the speckle ramp, dark to light
constexpr std::uint8_t canvas_color = 28;
constexpr std::uint8_t prompt_face = 29;
constexpr std::uint8_t prompt_shade = 30;
constexpr std::uint8_t confetti_pink = 31;
constexpr std::uint8_t bubble_hues = 32;  // 32..46: fifteen bright hues
constexpr std::uint8_t name_ink = 49;
constexpr std::uint8_t confetti_green = 68;
constexpr std::uint8_t bubble_rim = 91;
constexpr std::uint8_t confetti_gold = 92;
constexpr std::uint8_t near_white = 254;
constexpr std::uint8_t highlight_blue = 255;

// Cool greys 4..15, light to dark: the menu bars and buttons are drawn in these.
constexpr std::uint8_t grey(int step) { return static_cast<std::uint8_t>(4 + step); }

// Ramps of eight shades from 96 to 239, tint to shade, one hue each (20 degrees
// apart, starting at red); entry 4 of a ramp is its pure hue.
constexpr std::uint8_t hue_ramp(int hue, int shade) {
  return static_cast<std::uint8_t>(96 + 8 * hue + shade);
}
constexpr int hue_ramp_count = 18;

// Fills rgb with the 256 entries of 6-bit red, green, blue.
void build_palette(std::uint8_t* rgb);

}  // namespace duvo::art
