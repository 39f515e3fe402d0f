// GIF's LZW coding of a frame's indices, written by duvo itself so that the
// time-lapse can weigh ways of coding a frame before it writes one (counting what
// each would take), and its reader can copy each string from where it came out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo {

// Where coded bytes go (the encoders' sink shape); false stops the coding.
using lzw_sink = bool (*)(void* context, const std::uint8_t* bytes, std::size_t size);

// One frame's coding, fed row by row. With no sink it only counts the bytes the
// frame's data would take, so two ways of coding can be compared at no cost of
// memory. One encoder codes at a time: they share the string table.
struct lzw_encoder {
  lzw_sink sink;
  void* context;
  int min_size;         // the minimum code size, 2..8, written before the data
  int bits;             // the size of the next code
  int next;             // the next free code
  int prefix;           // the code of the string matched so far; -1 before a pixel
  std::uint64_t store;  // bits not yet in a byte
  int stored;           // how many
  std::uint8_t block[256];
  int block_used;     // data bytes in block (after its length byte)
  std::size_t bytes;  // every byte of the frame's data so far
  bool failed;
  std::size_t pixels;  // the frame's pixels before this call of lzw_add
  // The table since its last clear: the pixel and byte it began at; once full
  // (frozen, kept so), the pixels and bytes of its life, and the stretch of codes
  // since (where it began; recent codes before the table was full).
  bool frozen;
  std::size_t life_at, life_from, life_pixels, life_bytes;
  std::size_t stretch_at, stretch_bytes;
  int stretch_codes;
};

// Starts a frame of indices below 2^min_size (2..8) to sink, or counted with
// sink nullptr.
void lzw_begin(lzw_encoder* e, int min_size, lzw_sink sink, void* context);
// Codes n more pixels.
void lzw_add(lzw_encoder* e, const std::uint8_t* pixels, std::size_t n);
// Ends the data (end code, last block, the empty block); false when the sink
// refused bytes. lzw_size then gives the data's bytes, its code size byte included.
bool lzw_end(lzw_encoder* e);
inline std::size_t lzw_size(const lzw_encoder& e) { return e.bytes; }

// The decoding of one frame's LZW data into out (capacity pixels, the frame's),
// fed the data blocks as they come. Each string is copied from where it first came
// out, not walked code by code. Whole once every pixel has come; a code that names
// no string yet breaks it; what follows the end code, or the last pixel, is left.
struct lzw_decoder {
  std::uint8_t* out;
  std::size_t capacity;
  std::size_t used;  // pixels out so far
  int min_size, bits, next;
  int previous;  // the last code read; -1 after a clear
  std::uint64_t store;
  int stored;
  bool ended;  // the end code came
  bool broken;
  // The largest index out so far: every string is made of single-index codes, so
  // this is the largest in the frame, found with no pass over its pixels.
  int largest;
  // Each index i comes out as roots[i] (256 entries; each itself unless set after
  // lzw_decode_begin): the strings copy what came out, so the whole frame is
  // mapped at no cost a pixel.
  const std::uint8_t* roots;
};

// Starts a frame of min_size (1..8) bit indices; false for another size.
bool lzw_decode_begin(lzw_decoder* d, int min_size, std::uint8_t* out,
                      std::size_t capacity);
// Decodes size more bytes; false once the data is broken.
bool lzw_decode(lzw_decoder* d, const std::uint8_t* bytes, std::size_t size);
// Whether the frame has all its pixels.
inline bool lzw_decode_whole(const lzw_decoder& d) {
  return !d.broken && d.used == d.capacity;
}

}  // namespace duvo
