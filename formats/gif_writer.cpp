// gif_encode and make_gif: the header, the palette's table and one frame coded by
// duvo's own LZW encoder, its bytes going to a sink; for a save, the one atomic file.
#include "formats/gif_writer.h"

#include <algorithm>

#include "formats/canvas_file.h"
#include "formats/gif_lzw.h"
#include "formats/gif_records.h"
#include "kit/kit.h"
#include "state/budgets.h"

namespace duvo {

bool gif_encode(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                const std::uint8_t* palette, gif_sink sink, void* context) {
  if (pixels == nullptr || palette == nullptr || sink == nullptr || width == 0 ||
      height == 0 || width > gif_widest || height > gif_tallest)
    return false;
  std::uint8_t table[768];
  gif_colour_table(palette, table);
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  // The palette's entries up to the largest index used, index for index, so a load
  // gives back the same indices and the codes are no wider than those indices need.
  const std::size_t count = std::size_t{width} * height;
  std::uint8_t largest = 0;
  for (std::size_t i = 0; i < count; ++i) largest = std::max(largest, pixels[i]);
  const int bits = gif_index_bits(largest);
  if (!gif_put_screen(sink, context, false, w, h, table, bits) ||
      !gif_put_frame(sink, context, 0, 0, w, h, 0, nullptr))
    return false;
  // The whole picture is one run of indices, coded in one go.
  lzw_encoder lzw;
  lzw_begin(&lzw, bits, sink, context);
  lzw_add(&lzw, pixels, std::size_t{width} * height);
  return lzw_end(&lzw) && gif_put_trailer(sink, context);
}

bool gif_canvas(const encoded_canvas& canvas, canvas_sink sink, void* context) {
  return gif_encode(canvas.pixels, screen_width, screen_height, canvas.palette, sink,
                    context);
}

std::int16_t make_gif(const char* name) {
  if (name == nullptr || name[0] == '\0') return 1;
  const encoded_canvas canvas = {page_pixels(active_page()), palette_in_force()};
  return write_encoded_canvas(name, gif_canvas, canvas) == 0 ? 0 : 1;
}

}  // namespace duvo
