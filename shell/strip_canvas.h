// The canvas while a strip is open: its rows in the strip area are held in
// strip_save, so the picture is the canvas page with those rows put back.
#pragma once

#include <array>
#include <cstdint>

#include "kit/kit.h"

namespace duvo {

// The picture as painted, under any strip, copied whole into canvas.
void take_canvas(std::array<std::uint8_t, page_size>& canvas);
// Whether canvas holds the picture as painted, under any strip.
bool canvas_is(const std::array<std::uint8_t, page_size>& canvas);
// With a strip open: makes the canvas page active, hides the cursor and puts the
// saved rows back on it, so the whole picture can be changed in place.
void lift_strip();
// Then: takes the strip area's rows anew and draws the open strip over them again,
// as open_menu draws it, and shows the cursor.
void lay_strip();

}  // namespace duvo
