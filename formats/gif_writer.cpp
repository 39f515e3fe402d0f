// gif_encode and make_gif: giflib's row-by-row writer, its bytes going to a sink;
// for a save, the one atomic file.
#include "formats/gif_writer.h"

#include <gif_lib.h>

#include "formats/canvas_file.h"
#include "kit/kit.h"
#include "kit/palette_bits.h"
#include "state/budgets.h"

namespace duvo {

namespace {

struct gif_target {
  gif_sink sink;
  void* context;
};

// giflib takes fewer bytes than it gave as a failed write.
int write_bytes(GifFileType* gif, const GifByteType* bytes, int size) {
  const auto* t = static_cast<const gif_target*>(gif->UserData);
  if (size <= 0) return 0;
  return t->sink(t->context, bytes, static_cast<std::size_t>(size)) ? size : 0;
}

// The screen, its colour table and the one frame, whose rows go out as they are.
bool encode_frame(GifFileType* gif, const std::uint8_t* pixels, int width, int height,
                  const std::uint8_t* palette) {
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i].Red = component_to_8_bits(palette[3 * i]);
    colours[i].Green = component_to_8_bits(palette[3 * i + 1]);
    colours[i].Blue = component_to_8_bits(palette[3 * i + 2]);
  }
  ColorMapObject* table = GifMakeMapObject(256, colours);
  if (table == nullptr) return false;
  // The screen keeps its own copy of the table.
  const bool begun =
      EGifPutScreenDesc(gif, width, height, 8, 0, table) != GIF_ERROR &&
      EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
  GifFreeMapObject(table);
  if (!begun) return false;
  for (int y = 0; y < height; ++y) {
    // giflib only reads the row, but its prototype takes it as writable.
    auto* line =
        const_cast<GifPixelType*>(pixels + static_cast<std::size_t>(y) * width);
    if (EGifPutLine(gif, line, width) == GIF_ERROR) return false;
  }
  return true;
}

}  // namespace

bool gif_encode(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                const std::uint8_t* palette, gif_sink sink, void* context) {
  if (pixels == nullptr || palette == nullptr || sink == nullptr || width == 0 ||
      height == 0 || width > gif_widest || height > gif_tallest)
    return false;
  gif_target target = {sink, context};
  int error = 0;
  GifFileType* gif = EGifOpen(&target, write_bytes, &error);
  if (gif == nullptr) return false;
  const bool framed = encode_frame(gif, pixels, static_cast<int>(width),
                                   static_cast<int>(height), palette);
  // Closing writes the trailer, and frees the file whatever happened before.
  const bool closed = EGifCloseFile(gif, &error) != GIF_ERROR;
  return framed && closed;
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
