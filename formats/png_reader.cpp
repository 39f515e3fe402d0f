// show_png: libpng's row-by-row reader into a fixed staging area of the canvas's
// size, mapped to the palette in force as the rows arrive, and drawn in one go once
// the file has decoded to its end.
#include "formats/png_reader.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "formats/nearest_colour.h"
#include "formats/regular_file.h"
#include "kit/kit.h"

namespace duvo {

namespace {

// Where the bytes come from: a file (fd >= 0) or memory.
struct png_source {
  int fd;
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t at;
  bool read_failed;       // the file could not be read, as opposed to ending early
  std::size_t unchecked;  // bytes read since a close request was last looked for
};

// A close request is looked for after this many bytes read and this many rows
// decoded, so no picture, however large, holds the program for long.
constexpr std::size_t bytes_between_quit_checks = 1024 * 1024;
constexpr png_uint_32 rows_between_quit_checks = 64;

// One decoded row: indices, or red, green, blue, alpha.
std::array<std::uint8_t, std::size_t{png_widest} * 4> row;
// The part of the picture that lands on the canvas, row-major at the canvas's
// stride, and whether each pixel is drawn (alpha at least half).
std::array<std::uint8_t, page_size> staged;
std::array<std::uint8_t, page_size> drawn;
int staged_width = 0, staged_height = 0;
// Whether some staged pixel is not drawn; if none is, the mask is not consulted.
bool some_hidden = false;
// A palette picture's index -> the canvas's colour index, and its opacity; plain
// when every index is itself and drawn, so rows are copied as they come.
std::array<std::uint8_t, 256> index_colour;
std::array<std::uint8_t, 256> index_drawn;
bool indices_plain = false;

void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Nothing is logged; a warning never stops a read.
void on_warning(png_structp, png_const_charp) {}

// Fewer bytes than libpng asks for means the data ends early: an error at once,
// however much the header promised.
void read_bytes(png_structp png, png_bytep out, std::size_t n) {
  auto* s = static_cast<png_source*>(png_get_io_ptr(png));
  std::size_t got = 0;
  if (s->fd >= 0) {
    while (got < n) {
      const ssize_t r = ::read(s->fd, out + got, n - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) s->read_failed = true;
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
  } else {
    got = std::min(n, s->size - s->at);
    if (got > 0) std::memcpy(out, s->bytes + s->at, got);
    s->at += got;
  }
  if (got != n) png_error(png, "ends early");
  s->unchecked += got;
  if (s->unchecked >= bytes_between_quit_checks) {
    s->unchecked = 0;
    if (quit_requested()) png_error(png, "closed");
  }
}

void map_palette(png_structp png, png_infop info) {
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count) == 0) count = 0;
  png_bytep alpha = nullptr;
  int alpha_count = 0;
  if (png_get_tRNS(png, info, &alpha, &alpha_count, nullptr) == 0) alpha_count = 0;
  // A picture in the palette in force (every one saved here) keeps its indices,
  // even where two entries share a colour.
  const std::uint8_t* force = palette_in_force();
  bool same = true;
  for (int i = 0; i < count && same; ++i) {
    same = colours[i].red == component_to_8_bits(force[3 * i]) &&
           colours[i].green == component_to_8_bits(force[3 * i + 1]) &&
           colours[i].blue == component_to_8_bits(force[3 * i + 2]);
  }
  indices_plain = same;
  for (int i = 0; i < 256; ++i) {
    if (same) {
      index_colour[i] = static_cast<std::uint8_t>(i);
    } else if (i < count) {
      index_colour[i] =
          nearest_colour(colours[i].red, colours[i].green, colours[i].blue);
    } else {
      index_colour[i] = nearest_colour(0, 0, 0);  // an index beyond the palette
    }
    index_drawn[i] = i < alpha_count ? alpha[i] >= 128 : 1;
    if (index_drawn[i] == 0) indices_plain = false;
  }
}

// Columns first, first + step, ... of image row y, as far as the canvas reaches.
// Every pixel on the canvas is staged by some row (and pass), so the mask needs no
// clearing first.
void stage_columns(int y, int first, int step, bool indexed) {
  std::uint8_t* to = staged.data() + y * screen_width;
  std::uint8_t* shows = drawn.data() + y * screen_width;
  if (indexed && indices_plain) {
    if (step == 1) {
      std::memcpy(to, row.data(), static_cast<std::size_t>(staged_width));
    } else {
      for (int x = first; x < staged_width; x += step) to[x] = row[x];
    }
    return;
  }
  bool hidden = false;
  for (int x = first; x < staged_width; x += step) {
    if (indexed) {
      to[x] = index_colour[row[x]];
      shows[x] = index_drawn[row[x]];
    } else {
      const std::uint8_t* p = row.data() + 4 * x;
      shows[x] = p[3] >= 128;
      if (shows[x]) to[x] = nearest_colour(p[0], p[1], p[2]);
    }
    hidden = hidden || shows[x] == 0;
  }
  some_hidden = some_hidden || hidden;
}

// The whole decode. libpng leaves it by a jump on any error, so it holds nothing
// that would need destroying.
void decode_rows(png_structp png, png_infop info) {
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, type = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &type, &interlace, nullptr, nullptr);
  const bool indexed = type == PNG_COLOR_TYPE_PALETTE;
  if (indexed) {
    png_set_packing(png);  // one index a byte
    map_palette(png, info);
  } else {
    // Everything else as 8-bit red, green, blue, alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const std::size_t pixel_bytes = indexed ? 1 : 4;
  if (width > png_widest || png_get_rowbytes(png, info) != width * pixel_bytes)
    png_error(png, "unexpected row layout");
  staged_width = static_cast<int>(std::min<png_uint_32>(width, screen_width));
  staged_height = static_cast<int>(std::min<png_uint_32>(height, screen_height));
  // Every row is decoded, so the file is checked to its end; only those on the
  // canvas are kept. With interlacing, libpng writes each pass's pixels into the
  // row at their own columns, and only those are taken.
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      if (y % rows_between_quit_checks == 0 && quit_requested())
        png_error(png, "closed");
      png_read_row(png, row.data(), nullptr);
      if (y >= static_cast<png_uint_32>(staged_height)) continue;
      if (passes == 1) {
        stage_columns(static_cast<int>(y), 0, 1, indexed);
      } else if (PNG_ROW_IN_INTERLACE_PASS(y, pass)) {
        stage_columns(static_cast<int>(y), PNG_PASS_START_COL(pass),
                      1 << PNG_PASS_COL_SHIFT(pass), indexed);
      }
    }
  }
  png_read_end(png, nullptr);
}

