// The pictures on the tool buttons, the arrows, and the right-button hint.
#pragma once

#include "art/layout.h"

namespace duvo::art {

// Draws the picture of tool button `code` of tool menu `menu` inside box (the
// button's face, 24 x 9): a small sample of what the brush paints, on canvas colour.
void draw_tool_icon(int menu, int code, rect box);
// An arrow inside box, pointing left (previous) or right (next).
void draw_arrow(rect box, bool pointing_right);
// A mouse, 7 x 9 with its top-left at (x, y), its right button lit.
void draw_right_button_hint(int x, int y);

}  // namespace duvo::art
