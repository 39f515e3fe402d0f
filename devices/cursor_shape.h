// The kit's arrow cursor as every device draws it over the page: 16 x 16 cells from
// the pointer, hot spot at the tip. Pure data.
#pragma once

#include <array>

namespace duvo {

constexpr int cursor_size = 16;
// X black outline, o white fill, space the page shows through.
constexpr std::array<const char*, cursor_size> cursor_arrow = {
    "X               ",  //
    "XX              ",  //
    "XoX             ",  //
    "XooX            ",  //
    "XoooX           ",  //
    "XooooX          ",  //
    "XoooooX         ",  //
    "XooooooX        ",  //
    "XoooooooX       ",  //
    "XooooooooX      ",  //
    "XoooooXXXXX     ",  //
    "XooXooX         ",  //
    "XoX XooX        ",  //
    "XX  XooX        ",  //
    "X    XooX       ",  //
    "     XXXX       ",  //
};

// A dwell's countdown, drawn in the cursor's bottom-right corner while the pointer
// rests: a box of rows 10..15 and columns 9..15, its inside filled for the part of
// the dwell still to run (permille 0..1000). The cell's colour, or ' ' outside it.
constexpr char countdown_cell(int r, int c, int permille) {
  if (r < 10 || r > 15 || c < 9 || c > 15) return ' ';
  if (r == 10 || r == 15 || c == 9 || c == 15) return 'X';
  // Five columns inside, each a fifth of the time.
  return (c - 10) * 200 < permille ? 'o' : 'X';
}

}  // namespace duvo
