// duvo's index block, written and read within fixed buffers: a reader never holds
// more than the longest block's data and refuses anything it cannot check.
#include "formats/gif_index_block.h"

#include <algorithm>
#include <cstring>

#include "formats/byte_hash.h"

namespace duvo {
namespace {

// The leading 11 is the sub-block's own length byte, so the same 12 bytes serve both for writing
// and for comparing with a block as it is read.
constexpr std::uint8_t block_name[12] = {11,  'D', 'U', 'V', 'O', 'I',
                                         'N', 'D', 'X', '1', '.', '0'};
constexpr std::size_t head_bytes = 4 + 1;  // the check, the count less one

std::size_t data_bytes(int count) {
  return head_bytes + static_cast<std::size_t>(count);
}

}  // namespace

std::size_t gif_index_block_size(int count) {
  // For 256 indices the data is 261 bytes in two sub-blocks: 2 + 12 + 261 + 2 + 1 = 278, which is
  // gif_index_block_most.
  const std::size_t data = data_bytes(count);
  // Introducer and label, the name's sub-block, the data with a length byte for
  // every 255 bytes, the empty end block.
  return 2 + sizeof block_name + data + (data + 254) / 255 + 1;
}

std::uint32_t gif_table_check(const std::uint8_t* table, std::size_t bytes) {
  return static_cast<std::uint32_t>(byte_hash(byte_hash_start, table, bytes));
}

std::size_t gif_put_index_block(std::uint8_t* out, const std::uint8_t* canvas_indices,
                                int count, std::uint32_t table_check) {
  std::uint8_t data[head_bytes + 256];
  for (int i = 0; i < 4; ++i) data[i] = static_cast<std::uint8_t>(table_check >> 8 * i);
  // Less one, so that 256 fits a byte as 255; a count of 0 would wrap to 255 too, hence the lower
  // bound of 1.
  data[4] = static_cast<std::uint8_t>(count - 1);
  std::memcpy(data + head_bytes, canvas_indices, static_cast<std::size_t>(count));
  std::size_t at = 0;
  out[at++] = 0x21;
  out[at++] = 0xff;
  std::memcpy(out + at, block_name, sizeof block_name);
  at += sizeof block_name;
  const std::size_t size = data_bytes(count);
  // 261 bytes go out as 255 and 6. No piece is empty, since a zero length byte would end the
  // extension early.
  for (std::size_t from = 0; from < size; from += 255) {
    const std::size_t n = std::min<std::size_t>(255, size - from);
    out[at++] = static_cast<std::uint8_t>(n);
    std::memcpy(out + at, data + from, n);
    at += n;
  }
  out[at++] = 0;
  return at;
}

void gif_index_reader_begin(gif_index_reader* r) {
  r->used = 0;
  r->blocks = 0;
  r->too_long = false;
}

bool gif_index_block_named(const std::uint8_t* first_block) {
  return first_block != nullptr &&
         std::memcmp(first_block, block_name, sizeof block_name) == 0;
}

void gif_index_reader_add(gif_index_reader* r, const std::uint8_t* bytes,
                          std::size_t size) {
  // used never passes the array's size, so the subtraction cannot wrap. A piece that does not fit
  // is dropped whole, and the flag stays set until the next begin.
  if (size > sizeof r->data - r->used) {
    r->too_long = true;
    return;
  }
  std::memcpy(r->data + r->used, bytes, size);
  r->used += size;
}

int gif_index_map(const gif_index_reader& r, const std::uint8_t* table,
                  int table_entries, std::uint8_t* canvas_index) {
  // The caller counts blocks, and the data of a second would follow the first's here. The length
  // test comes before data[4] is read.
  if (r.blocks != 1 || r.too_long || r.used < head_bytes + 1) return 0;
  const int count = r.data[4] + 1;
  if (r.used != data_bytes(count) || count > table_entries) return 0;
  std::uint32_t check = 0;
  for (int i = 3; i >= 0; --i) check = check << 8 | r.data[i];
  if (check != gif_table_check(table, std::size_t{3} * table_entries)) return 0;
  const std::uint8_t* indices = r.data + head_bytes;
  // Tested before the copy, so canvas_index is left untouched whenever 0 is returned.
  for (int i = 1; i < count; ++i)
    if (indices[i] <= indices[i - 1]) return 0;
  std::memcpy(canvas_index, indices, static_cast<std::size_t>(count));
  return count;
}

}  // namespace duvo
