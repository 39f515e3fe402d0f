// make_png: libpng's row-by-row writer, its bytes going to the one atomic file.
#include "files/png_writer.h"

#include <png.h>

#include <csetjmp>

#include "files/nearest_colour.h"
#include "platform/atomic_file.h"
#include "platform/kit.h"

namespace duvo {

namespace {

void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

void write_bytes(png_structp png, png_bytep bytes, std::size_t size) {
  if (!atomic_file_write(nullptr, bytes, size)) png_error(png, "cannot write");
}
// The atomic file syncs once, at its commit.
void flush_bytes(png_structp) {}

// The whole encode; libpng leaves it by a jump on any error, so it holds nothing
// that would need destroying.
void encode_rows(png_structp png, png_infop info) {
  png_set_write_fn(png, nullptr, write_bytes, flush_bytes);
  png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  const std::uint8_t* palette = palette_in_force();
  for (int i = 0; i < 256; ++i) {
    colours[i].red = component_to_8_bits(palette[3 * i]);
    colours[i].green = component_to_8_bits(palette[3 * i + 1]);
    colours[i].blue = component_to_8_bits(palette[3 * i + 2]);
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  const std::uint8_t* page = page_pixels(active_page());
  for (int y = 0; y < screen_height; ++y) png_write_row(png, page + y * screen_width);
  png_write_end(png, info);
}

// The one place libpng jumps back to.
bool encode_guarded(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  encode_rows(png, info);
  return true;
}

}  // namespace

std::int16_t make_png(const char* name) {
  if (name == nullptr || name[0] == '\0') return 1;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (png == nullptr) return 1;
  png_infop info = png_create_info_struct(png);
  bool whole = false;
  if (info != nullptr && atomic_file_begin(name)) {
    whole = encode_guarded(png, info);
    if (!whole) atomic_file_abandon();
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return whole && atomic_file_commit() ? 0 : 1;
}

}  // namespace duvo
