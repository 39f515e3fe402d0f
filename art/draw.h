// Small drawing helpers of the artwork, built on the kit's operations: text at any
// pixel and at any scale, bevelled boxes, and points kept inside a box.
#pragma once

#include <cstdint>

#include "art/layout.h"

namespace duvo::art {

// The page the kit's font is drawn on to be measured; the artwork keeps it blank.
constexpr int scratch_page = 2;

// The 8 x 8 glyph of c as the kit's draw_text paints it: row r, bit 7 - x.
void glyph_rows(char c, std::uint8_t rows[8]);
// Text in the drawing colour with its first cell's top-left at (x, y), each font
// pixel a scale x scale square; glyph pixels only.
void text_at(const char* text, int x, int y, int scale = 1);
// Width in pixels of text at scale 1 without the gap after its last glyph.
int text_width(const char* text);

// A raised box: face colour inside, light top and left edge, dark bottom and right.
void raised_box(rect r, std::uint8_t face, std::uint8_t light, std::uint8_t dark);

// Plots (x, y) in colour c only when it lies inside box.
void plot_inside(rect box, int x, int y, std::uint8_t c);

}  // namespace duvo::art
