// The web build's PNG side: there is no libpng for the page, so a PNG name is
// refused the way a broken file is ("not a PNG..." to a load, "not saved..." to a
// save), and nothing is drawn or written.
#include "formats/png_reader.h"
#include "formats/png_writer.h"

namespace duvo {

std::int16_t show_png(const char*) { return 2; }

std::int16_t show_png_bytes(const std::uint8_t*, std::size_t) { return 2; }

bool png_encode(const std::uint8_t*, std::uint32_t, std::uint32_t, const std::uint8_t*,
                png_sink, void*) {
  return false;
}

std::int16_t make_png(const char*) { return 1; }

}  // namespace duvo
