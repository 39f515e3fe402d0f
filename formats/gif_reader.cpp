// show_gif: giflib read record by record through a fixed buffer: the extensions
// before the first frame are passed over (the last graphics control names its
// transparent index, duvo's index block is kept), the frame's size is checked
// before a row is decoded, and its rows are mapped to the palette in force into a
// staging area of the canvas's size, drawn in one go once the frame has decoded to
// its end.
#include "formats/gif_reader.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "formats/gif_index_block.h"
#include "formats/gif_lzw.h"
#include "formats/nearest_colour.h"
#include "formats/regular_file.h"
#include "kit/kit.h"

namespace duvo {

namespace {

// Where the bytes come from: a file (fd >= 0) through the read buffer, or memory.
struct gif_source {
  int fd;
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t at;             // the next byte of memory, or of the read buffer
  std::size_t held;           // the bytes the read buffer holds
  bool read_failed;           // the file could not be read, as opposed to ending early
  std::size_t unchecked;      // bytes read since a close request was last looked for
  std::uint8_t signature[6];  // the file's first bytes, as they pass
  std::size_t passed;         // bytes handed to giflib, up to 6
};

// A close request is looked for after this many bytes read and this many rows
// decoded, so no picture, however large, holds the program for long.
constexpr std::size_t bytes_between_quit_checks = 1024 * 1024;
constexpr int rows_between_quit_checks = 64;

std::array<std::uint8_t, file_read_buffer_bytes> buffer;
// One decoded row of the frame's indices.
std::array<std::uint8_t, gif_widest> row;
// A frame of up to gif_whole_frame_pixels (any the program writes) is decoded whole
// by duvo's own LZW decoder, which copies each string from where it came out
// before; a larger one a row at a time by giflib's.
std::array<std::uint8_t, gif_whole_frame_pixels> frame_pixels;
// The part of the frame that lands on the canvas, at its place and the canvas's
// stride, and whether each pixel is drawn (not the transparent index).
std::array<std::uint8_t, page_size> staged;
std::array<std::uint8_t, page_size> drawn;
int staged_left = 0, staged_top = 0, staged_right = 0, staged_bottom = 0;
// Whether some staged pixel is not drawn; if none is, the mask is not consulted.
bool some_hidden = false;
// The frame's index -> the canvas's colour index, and whether it is drawn; plain
// when every index is itself and drawn, so rows are copied as they come.
std::array<std::uint8_t, 256> index_colour;
std::array<std::uint8_t, 256> index_drawn;
bool indices_plain = false;
// No index is transparent, so the mask is never written.
bool all_drawn = false;
// Whether the frame's table is the palette in force, entry for entry, and its size.
bool table_in_force = false;
int table_count = 0;
// duvo's index block, if one came before the frame, and the canvas index of each
// file index it gives when it belongs to the frame's table (block_count of them).
gif_index_reader index_block;
std::array<std::uint8_t, 256> block_index;
int block_count = 0;

// Fewer bytes than giflib asks for means the data ends early, which giflib takes as
// an error at once, however much the header promised; so does a close request.
int read_bytes(GifFileType* gif, GifByteType* out, int n) {
  auto* s = static_cast<gif_source*>(gif->UserData);
  if (n <= 0) return 0;
  const auto want = static_cast<std::size_t>(n);
  std::size_t got = 0;
  if (s->fd >= 0) {
    while (got < want) {
      if (s->at == s->held) {
        const ssize_t r = ::read(s->fd, buffer.data(), buffer.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) s->read_failed = true;
        if (r <= 0) break;
        s->at = 0;
        s->held = static_cast<std::size_t>(r);
      }
      const std::size_t k = std::min(want - got, s->held - s->at);
      std::memcpy(out + got, buffer.data() + s->at, k);
      s->at += k;
      got += k;
    }
  } else {
    got = std::min(want, s->size - s->at);
    if (got > 0) std::memcpy(out, s->bytes + s->at, got);
    s->at += got;
  }
  for (std::size_t i = 0; i < got && s->passed < sizeof s->signature; ++i)
    s->signature[s->passed++] = out[i];
  s->unchecked += got;
  if (s->unchecked >= bytes_between_quit_checks) {
    s->unchecked = 0;
    if (quit_requested()) return 0;
  }
  return static_cast<int>(got);
}

void map_colours(const ColorMapObject* table, int transparent) {
  const int count = std::clamp(table->ColorCount, 0, 256);
  // A frame in the palette in force (every one saved here) keeps its indices, even
  // where two entries share a colour.
  const std::uint8_t* force = palette_in_force();
  bool same = true;
  for (int i = 0; i < count && same; ++i) {
    const GifColorType& c = table->Colors[i];
    same = c.Red == component_to_8_bits(force[3 * i]) &&
           c.Green == component_to_8_bits(force[3 * i + 1]) &&
           c.Blue == component_to_8_bits(force[3 * i + 2]);
  }
  indices_plain = same && count == 256 && transparent < 0;
  all_drawn = transparent < 0;
  table_in_force = same && transparent < 0;
  table_count = count;
  for (int i = 0; i < 256; ++i) {
    if (i >= count) {
      index_colour[i] = nearest_colour(0, 0, 0);  // an index beyond the table
    } else if (same) {
      index_colour[i] = static_cast<std::uint8_t>(i);
    } else {
      const GifColorType& c = table->Colors[i];
      index_colour[i] = nearest_colour(c.Red, c.Green, c.Blue);
    }
    index_drawn[i] = i != transparent;
  }
}

// How many file indices the index block gives back for the frame's table: none
// unless it is whole, its check is the table's, and each file index's colour is
// the palette in force's at the canvas index it names (else, as for any table, the
// nearest colours are the truer picture).
int block_indices(const ColorMapObject* table) {
  if (index_block.blocks == 0) return 0;
  const int count = std::clamp(table->ColorCount, 0, 256);
  std::uint8_t bytes[768];
  for (int i = 0; i < count; ++i) {
    bytes[3 * i] = table->Colors[i].Red;
    bytes[3 * i + 1] = table->Colors[i].Green;
    bytes[3 * i + 2] = table->Colors[i].Blue;
  }
  const int n = gif_index_map(index_block, bytes, count, block_index.data());
  const std::uint8_t* force = palette_in_force();
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c)
      if (bytes[3 * i + c] != component_to_8_bits(force[3 * block_index[i] + c]))
        return 0;
  return n;
}

// A frame the block may name is decoded through a permutation of the indices: its
// file indices come out as the canvas indices it names, the others as those it
// names none of, in order. A frame whose every index the block names is then drawn
// as it came out; any other is mapped back through the same permutation.
std::array<std::uint8_t, 256> roots;

void begin_roots() {
  std::array<bool, 256> named{};
  for (int i = 0; i < block_count; ++i) {
    roots[i] = block_index[i];
    named[block_index[i]] = true;
  }
  int next = 0;
  for (int i = block_count; i < 256; ++i) {
    while (named[next]) ++next;
    roots[i] = static_cast<std::uint8_t>(next++);
  }
}

void end_roots(int largest) {
  const bool named = largest < block_count;
  const std::array<std::uint8_t, 256> colour = index_colour, shown = index_drawn;
  for (int i = 0; i < 256; ++i) {
    index_colour[roots[i]] = named && i < block_count ? roots[i] : colour[i];
    index_drawn[roots[i]] = shown[i];
  }
  indices_plain = named && all_drawn;
}

// The frame's row that the n-th row of its data is: interlaced data comes as every
// eighth row from 0, every eighth from 4, every fourth from 2, every second from 1.
int frame_row(int n, int height, bool interlaced) {
  if (!interlaced) return n;
  static constexpr int first[4] = {0, 4, 2, 1};
  static constexpr int step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const int rows =
        height > first[pass] ? (height - first[pass] + step[pass] - 1) / step[pass] : 0;
    if (n < rows) return first[pass] + n * step[pass];
    n -= rows;
  }
  return height;  // not reached: the frame has height rows of data
}

