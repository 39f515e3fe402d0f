// The GIF side of a build without giflib (the web page's, until it has one): a GIF
// name is refused the way a broken file is ("not a GIF..." to a load, "not
// saved..." to a save), and nothing is drawn or written.
#include "formats/canvas_file.h"
#include "formats/gif_reader.h"
#include "formats/gif_writer.h"

namespace duvo {

std::int16_t show_gif(const char*) { return 2; }

std::int16_t show_gif_bytes(const std::uint8_t*, std::size_t) { return 2; }

bool gif_encode(const std::uint8_t*, std::uint32_t, std::uint32_t, const std::uint8_t*,
                gif_sink, void*) {
  return false;
}

bool gif_canvas(const encoded_canvas&, canvas_sink, void*) { return false; }

std::int16_t make_gif(const char*) { return 1; }

}  // namespace duvo
