// The PCX codec: header fields, run-length rows and the palette, on bytes alone.
#include "formats/pcx_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/kit.h"
#include "kit/palette_bits.h"
#include "state/budgets.h"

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

// Eight copies of v, to compare or store eight bytes at once.
constexpr std::uint64_t broadcast(std::uint8_t v) { return v * 0x0101010101010101ull; }

std::uint64_t load8(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

template <typename T>
void store(std::uint8_t* p, std::uint64_t w) {
  const T part = static_cast<T>(w);
  std::memcpy(p, &part, sizeof part);
}

// How many bytes in from the lowest-addressed one the first nonzero byte of x lies.
std::size_t first_nonzero_byte(std::uint64_t x) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<std::size_t>(std::countr_zero(x)) / 8;
  else
    return static_cast<std::size_t>(std::countl_zero(x)) / 8;
}

// Stores exactly n (0..63) copies of v at p. Runs are short, so a few overlapping
// word stores do better than a call to memset.
void fill_run(std::uint8_t* p, std::uint8_t v, int n) {
  const std::uint64_t w = broadcast(v);
  if (n >= 8) {
    for (int k = 0; k + 8 < n; k += 8) store<std::uint64_t>(p + k, w);
    store<std::uint64_t>(p + n - 8, w);
  } else if (n >= 4) {
    store<std::uint32_t>(p, w);
    store<std::uint32_t>(p + n - 4, w);
  } else if (n >= 2) {
    store<std::uint16_t>(p, w);
    store<std::uint16_t>(p + n - 2, w);
  } else if (n == 1) {
    *p = v;
  }
}

// A token's first byte b tells whether it is a count (1 for 192..255, else 0) and
// how many pixels the token gives. Worked out without a branch on b, which a plain
// select becomes in the compiler's hands: noise mixes the two kinds at random.
int is_count(int b) { return (b + 64) >> 8; }
int token_pixels(int b, int counted) { return 1 + ((b - 193) & -counted); }

// The common case of pcx_decode, row by row: whole tokens (a byte that stands for
// itself, or a count and its value) that lie inside the chunk and end inside the
// row's stretch on the page, stored straight into the row with no clipping per byte;
// past that stretch, tokens up to the row's end are only counted. It stops before a
// token that would cross the chunk's end, the page stretch or the row's end, and
// leaves that token to the careful byte-at-a-time path. Returns the bytes taken.
std::size_t decode_whole_tokens(pcx_decoder* d, const std::uint8_t* data,
                                std::size_t size, std::uint8_t* page) {
  std::size_t i = 0;
  while (!d->done) {
    int column = d->column;
    // Row columns 0..shown-1 land on the page; the rest are cut off at column 319,
    // or are not pixels.
    const int shown =
        page == nullptr ? 0 : std::max(0, std::min(d->pixels, screen_width - d->left));
    if (column < shown) {
      // shown > 0 puts left on the page, and row <= last_row keeps y on it.
      std::uint8_t* row = page + (d->top + d->row) * screen_width + d->left;
      // Lone bytes go eight at a time, stored whole though fewer may be pixels; what
      // the rest overwrote is put back from here should the data stop first.
      static std::array<std::uint8_t, screen_width> kept;
      std::memcpy(kept.data() + column, row + column,
                  static_cast<std::size_t>(shown - column));
      int spoilt = column;  // the end of what stores may have overwritten
      while (column < shown && i + 1 < size) {
        // A count first, its value the byte after it: told from the byte alone, so
        // a run of counts (stripes) takes no word of lone bytes.
        const int first = data[i];
        if (first >= 192) {
          const int n = first - 192;
          if (column + n > shown) break;
          fill_run(row + column, data[i + 1], n);
          column += n;
          i += 2;
          continue;
        }
        if (column + 8 <= shown && i + 8 <= size) {
          const std::uint64_t x = load8(data + i);
          const std::uint64_t counts = x & (x << 1) & 0x8080808080808080ull;
          // The first byte is lone, so at least one.
          const int lone =
              counts == 0 ? 8 : static_cast<int>(first_nonzero_byte(counts));
          store<std::uint64_t>(row + column, x);
          spoilt = std::max(spoilt, column + 8);
          column += lone;
          i += static_cast<std::size_t>(lone);
          continue;
        }
        const int counted = is_count(data[i]);
        const int n = token_pixels(data[i], counted);
        if (column + n > shown) break;
        const std::uint8_t v = data[i + counted];
        if (n == 1)
          row[column] = v;
        else
          fill_run(row + column, v, n);
        column += n;
        i += 1 + counted;
      }
      if (spoilt > column)
        std::memcpy(row + column, kept.data() + column,
                    static_cast<std::size_t>(spoilt - column));
    }
    if (column >= shown) {
      while (column < d->line_length && i + 1 < size) {
        // Bytes that are not drawn: eight at a time while none of them is a count
        // (both top bits set), as eight lone bytes would be taken one by one.
        if (column + 8 <= d->line_length && i + 8 <= size) {
          const std::uint64_t x = load8(data + i);
          if ((x & (x << 1) & 0x8080808080808080ull) == 0) {
            column += 8;
            i += 8;
            continue;
          }
        }
        const int counted = is_count(data[i]);
        const int n = token_pixels(data[i], counted);
        if (column + n > d->line_length) break;
        column += n;
        i += 1 + counted;
      }
    }
    d->column = column;
    if (column != d->line_length) break;
    d->column = 0;
    if (++d->row > d->last_row) d->done = true;
  }
  return i;
}

