// An animated GIF, written a frame at a time through the atomic writer, for the
// time-lapse: a global colour table from the palette in force (the colours the run
// draws, the most used first, when their counts are given; else as far as the first
// frame's largest index), frames of a changed rectangle drawn over the last (nothing
// disposed, what did not change mostly transparent), each scaled by whole pixels.
// Every frame, composited as viewers do, shows the page it was given.
#pragma once

#include <cstdint>

namespace duvo {

// Starts the GIF at name for pages of 320 x 240 shown scale times bigger, looping
// for ever, its colour table the 768 6-bit components of palette. colour_counts
// (256 entries, or nullptr) says how much the run draws each index: the global
// table then holds those drawn and the first frame's, renumbered, the most drawn
// first, so most frames code in a few narrow codes.
bool gif_animation_begin(const char* name, int scale, const std::uint8_t* palette,
                         const std::uint32_t* colour_counts = nullptr);
// Adds the rectangle (left, top, width, height) of page (320 x 240 indices), shown
// for delay_cs hundredths of a second; a palette unlike the first is given to the
// frame itself (nullptr: the first).
bool gif_animation_frame(const std::uint8_t* page, int left, int top, int width,
                         int height, int delay_cs, const std::uint8_t* palette);
// Ends the GIF and gives it its name; false (and nothing left behind) on a failure.
bool gif_animation_end();
// Gives the GIF up, leaving nothing behind.
void gif_animation_abandon();

}  // namespace duvo
