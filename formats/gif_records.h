// The records of a GIF file that duvo writes, byte for byte: the header with the
// screen and its colour table, the loop-for-ever block, a frame's graphics control
// and its image descriptor, and the trailer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/gif_lzw.h"

namespace duvo {

// The 256-entry 8-bit colour table (768 bytes) of 768 6-bit components, c * 255 / 63.
void gif_colour_table(const std::uint8_t* palette, std::uint8_t* out);

// "GIF87a" (one frame) or "GIF89a" (extensions), the screen of width x height and its
// global colour table of the first 2^table_bits (1..8) entries of table.
bool gif_put_screen(lzw_sink sink, void* context, bool extensions, int width,
                    int height, const std::uint8_t* table, int table_bits = 8);
// The fewest bits (1..8) an index up to largest takes: the smallest table holding it.
int gif_index_bits(int largest);
// The application block that makes browsers and viewers loop for ever.
bool gif_put_loop(lzw_sink sink, void* context);
// A frame's graphics control: shown for delay_cs hundredths of a second, left in
// place under the next, its index transparent (-1: none).
bool gif_put_control(lzw_sink sink, void* context, int delay_cs, int transparent);
// A frame's descriptor; with table_bits 1..8 a local table of 2^table_bits entries
// (3 bytes each) follows.
bool gif_put_frame(lzw_sink sink, void* context, int left, int top, int width,
                   int height, int table_bits, const std::uint8_t* table);
bool gif_put_trailer(lzw_sink sink, void* context);

}  // namespace duvo