// Bit k set where byte k of the eight from p differs from the byte after it (nine
// bytes read): the places where a run ends. No carry crosses a byte, and the
// multiply gathers each byte's top bit into one byte, in memory order.
unsigned run_ends8(const std::uint8_t* p) {
  constexpr std::uint64_t low7 = 0x7f7f7f7f7f7f7f7full;
  const std::uint64_t d = load8(p) ^ load8(p + 1);
  const std::uint64_t differs = (((d & low7) + low7) | d) & ~low7;
  constexpr std::uint64_t gather = std::endian::native == std::endian::little
                                       ? 0x0102040810204080ull
                                       : 0x8040201008040201ull;
  return static_cast<unsigned>((differs >> 7) * gather >> 56);
}

// Bit k set where a run ends at pixel base + k, for the (up to) 64 pixels from base
// in a row of width pixels: its last pixel always ends one.
std::uint64_t run_ends(const std::uint8_t* pixels, std::size_t base,
                       std::size_t width) {
#if defined(__SSE2__)
  // Sixteen compares an instruction where the 65 bytes are there.
  if (base + 65 <= width) {
    std::uint64_t ends = 0;
    for (int k = 0; k < 64; k += 16) {
      const __m128i a =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + base + k));
      const __m128i b =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + base + k + 1));
      const auto equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
      ends |= static_cast<std::uint64_t>(~equal & 0xffffu) << k;
    }
    return ends;
  }
