// gif_encode and make_gif: the header, the palette's table (or the colours used and
// duvo's index block) and one frame coded by duvo's own LZW encoder, its bytes going
// to a sink; for a save, the one atomic file.
#include "formats/gif_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "formats/canvas_file.h"
#include "formats/gif_index_block.h"
#include "formats/gif_lzw.h"
#include "formats/gif_records.h"
#include "kit/kit.h"
#include "state/budgets.h"

namespace duvo {

namespace {

// The canvas's indices for a dense table, a chunk at a time.
std::array<std::uint8_t, gif_dense_chunk_pixels> dense_chunk;

// The bits of the first codes codes after a clear at minimum code size min_size, as
// duvo's encoder widens them: 2^min_size - 1 codes at min_size + 1 bits, then
// twice as many at each width up to 12.
std::size_t code_bits(int min_size, std::size_t codes) {
  std::size_t total = 0, at_width = (std::size_t{1} << min_size) - 1;
  for (int bits = min_size + 1; codes > 0; ++bits) {
    const std::size_t n = bits == 12 ? codes : std::min(codes, at_width);
    total += n * static_cast<std::size_t>(bits);
    codes -= n;
    at_width = std::size_t{1} << bits;
  }
  return total;
}

// The bytes narrower codes save at least: a relabelling parses the pixels into the
// same strings until the wider table is full, and no string of the t-th code is
// longer than t + 1 pixels, so there are at least that many codes; past that point
// the two are taken as equal.
std::size_t narrower_codes_save(int plain_bits, int dense_bits, std::size_t pixels) {
  const int plain = std::max(plain_bits, 2), dense = std::max(dense_bits, 2);
  if (dense >= plain) return 0;
  const auto fewest =
      static_cast<std::size_t>(std::sqrt(2.0 * static_cast<double>(pixels)));
  const std::size_t codes = std::min(fewest > 0 ? fewest - 1 : 0,
                                     std::size_t{4094} - (std::size_t{1} << plain));
  return (code_bits(plain, codes) - code_bits(dense, codes)) / 8;
}

}  // namespace

bool gif_encode(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                const std::uint8_t* palette, gif_sink sink, void* context) {
  if (pixels == nullptr || palette == nullptr || sink == nullptr || width == 0 ||
      height == 0 || width > gif_widest || height > gif_tallest)
    return false;
  std::uint8_t table[768];
  gif_colour_table(palette, table);
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  const std::size_t count = std::size_t{width} * height;
  std::uint8_t largest = 0;
  for (std::size_t i = 0; i < count; ++i) largest = std::max(largest, pixels[i]);
  // The palette's entries up to the largest index used, index for index, so a load
  // gives back the same indices; or, where that is smaller, only the colours used,
  // numbered densely, with the block that gives their canvas indices back.
  const int plain_bits = gif_index_bits(largest);
  std::uint8_t used[256] = {};
  std::uint8_t canvas_index[256];
  int colours = 0, dense_bits = plain_bits;
  // A plain table of 4 entries or fewer saves less than the block costs.
  if (plain_bits >= 3) {
    for (std::size_t i = 0; i < count; ++i) used[pixels[i]] = 1;
    for (int k = 0; k <= largest; ++k)
      if (used[k] != 0) {
        used[k] = static_cast<std::uint8_t>(colours);
        canvas_index[colours++] = static_cast<std::uint8_t>(k);
      }
    dense_bits = gif_index_bits(colours - 1);
  }
  const bool dense = dense_bits < plain_bits &&
                     (std::size_t{3} << dense_bits) + gif_index_block_size(colours) <
                         (std::size_t{3} << plain_bits) +
                             narrower_codes_save(plain_bits, dense_bits, count);
  if (!dense) {
    if (!gif_put_screen(sink, context, false, w, h, table, plain_bits) ||
        !gif_put_frame(sink, context, 0, 0, w, h, 0, nullptr))
      return false;
    // The whole picture is one run of indices, coded in one go.
    lzw_encoder lzw;
    lzw_begin(&lzw, plain_bits, sink, context);
    lzw_add(&lzw, pixels, count);
    return lzw_end(&lzw) && gif_put_trailer(sink, context);
  }
  std::uint8_t dense_table[768] = {};
  for (int i = 0; i < colours; ++i)
    std::memcpy(dense_table + 3 * i, table + 3 * canvas_index[i], 3);
  const std::size_t table_bytes = std::size_t{3} << dense_bits;
  std::uint8_t block[gif_index_block_most];
  const std::size_t block_bytes = gif_put_index_block(
      block, canvas_index, colours, gif_table_check(dense_table, table_bytes));
  if (!gif_put_screen(sink, context, true, w, h, dense_table, dense_bits) ||
      !sink(context, block, block_bytes) ||
      !gif_put_frame(sink, context, 0, 0, w, h, 0, nullptr))
    return false;
  lzw_encoder lzw;
  lzw_begin(&lzw, dense_bits, sink, context);
  for (std::size_t from = 0; from < count; from += dense_chunk.size()) {
    const std::size_t n = std::min(dense_chunk.size(), count - from);
    for (std::size_t i = 0; i < n; ++i) dense_chunk[i] = used[pixels[from + i]];
    lzw_add(&lzw, dense_chunk.data(), n);
  }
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