// The frame's row y (of the frame), its indices at row, onto the staging area, as far
// as the canvas reaches.
void stage_row(const std::uint8_t* row, int y, int frame_left, int frame_top) {
  const int canvas_y = frame_top + y;
  if (canvas_y >= staged_bottom || staged_left >= staged_right) return;
  std::uint8_t* to = staged.data() + canvas_y * screen_width;
  std::uint8_t* shows = drawn.data() + canvas_y * screen_width;
  // The row's pixel x - frame_left is the canvas's pixel x.
  const std::uint8_t* from = row + (staged_left - frame_left);
  if (indices_plain) {
    std::memcpy(to + staged_left, from,
                static_cast<std::size_t>(staged_right - staged_left));
    return;
  }
  if (all_drawn) {
    for (int x = staged_left; x < staged_right; ++x, ++from)
      to[x] = index_colour[*from];
    return;
  }
  bool hidden = false;
  for (int x = staged_left; x < staged_right; ++x, ++from) {
    to[x] = index_colour[*from];
    shows[x] = index_drawn[*from];
    hidden = hidden || shows[x] == 0;
  }
  some_hidden = some_hidden || hidden;
}

// The first frame, its descriptor just announced: every row is decoded, so the frame
// is checked to its end; only those on the canvas are kept.
bool decode_frame(GifFileType* gif, int transparent) {
  if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
  const GifImageDesc& d = gif->Image;
  if (d.Width <= 0 || d.Height <= 0 ||
      static_cast<std::uint32_t>(d.Width) > gif_widest ||
      static_cast<std::uint32_t>(d.Height) > gif_tallest || d.Left < 0 || d.Top < 0)
    return false;
  const ColorMapObject* table = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
  if (table == nullptr || table->Colors == nullptr) return false;
  map_colours(table, transparent);
  block_count = block_indices(table);
  staged_left = std::min(d.Left, screen_width);
  staged_top = std::min(d.Top, screen_height);
  staged_right = std::min(d.Left + d.Width, screen_width);
  staged_bottom = std::min(d.Top + d.Height, screen_height);
  const std::size_t pixels = static_cast<std::size_t>(d.Width) * d.Height;
  if (pixels <= gif_whole_frame_pixels) {
    int code_size = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR) return false;
    // Codes no wider than the table: every index is in it, so rows in the palette in
    // force are copied as they come.
    if (table_in_force && code_size <= 8 && 1 << code_size <= table_count)
      indices_plain = true;
    lzw_decoder lzw;
    lzw_decode_begin(&lzw, code_size, frame_pixels.data(), pixels);
    if (block_count > 0) {
      begin_roots();
      lzw.roots = roots.data();
    }
    // Every block to the frame's end, each as long as its first byte says.
    while (block != nullptr) {
      lzw_decode(&lzw, block + 1, block[0]);
      if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
    }
    if (!lzw_decode_whole(lzw)) return false;
    if (block_count > 0) end_roots(lzw.largest);
    for (int n = 0; n < d.Height; ++n) {
      stage_row(frame_pixels.data() + static_cast<std::size_t>(n) * d.Width,
                frame_row(n, d.Height, d.Interlace), d.Left, d.Top);
    }
    return true;
  }
  for (int n = 0; n < d.Height; ++n) {
    if (n % rows_between_quit_checks == 0 && quit_requested()) return false;
    if (DGifGetLine(gif, row.data(), d.Width) == GIF_ERROR) return false;
    stage_row(row.data(), frame_row(n, d.Height, d.Interlace), d.Left, d.Top);
  }
  return true;
}

