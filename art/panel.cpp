// The palette panel: all 256 colours in index order around the picker's swatch,
// inside a frame that stays visible around the file-name prompt's face.
#include <cstdint>

#include "art/artwork.h"
#include "art/draw.h"
#include "art/layout.h"
#include "art/palette.h"
#include "kit/kit.h"

namespace duvo::art {

namespace {

// Cells are 5 rows high and 4 or 5 columns wide (9 columns for each two cells).
// Colours 0..63 fill two short rows left of the swatch; 64..255 three full rows
// below it. Ramps of eight shades start on cell boundaries of a row of 64.
constexpr int cell_left = 15;
constexpr int cell_height = 5;
constexpr int upper_top = 109;
constexpr int lower_top = 119;
constexpr std::uint8_t groove = 3;

int cell_x(int column) { return cell_left + column * 9 / 2; }

}  // namespace

rect panel_cell(int color) {
  const bool upper = color < 64;
  const int per_row = upper ? 32 : 64;
  const int index = upper ? color : color - 64;
  const int column = index % per_row;
  const int top = (upper ? upper_top : lower_top) + cell_height * (index / per_row);
  return {cell_x(column), cell_x(column + 1) - 1, top, top + cell_height - 1};
}

void draw_panel() {
  const rect p = panel_area;
  const rect f = prompt_face_area;
  // The frame: a raised slate rim, then a dark groove just outside the face.
  raised_box(p, prompt_face, grey(6), groove);
  set_color(groove);
  fill_rect(f.minx - 1, f.maxx + 1, f.miny - 1, f.maxy + 1);
  set_color(grey(10));
  fill_rect(f.minx, f.maxx, f.miny, f.maxy);
  // The dark well that the picker's swatch fills.
  const rect s = swatch_area;
  set_color(grey(11));
  fill_rect(s.minx - 1, f.maxx, f.miny, s.maxy);
  for (int c = 0; c < 256; ++c) {
    const rect r = panel_cell(c);
    set_color(c);
    fill_rect(r.minx, r.maxx, r.miny, r.maxy);
  }
}

}  // namespace duvo::art
