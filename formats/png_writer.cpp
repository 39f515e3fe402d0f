// png_encode and make_png: libpng's row-by-row writer, its bytes going to a sink;
// for a save, the one atomic file.
#include "formats/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>

#include "formats/canvas_file.h"
#include "formats/nearest_colour.h"
#include "formats/png_reader.h"
#include "kit/kit.h"
#include "state/budgets.h"

namespace duvo {

namespace {

struct png_target {
  const std::uint8_t* pixels;
  std::uint32_t width, height;
  const std::uint8_t* palette;
  png_sink sink;
  void* context;
};

// libpng's and zlib's memory for one encode, taken in turn and given back all at
// once when the next encode starts: no heap, and no fresh pages mapped and faulted
// in at every save, which cost as much as a fifth of a small picture's coding.
alignas(std::max_align_t) std::uint8_t arena[png_write_arena_bytes];
std::size_t arena_used = 0;

png_voidp arena_take(png_structp, png_alloc_size_t size) {
  constexpr std::size_t align = alignof(std::max_align_t);
  const std::size_t rounded = (size + align - 1) / align * align;
  if (rounded < size || rounded > sizeof arena - arena_used) return nullptr;
  png_voidp p = arena + arena_used;
  arena_used += rounded;
  return p;
}
void arena_give_back(png_structp, png_voidp) {}

void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

void write_bytes(png_structp png, png_bytep bytes, std::size_t size) {
  const auto* t = static_cast<const png_target*>(png_get_io_ptr(png));
  if (!t->sink(t->context, bytes, size)) png_error(png, "cannot write");
}
// The atomic file syncs once, at its commit.
void flush_bytes(png_structp) {}

// The whole encode; libpng leaves it by a jump on any error, so it holds nothing
// that would need destroying.
void encode_rows(png_structp png, png_infop info, const png_target* t) {
  png_set_IHDR(png, info, t->width, t->height, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i].red = component_to_8_bits(t->palette[3 * i]);
    colours[i].green = component_to_8_bits(t->palette[3 * i + 1]);
    colours[i].blue = component_to_8_bits(t->palette[3 * i + 2]);
  }
  png_set_PLTE(png, info, colours, 256);
  // zlib's default level (6), no filter (libpng's choice for a palette picture): the
  // same stream as Pillow's default writes, where level 3 made paintings 10 % larger.
  // Its largest hash, and IDAT chunks of 64 KiB, so the sink is called less often.
  png_set_compression_level(png, 6);
  png_set_compression_mem_level(png, 9);
  png_set_compression_buffer_size(png, 65536);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < t->height; ++y)
    png_write_row(png, t->pixels + std::size_t{y} * t->width);
  png_write_end(png, info);
}

// The one place libpng jumps back to.
bool encode_guarded(png_structp png, png_infop info, const png_target* t) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  encode_rows(png, info, t);
  return true;
}

}  // namespace

bool png_encode(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                const std::uint8_t* palette, png_sink sink, void* context) {
  if (pixels == nullptr || palette == nullptr || sink == nullptr || width == 0 ||
      height == 0 || width > png_widest || height > png_tallest)
    return false;
  arena_used = 0;
  png_structp png =
      png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning,
                                nullptr, arena_take, arena_give_back);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  const png_target target = {pixels, width, height, palette, sink, context};
  bool whole = false;
  if (info != nullptr) {
    png_set_write_fn(png, const_cast<png_target*>(&target), write_bytes, flush_bytes);
    whole = encode_guarded(png, info, &target);
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return whole;
}

bool png_canvas(const encoded_canvas& canvas, canvas_sink sink, void* context) {
  return png_encode(canvas.pixels, screen_width, screen_height, canvas.palette, sink,
                    context);
}

std::int16_t make_png(const char* name) {
  if (name == nullptr || name[0] == '\0') return 1;
  const encoded_canvas canvas = {page_pixels(active_page()), palette_in_force()};
  return write_encoded_canvas(name, png_canvas, canvas) == 0 ? 0 : 1;
}

}  // namespace duvo