// The records up to the first frame: extensions are read through, and the last
// graphics control before the frame says which index is transparent.
bool decode_first_frame(GifFileType* gif) {
  int transparent = -1;
  for (std::uint32_t records = 0; records <= gif_records_before_frame; ++records) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) return decode_frame(gif, transparent);
    // The trailer before any frame, or no record at all.
    if (type != EXTENSION_RECORD_TYPE) return false;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
    // A block begins with its length; a graphics control's is 4: flags, delay (2),
    // the transparent index.
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
      transparent = (block[1] & 1) != 0 ? block[4] : -1;
    const bool ours = code == APPLICATION_EXT_FUNC_CODE && gif_index_block_named(block);
    if (ours) ++index_block.blocks;
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
      if (ours && block != nullptr)
        gif_index_reader_add(&index_block, block + 1, block[0]);
    }
  }
  return false;
}

std::int16_t read_source(gif_source* source) {
  int error = 0;
  GifFileType* gif = DGifOpen(source, read_bytes, &error);
  if (gif == nullptr) return source->read_failed ? 1 : 2;
  begin_nearest_colours(palette_in_force());
  staged_left = staged_top = staged_right = staged_bottom = 0;
  some_hidden = indices_plain = false;
  gif_index_reader_begin(&index_block);
  block_count = 0;
  // giflib looks at "GIF" alone; the two versions there are are the whole signature.
  const bool signed_gif = std::memcmp(source->signature, "GIF87a", 6) == 0 ||
                          std::memcmp(source->signature, "GIF89a", 6) == 0;
  const bool whole = signed_gif && gif->SWidth >= 0 && gif->SHeight >= 0 &&
                     static_cast<std::uint32_t>(gif->SWidth) <= gif_widest &&
                     static_cast<std::uint32_t>(gif->SHeight) <= gif_tallest &&
                     decode_first_frame(gif);
  DGifCloseFile(gif, &error);
  if (!whole) return source->read_failed ? 1 : 2;
  if (staged_left < staged_right && staged_top < staged_bottom) {
    // Pixels not drawn keep their colours.
    const int offset = staged_top * screen_width + staged_left;
    put_rows(staged.data() + offset, some_hidden ? drawn.data() + offset : nullptr,
             screen_width, static_cast<std::int16_t>(staged_left),
             static_cast<std::int16_t>(staged_top),
             static_cast<std::int16_t>(staged_right - staged_left),
             static_cast<std::int16_t>(staged_bottom - staged_top));
  }
  return 0;
}

}  // namespace

std::int16_t show_gif(const char* name) {
  int fd;
  const std::int16_t opened = open_regular_file(name, &fd);
  if (opened != 0) return opened;
  gif_source source = {fd, nullptr, 0, 0, 0, false, 0, {}, 0};
  const std::int16_t result = read_source(&source);
  ::close(fd);
  return result;
}

std::int16_t show_gif_bytes(const std::uint8_t* bytes, std::size_t size) {
  gif_source source = {-1, bytes, size, 0, 0, false, 0, {}, 0};
  return read_source(&source);
}

}  // namespace duvo
