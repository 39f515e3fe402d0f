// The PCX picture codec on bytes alone (no files, no heap): the 128-byte header, the
// run-length rows of 8-bit one-plane pictures and the 256-colour palette at the end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo {

constexpr std::size_t pcx_header_size = 128;
// The byte 12, then 256 x red, green, blue.
constexpr std::size_t pcx_palette_size = 769;
constexpr std::uint8_t pcx_manufacturer = 10;
constexpr std::uint8_t pcx_palette_marker = 12;

struct pcx_header {  // the fields the kit reads or writes, decoded from the 128 bytes
  std::uint8_t manufacturer, version, encoding, bits_per_pixel;
  std::uint16_t xmin, ymin, xmax, ymax, hres, vres;
  std::uint8_t planes;
  std::uint16_t bytes_per_line, palette_info;
};

// --- Reading -------------------------------------------------------------------
// False when fewer than 128 bytes are given or the first byte is not 10.
bool pcx_read_header(const std::uint8_t* bytes, std::size_t size, pcx_header* out);

// Whether a file of file_size bytes with this header may end with a palette: version
// 5 or more and room for the header and the 769 palette bytes.
bool pcx_palette_expected(const pcx_header& h, std::uint64_t file_size);

// Reads the last 769 bytes of a file into 768 6-bit components (each byte / 4);
// false, with the palette untouched, when the first of them is not the byte 12.
bool pcx_read_palette(const std::uint8_t* tail, std::uint8_t* palette);

// The decoding of the data after the header, fed in chunks of any size: the state
// between chunks is the place of the next byte and a count byte waiting for its value.
struct pcx_decoder {
  int left, top;      // where the picture's top-left pixel goes on the page
  int pixels;         // how many bytes of each decoded row are pixels
  int line_length;    // planes x bytes per line: the decoded row
  int last_row;       // the last picture row that lies on the page
  int row, column;    // where the next decoded byte goes in the picture
  int pending_count;  // a count byte (192..255) whose value byte is next; 0 none
  bool done;          // every row that can be seen is drawn
};

// Prepares to draw the picture of this header exactly at (xmin, ymin).
void pcx_decode_start(pcx_decoder* d, const pcx_header& h);

// Decodes the next size bytes of data onto page (page_size bytes, row-major; nullptr
// only walks the data), clipping at column 319 and row 239 and leaving other pixels
// alone. Stops taking bytes once done; returns done. Work is bounded by size.
bool pcx_decode(pcx_decoder* d, const std::uint8_t* data, std::size_t size,
                std::uint8_t* page);

// A whole file held in memory, drawn as the kit's show_pcx draws it: with palette
// not nullptr the file's palette, when it has one, is loaded into it first. Results:
// 0 drawn (*complete, when given: every row that can be seen was there), 2 not a PCX.
std::int16_t pcx_show(const std::uint8_t* file, std::size_t size, std::uint8_t* page,
                      std::uint8_t* palette, bool* complete);

// --- Writing -------------------------------------------------------------------
// The header of the picture of the page rectangle minx..maxx x miny..maxy (inside
// the page): version 5, run-length, 8 bits, one plane, 256-colour palette.
pcx_header pcx_picture_header(int minx, int maxx, int miny, int maxy);

// The 128 header bytes, field by field, with the screen size 320 x 240.
void pcx_write_header(const pcx_header& h, std::uint8_t* out);

// The longest encoding of a row of bytes_per_line bytes: every byte as a pair.
constexpr std::size_t pcx_encoded_row_limit(std::size_t bytes_per_line) {
  return 2 * bytes_per_line;
}

// Encodes one row of width pixels, with a 0 pad byte when width is odd, on its own;
// returns the bytes written to out, which holds pcx_encoded_row_limit(bytes per line).
std::size_t pcx_encode_row(const std::uint8_t* pixels, std::size_t width,
                           std::uint8_t* out);

// The 769 palette bytes from 768 6-bit components: 12, then each c * 255 / 63.
void pcx_write_palette(const std::uint8_t* palette, std::uint8_t* out);

// Where an encoder's bytes go; false when they could not be taken.
using pcx_sink = bool (*)(void* context, const std::uint8_t* bytes, std::size_t size);

// Encodes the rectangle of page (page_size bytes) with palette as a whole file into
// sink, header, rows top to bottom, palette. False when the rectangle is empty or
// leaves the page, or when the sink fails.
bool pcx_encode(const std::uint8_t* page, int minx, int maxx, int miny, int maxy,
                const std::uint8_t* palette, pcx_sink sink, void* context);

}  // namespace duvo
