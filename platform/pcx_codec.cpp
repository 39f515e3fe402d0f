// The PCX codec: header fields, run-length rows and the palette, on bytes alone.
#include "platform/pcx_codec.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/kit.h"

namespace duvo {

namespace {

std::uint16_t read_word(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

void write_word(std::uint8_t* p, int v) {
  p[0] = static_cast<std::uint8_t>(v & 0xff);
  p[1] = static_cast<std::uint8_t>((v >> 8) & 0xff);
}

// Places count copies of value from the decoder's position on, row after row.
void place_run(pcx_decoder* d, std::uint8_t value, int count, std::uint8_t* page) {
  while (count > 0 && !d->done) {
    const int n = std::min(count, d->line_length - d->column);
    // The pixel columns of this stretch, as page columns up to 319.
    const int x0 = d->left + d->column;
    const int x1 =
        std::min(d->left + std::min(d->column + n, d->pixels) - 1, screen_width - 1);
    if (page != nullptr && x0 <= x1) {
      // row <= last_row keeps y on the page.
      const int y = d->top + d->row;
      std::memset(page + y * screen_width + x0, value,
                  static_cast<std::size_t>(x1 - x0 + 1));
    }
    d->column += n;
    count -= n;
    if (d->column == d->line_length) {
      d->column = 0;
      if (++d->row > d->last_row) d->done = true;
    }
  }
}

}  // namespace

bool pcx_read_header(const std::uint8_t* bytes, std::size_t size, pcx_header* out) {
  if (bytes == nullptr || size < pcx_header_size || bytes[0] != pcx_manufacturer)
    return false;
  out->manufacturer = bytes[0];
  out->version = bytes[1];
  out->encoding = bytes[2];
  out->bits_per_pixel = bytes[3];
  out->xmin = read_word(bytes + 4);
  out->ymin = read_word(bytes + 6);
  out->xmax = read_word(bytes + 8);
  out->ymax = read_word(bytes + 10);
  out->hres = read_word(bytes + 12);
  out->vres = read_word(bytes + 14);
  out->planes = bytes[65];
  out->bytes_per_line = read_word(bytes + 66);
  out->palette_info = read_word(bytes + 68);
  return true;
}

bool pcx_palette_expected(const pcx_header& h, std::uint64_t file_size) {
  return h.version >= 5 && file_size >= pcx_header_size + pcx_palette_size;
}

bool pcx_read_palette(const std::uint8_t* tail, std::uint8_t* palette) {
  if (tail[0] != pcx_palette_marker) return false;
  // The file holds 8-bit components; the display keeps their top six bits.
  for (int i = 0; i < 768; ++i) palette[i] = tail[1 + i] >> 2;
  return true;
}

void pcx_decode_start(pcx_decoder* d, const pcx_header& h) {
  const int width = h.xmax >= h.xmin ? h.xmax - h.xmin + 1 : 0;
  d->left = h.xmin;
  d->top = h.ymin;
  d->line_length = h.planes * h.bytes_per_line;
  d->pixels = std::min(width, d->line_length);
  // Rows below row 239 are never drawn, so decoding ends with the last one above.
  d->last_row =
      h.ymax >= h.ymin ? std::min<int>(h.ymax, screen_height - 1) - h.ymin : -1;
  d->row = 0;
  d->column = 0;
  d->pending_count = 0;
  // No row on the page, or rows of no bytes: nothing is there to decode.
  d->done = d->last_row < 0 || d->line_length == 0;
}

bool pcx_decode(pcx_decoder* d, const std::uint8_t* data, std::size_t size,
                std::uint8_t* page) {
  std::size_t i = 0;
  while (!d->done && i < size) {
    const std::uint8_t b = data[i++];
    if (d->pending_count != 0) {
      const int count = d->pending_count - 192;
      d->pending_count = 0;
      place_run(d, b, count, page);
    } else if (b >= 192) {
      // A count in its low six bits for the byte that follows, maybe in the next chunk.
      d->pending_count = b;
    } else {
      place_run(d, b, 1, page);
    }
  }
  return d->done;
}

std::int16_t pcx_show(const std::uint8_t* file, std::size_t size, std::uint8_t* page,
                      std::uint8_t* palette, bool* complete) {
  pcx_header h;
  if (!pcx_read_header(file, size, &h)) return 2;
  if (palette != nullptr && pcx_palette_expected(h, size))
    pcx_read_palette(file + size - pcx_palette_size, palette);
  pcx_decoder d;
  pcx_decode_start(&d, h);
  pcx_decode(&d, file + pcx_header_size, size - pcx_header_size, page);
  if (complete != nullptr) *complete = d.done;
  return 0;
}

pcx_header pcx_picture_header(int minx, int maxx, int miny, int maxy) {
  const int width = maxx - minx + 1;
  pcx_header h{};
  h.manufacturer = pcx_manufacturer;
  h.version = 5;
  h.encoding = 1;  // run-length
  h.bits_per_pixel = 8;
  h.xmin = static_cast<std::uint16_t>(minx);
  h.ymin = static_cast<std::uint16_t>(miny);
  h.xmax = static_cast<std::uint16_t>(maxx);
  h.ymax = static_cast<std::uint16_t>(maxy);
  h.hres = screen_width;
  h.vres = screen_height;
  h.planes = 1;
  // Rows are an even number of bytes long.
  h.bytes_per_line = static_cast<std::uint16_t>(width + (width & 1));
  h.palette_info = 1;
  return h;
}

void pcx_write_header(const pcx_header& h, std::uint8_t* out) {
  std::memset(out, 0, pcx_header_size);
  out[0] = h.manufacturer;
  out[1] = h.version;
  out[2] = h.encoding;
  out[3] = h.bits_per_pixel;
  write_word(out + 4, h.xmin);
  write_word(out + 6, h.ymin);
  write_word(out + 8, h.xmax);
  write_word(out + 10, h.ymax);
  write_word(out + 12, h.hres);
  write_word(out + 14, h.vres);
  // 16..63: the 16-colour map, and 64: reserved, all 0.
  out[65] = h.planes;
  write_word(out + 66, h.bytes_per_line);
  write_word(out + 68, h.palette_info);
  write_word(out + 70, screen_width);
  write_word(out + 72, screen_height);
  // 74..127: filler, 0.
}

std::size_t pcx_encode_row(const std::uint8_t* pixels, std::size_t width,
                           std::uint8_t* out) {
  const std::size_t length = width + (width & 1);
  auto byte_at = [&](std::size_t i) -> std::uint8_t {
    return i < width ? pixels[i] : 0;
  };
  std::size_t n = 0;
  for (std::size_t i = 0; i < length;) {
    const std::uint8_t v = byte_at(i);
    std::size_t run = 1;
    while (run < 63 && i + run < length && byte_at(i + run) == v) ++run;
    // A lone byte below 192 stands for itself; anything else needs a count.
    if (run == 1 && v < 192) {
      out[n++] = v;
    } else {
      out[n++] = static_cast<std::uint8_t>(192 + run);
      out[n++] = v;
    }
    i += run;
  }
  return n;
}

void pcx_write_palette(const std::uint8_t* palette, std::uint8_t* out) {
  out[0] = pcx_palette_marker;
  for (int i = 0; i < 768; ++i)
    out[1 + i] = static_cast<std::uint8_t>((palette[i] & 63) * 255 / 63);
}

bool pcx_encode(const std::uint8_t* page, int minx, int maxx, int miny, int maxy,
                const std::uint8_t* palette, pcx_sink sink, void* context) {
  if (minx < 0 || minx > maxx || maxx >= screen_width || miny < 0 || miny > maxy ||
      maxy >= screen_height)
    return false;
  static std::array<std::uint8_t, pcx_header_size> header;
  static std::array<std::uint8_t, pcx_encoded_row_limit(screen_width)> row;
  static std::array<std::uint8_t, pcx_palette_size> tail;
  pcx_write_header(pcx_picture_header(minx, maxx, miny, maxy), header.data());
  if (!sink(context, header.data(), header.size())) return false;
  const std::size_t width = static_cast<std::size_t>(maxx - minx + 1);
  for (int y = miny; y <= maxy; ++y) {
    const std::size_t n =
        pcx_encode_row(page + y * screen_width + minx, width, row.data());
    if (!sink(context, row.data(), n)) return false;
  }
  pcx_write_palette(palette, tail.data());
  return sink(context, tail.data(), tail.size());
}

}  // namespace duvo
