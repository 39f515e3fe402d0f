// GIF records as the format lays them out: little-endian words, packed fields.
#include "formats/gif_records.h"

#include "kit/palette_bits.h"

namespace duvo {
namespace {

void put_word(std::uint8_t* p, int v) {
  // Only the low 16 bits survive, low byte first: 320 becomes 0x40, 0x01.
  p[0] = static_cast<std::uint8_t>(v & 0xff);
  p[1] = static_cast<std::uint8_t>((v >> 8) & 0xff);
}

}  // namespace

void gif_colour_table(const std::uint8_t* palette, std::uint8_t* out) {
  for (int i = 0; i < 768; ++i) out[i] = component_to_8_bits(palette[i]);
}

int gif_index_bits(int largest) {
  // The loop stops at the first power of two above largest: 4 gives 3 bits, as 1 << 2 does not
  // exceed it. 0 still takes 1 bit, and 8 is the ceiling.
  int bits = 1;
  while (bits < 8 && (1 << bits) <= largest) ++bits;
  return bits;
}

bool gif_put_screen(lzw_sink sink, void* context, bool extensions, int width,
                    int height, const std::uint8_t* table, int table_bits) {
  std::uint8_t head[13] = {
      'G', 'I', 'F', '8', static_cast<std::uint8_t>(extensions ? '9' : '7'), 'a'};
  put_word(head + 6, width);
  put_word(head + 8, height);
  // A global table, 8 bits of colour resolution; background 0, no aspect ratio.
  head[10] = static_cast<std::uint8_t>(0xf0 | (table_bits - 1));
  // A refused header stops here, before the table is sent. With table_bits 3 the packed byte is
  // 0xf2 and 3 << 3 = 24 table bytes follow.
  return sink(context, head, sizeof head) &&
         sink(context, table, std::size_t{3} << table_bits);
}

bool gif_put_loop(lzw_sink sink, void* context) {
  // The two zeros after the 1 are the repeat count, where 0 means without end; the last zero
  // closes the block.
  static const std::uint8_t block[] = {0x21, 0xff, 11,  'N', 'E', 'T', 'S',
                                       'C',  'A',  'P', 'E', '2', '.', '0',
                                       3,    1,    0,   0,   0};
  return sink(context, block, sizeof block);
}

bool gif_put_control(lzw_sink sink, void* context, int delay_cs, int transparent) {
  // The bytes not listed start as 0, which leaves block[7] as the terminator the format requires.
  std::uint8_t block[8] = {0x21, 0xf9, 4};
  // Disposal 1: the frame stays under the next.
  block[3] = static_cast<std::uint8_t>(1 << 2 | (transparent >= 0 ? 1 : 0));
  put_word(block + 4, delay_cs < 1 ? 1 : (delay_cs > 65535 ? 65535 : delay_cs));
  // Without a transparent index this 0 is ignored, because the flag bit in block[3] is clear.
  block[6] = static_cast<std::uint8_t>(transparent >= 0 ? transparent : 0);
  return sink(context, block, sizeof block);
}

bool gif_put_frame(lzw_sink sink, void* context, int left, int top, int width,
                   int height, int table_bits, const std::uint8_t* table) {
  std::uint8_t d[10] = {0x2c};
  put_word(d + 1, left);
  put_word(d + 3, top);
  put_word(d + 5, width);
  put_word(d + 7, height);
  // The size field holds table_bits - 1, so 8 bits give 0x87. A 0 leaves the global table in force
  // and the rows not interlaced.
  d[9] = static_cast<std::uint8_t>(table_bits > 0 ? 0x80 | (table_bits - 1) : 0);
  if (!sink(context, d, sizeof d)) return false;
  // With no local table, table is never read, so it may be null.
  return table_bits <= 0 ||
         sink(context, table, static_cast<std::size_t>(3) << table_bits);
}

bool gif_put_trailer(lzw_sink sink, void* context) {
  static const std::uint8_t trailer = 0x3b;
  return sink(context, &trailer, 1);
}

}  // namespace duvo
