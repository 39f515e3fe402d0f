// The two pictures the program reads at start: the menu sheet (duvo01.chk) and the
// title (duvo02.chk), drawn with the kit and written as PCX files.
#pragma once

#include "art/layout.h"

namespace duvo::art {

// On the active page: the six strip pictures and the six hit maps.
void draw_strips();
void draw_hit_maps();
// On the active page: the palette panel, and the cell that shows colour c in it.
void draw_panel();
rect panel_cell(int color);
// On the active page: the whole title picture.
void draw_title();

}  // namespace duvo::art

namespace duvo {

// Sets the artwork's palette, draws both pictures and writes duvo01.chk and
// duvo02.chk into directory. Needs the display open in graphics_mode; leaves the
// pages blank and page 0 active. False when a name is too long or a file cannot be
// written.
bool write_artwork(const char* directory);

}  // namespace duvo
