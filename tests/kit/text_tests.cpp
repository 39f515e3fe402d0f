// Text cells in the kit's font: glyph pixels only, exactly n bytes, blanks for NUL
// and bytes without a glyph.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "kit/font.h"
#include "kit/kit.h"
#include "kit/kit_state.h"

namespace duvo {
namespace {

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::reset_pages();
    kit::pages[0].fill(7);
    set_color(1);
  }
  // Whether cell (row, col) shows exactly glyph b over the background 7.
  static bool cell_shows(int row, int col, std::uint8_t b) {
    const std::uint8_t* g = font_glyph(b);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        const int want = (g[r] & (0x80 >> c)) ? 1 : 7;
        if (read_pixel(static_cast<std::int16_t>(8 * col + c),
                       static_cast<std::int16_t>(8 * row + r)) != want)
          return false;
      }
    return true;
  }
  static int changed() {
    int n = 0;
    for (int i = 0; i < page_size; ++i) n += page_pixels(0)[i] != 7;
    return n;
  }
};

TEST_F(TextTest, DrawsExactlyNBytesAndMovesTheCursor) {
  locate_text(2, 3);
  draw_text("AB\0C", 4);  // NUL is a blank cell, C still drawn
  draw_text("XYZ", 1);    // only the X
  EXPECT_TRUE(cell_shows(2, 3, 'A'));
  EXPECT_TRUE(cell_shows(2, 4, 'B'));
  EXPECT_TRUE(cell_shows(2, 5, ' '));
  EXPECT_TRUE(cell_shows(2, 6, 'C'));
  EXPECT_TRUE(cell_shows(2, 7, 'X'));
  EXPECT_TRUE(cell_shows(2, 8, ' '));
  EXPECT_EQ(kit::text_col, 8);
  int glyph_pixels = 0;
  for (std::uint8_t b : {'A', 'B', 'C', 'X'})
    for (int r = 0; r < 8; ++r) glyph_pixels += __builtin_popcount(font_glyph(b)[r]);
  EXPECT_EQ(changed(), glyph_pixels);  // nothing outside the glyphs
}

TEST_F(TextTest, BytesWithoutAGlyphAreBlank) {
  const char odd[] = {31, 127, static_cast<char>(128), static_cast<char>(200),
                      static_cast<char>(255)};
  locate_text(0, 0);
  draw_text(odd, 5);
  EXPECT_EQ(changed(), 0);
  EXPECT_EQ(kit::text_col, 5);
}

TEST_F(TextTest, CellsOffThePageAreClipped) {
  locate_text(29, 38);  // the last row; the third cell is past column 319
  draw_text("MMMM", 4);
  EXPECT_TRUE(cell_shows(29, 38, 'M'));
  EXPECT_TRUE(cell_shows(29, 39, 'M'));
  locate_text(30, 0);
  draw_text("M", 1);
  locate_text(-1, -1);
  draw_text("MM", 2);
  EXPECT_TRUE(cell_shows(0, 0, ' '));  // the second M's cell is (-1, 0): off the page
}

TEST_F(TextTest, EveryPrintableGlyphIsItsOwn) {
  std::set<std::vector<std::uint8_t>> seen;
  for (int b = 33; b <= 126; ++b) {
    const std::uint8_t* g = font_glyph(static_cast<std::uint8_t>(b));
    std::vector<std::uint8_t> rows(g, g + 8);
    EXPECT_NE(rows, std::vector<std::uint8_t>(8, 0)) << "blank glyph " << b;
    EXPECT_TRUE(seen.insert(rows).second) << "glyph " << b << " repeats another";
  }
}

}  // namespace
}  // namespace duvo