// The one place libpng jumps back to.
bool decode_guarded(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  decode_rows(png, info);
  return true;
}

std::int16_t read_source(png_source* source) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (png == nullptr) return 2;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return 2;
  }
  png_set_user_limits(png, png_widest, png_tallest);
  png_set_chunk_cache_max(png, png_chunks_kept);
  png_set_chunk_malloc_max(png, png_chunk_bytes);
  // Only the chunks that make the picture are kept (header, palette, transparency,
  // data, end); every other is skipped past, its CRC still checked, so no text or
  // profile a small file inflates to megabytes takes memory.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_read_fn(png, source, read_bytes);
  // Every chunk's CRC is checked, so zlib's own checksum of the same bytes adds
  // nothing but a fifth of the decoding time.
#ifdef PNG_IGNORE_ADLER32
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  begin_nearest_colours(palette_in_force());
  staged_width = staged_height = 0;
  some_hidden = indices_plain = false;
  const bool whole = decode_guarded(png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!whole) return source->read_failed ? 1 : 2;
  // Pixels not drawn keep their colours.
  put_rows(staged.data(), some_hidden ? drawn.data() : nullptr, screen_width, 0, 0,
           static_cast<std::int16_t>(staged_width),
           static_cast<std::int16_t>(staged_height));
  return 0;
}

}  // namespace

std::int16_t show_png(const char* name) {
  int fd;
  const std::int16_t opened = open_regular_file(name, &fd);
  if (opened != 0) return opened;
  png_source source = {fd, nullptr, 0, 0, false, 0};
  const std::int16_t result = read_source(&source);
  ::close(fd);
  return result;
}

std::int16_t show_png_bytes(const std::uint8_t* bytes, std::size_t size) {
  png_source source = {-1, bytes, size, 0, false, 0};
  return read_source(&source);
}

}  // namespace duvo
