// The block that keeps a saved GIF's canvas indices when its colour table holds only
// the colours the canvas uses, numbered densely: an application extension
// "DUVOINDX" "1.0" whose data is a check of the table (4 bytes, little-endian), the
// count of file indices less one (1 byte), then the canvas index of each file index,
// in sub-blocks of up to 255 bytes. Other decoders pass over it and see the table's
// exact colours; duvo's reader takes it only when it is whole and belongs to the
// frame's table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo {

// The block's bytes for count file indices (1..256), from its introducer to its
// empty end block.
std::size_t gif_index_block_size(int count);
constexpr std::size_t gif_index_block_most = 14 + 2 + (4 + 1 + 256) + 1;

// The check that ties a block to one colour table: the low 32 bits of the 64-bit
// FNV-1a hash of the table's bytes as the file holds them.
std::uint32_t gif_table_check(const std::uint8_t* table, std::size_t bytes);

// Writes the block for count (1..256) canvas indices, in file-index order, into out
// (at least gif_index_block_size(count) bytes); returns its size.
std::size_t gif_put_index_block(std::uint8_t* out, const std::uint8_t* canvas_indices,
                                int count, std::uint32_t table_check);

// The block as the reader meets it, an extension at a time before the frame.
struct gif_index_reader {
  std::uint8_t data[4 + 1 + 256];
  std::size_t used;
  int blocks;     // how many of duvo's blocks came; only one is honoured
  bool too_long;  // its data went past the longest a block holds
};

void gif_index_reader_begin(gif_index_reader* r);
// Whether an application extension's first sub-block (its length byte first) names
// duvo's block; if so its data sub-blocks go to gif_index_reader_add.
bool gif_index_block_named(const std::uint8_t* first_block);
void gif_index_reader_add(gif_index_reader* r, const std::uint8_t* bytes,
                          std::size_t size);
// The canvas index of each file index, when exactly one block came, whole (its
// count matches its data, at most table_entries, every canvas index rising, so none
// twice) and its check is that of table (3 * table_entries bytes). Else 0: the file
// is read as any GIF is.
int gif_index_map(const gif_index_reader& r, const std::uint8_t* table,
                  int table_entries, std::uint8_t* canvas_index);

}  // namespace duvo
