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

}  // namespace duvo
