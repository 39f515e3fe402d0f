// Text in the kit's 8 x 8 font: the text cursor and drawing a run of bytes.
#include <cstdint>

#include "kit/font.h"
#include "kit/kit.h"
#include "kit/kit_state.h"

namespace duvo {

void locate_text(std::int16_t row, std::int16_t col) {
  kit::text_row = row;
  kit::text_col = col;
}

void draw_text(const char* str, std::int16_t n) {
  if (n <= 0) return;
  kit::page& p = kit::target();
  const int top = kit::text_row * font_height;
  for (int i = 0; i < n; ++i) {
    const int left = (kit::text_col + i) * font_width;
    const std::uint8_t* glyph = font_glyph(static_cast<std::uint8_t>(str[i]));
    for (int r = 0; r < font_height; ++r) {
      const int y = top + r;
      if (y < 0 || y >= screen_height) continue;
      // Bit 7 of a row is the cell's left column; unset bits leave the page alone.
      for (int c = 0; c < font_width; ++c) {
        const int x = left + c;
        if ((glyph[r] & (0x80 >> c)) && x >= 0 && x < screen_width)
          p[y * screen_width + x] = kit::color;
      }
    }
  }
  kit::text_col += n;
}

}  // namespace duvo