#endif
  std::uint64_t ends = 0;
  std::size_t k = 0;
  for (; k < 64 && base + k + 9 <= width; k += 8)
    ends |= static_cast<std::uint64_t>(run_ends8(pixels + base + k)) << k;
  if (k == 64 || base + k >= width) return ends;
  // The row's last few: the eight that end one short of its end compared at once,
  // those already counted shifted out; its last pixel ends a run.
  const std::size_t last = width - 1 - base;
  if (width >= 9) {
    const std::size_t from = width - 9;  // <= base + k
    ends |= static_cast<std::uint64_t>(run_ends8(pixels + from) >> (base + k - from))
            << k;
  } else {
    for (; k < last; ++k)
      if (pixels[base + k] != pixels[base + k + 1]) ends |= std::uint64_t{1} << k;
  }
  return ends | std::uint64_t{1} << last;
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
    if (d->pending_count == 0) {
      i += decode_whole_tokens(d, data + i, size - i, page);
      if (d->done || i == size) break;
    }
    // The careful path, one byte: a token split between chunks, or one that crosses
    // the end of the page stretch or of the row.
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
  std::size_t n = 0;
  std::size_t start = 0;  // the first pixel of the run not yet written
  // The last token written: where, its run and its value (for the pad).
  std::size_t last = 0, run = 0;
  std::uint8_t v = 0;
  // The places where runs end are found 64 pixels at a time, with no dependence
  // between them; each run is then written from the next place, so neither a run's
  // length nor a lone byte waits on a compare of the one before.
  for (std::size_t base = 0; base < width; base += 64) {
    for (std::uint64_t ends = run_ends(pixels, base, width); ends != 0;
         ends &= ends - 1) {
      const std::size_t end =
          base + static_cast<std::size_t>(std::countr_zero(ends)) + 1;
      v = pixels[start];
      run = end - start;
      start = end;
      for (; run > 63; run -= 63) {
        out[n] = 255;
        out[n + 1] = v;
        n += 2;
      }
      // A lone byte below 192 stands for itself; anything else needs a count. A
      // branch, well predicted where runs are regular; noise mostly takes the eight
      // at once below.
      last = n;
      if (run == 1 && v < 192) {
        out[n++] = v;
      } else {
        out[n] = static_cast<std::uint8_t>(192 + run);
        out[n + 1] = v;
        n += 2;
      }
      // Eight lone bytes after a lone one (noise) are written at once, short of the
      // row's last pixel, which the pad may join.
      const std::size_t at = end - base;
      if (run == 1 && at <= 56 && (ends >> at & 0xff) == 0xff && end + 8 < width) {
        for (std::size_t k = 0; k < 8; ++k) {
          const std::uint8_t b = pixels[start + k];
          const std::size_t high = b >= 192;
          out[n] = static_cast<std::uint8_t>(high ? 193 : b);
          out[n + 1] = b;
          n += 1 + high;
        }
        start += 8;
        ends &= ~(std::uint64_t{0xff} << at);
      }
    }
  }
  // An odd row's pad byte is a 0 after its last pixel: it joins a run of 0 there,
  // else stands alone.
  if ((width & 1) != 0) {
    if (v == 0 && run < 63) {
      out[last] = static_cast<std::uint8_t>(193 + run);
      out[last + 1] = 0;
      n = last + 2;
    } else {
      out[n++] = 0;
    }
  }
  return n;
}

void pcx_write_palette(const std::uint8_t* palette, std::uint8_t* out) {
  out[0] = pcx_palette_marker;
  for (int i = 0; i < 768; ++i) out[1 + i] = component_to_8_bits(palette[i]);
}

bool pcx_encode(const std::uint8_t* page, int minx, int maxx, int miny, int maxy,
                const std::uint8_t* palette, pcx_sink sink, void* context) {
  if (minx < 0 || minx > maxx || maxx >= screen_width || miny < 0 || miny > maxy ||
      maxy >= screen_height)
    return false;
  // A sink call a row costs more than coding a row of few runs, so the rows go out
  // a few kilobytes at a time.
  static std::array<std::uint8_t, pcx_encode_buffer_bytes> buffer;
  static_assert(pcx_encode_buffer_bytes >= pcx_header_size +
                                               pcx_encoded_row_limit(screen_width) +
                                               pcx_palette_size);
  pcx_write_header(pcx_picture_header(minx, maxx, miny, maxy), buffer.data());
  std::size_t used = pcx_header_size;
  const std::size_t width = static_cast<std::size_t>(maxx - minx + 1);
  for (int y = miny; y <= maxy; ++y) {
    if (buffer.size() - used < pcx_encoded_row_limit(width + 1)) {
      if (!sink(context, buffer.data(), used)) return false;
      used = 0;
    }
    used += pcx_encode_row(page + y * screen_width + minx, width, buffer.data() + used);
  }
  if (buffer.size() - used < pcx_palette_size) {
    if (!sink(context, buffer.data(), used)) return false;
    used = 0;
  }
  pcx_write_palette(palette, buffer.data() + used);
  return sink(context, buffer.data(), used + pcx_palette_size);
}

}  // namespace duvo
