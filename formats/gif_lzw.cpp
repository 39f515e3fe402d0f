// The LZW encoder of GIF frames: a hashed string table, bits packed into blocks of
// 255 bytes, codes widened and the table cleared as giflib's encoder does, so every
// decoder that reads giflib's files reads these.
#include "formats/gif_lzw.h"

#include <array>

namespace duvo {
namespace {

constexpr int largest_bits = 12;
// The table is cleared before its last code, as giflib does, which every decoder
// expects of a GIF.
constexpr int table_full = 4095;

// The strings coded since the last clear, keyed by their prefix code and last index,
// with an epoch of their own in the top 12 bits so a clear costs no sweep.
constexpr int slot_bits = 14;
constexpr std::uint32_t slot_mask = (1u << slot_bits) - 1;
std::array<std::uint32_t, 1u << slot_bits> keys;
std::array<std::uint16_t, 1u << slot_bits> codes;
std::uint32_t epoch = 0;

void clear_table() {
  if (++epoch == 1u << 12) {
    keys.fill(0);
    epoch = 1;
  }
}

std::uint32_t slot_of(std::uint32_t key) {
  return (key * 2654435761u) >> (32 - slot_bits) & slot_mask;
}

void end_block(lzw_encoder* e) {
  if (e->block_used == 0) return;
  e->bytes += 1;
  if (e->sink != nullptr) {
    e->block[0] = static_cast<std::uint8_t>(e->block_used);
    if (!e->failed && !e->sink(e->context, e->block, 1 + e->block_used))
      e->failed = true;
  }
  e->block_used = 0;
}

void put_code(lzw_encoder* e, int code) {
  e->store |= static_cast<std::uint64_t>(code) << e->stored;
  e->stored += e->bits;
  while (e->stored >= 8) {
    e->block[1 + e->block_used++] = static_cast<std::uint8_t>(e->store);
    e->bytes += 1;
    if (e->block_used == 255) end_block(e);
    e->store >>= 8;
    e->stored -= 8;
  }
}

// A code out, the next one wider once the table has outgrown this one's width.
void emit(lzw_encoder* e, int code) {
  put_code(e, code);
  if (e->next >= 1 << e->bits && e->bits < largest_bits) ++e->bits;
}

void restart(lzw_encoder* e) {
  e->bits = e->min_size + 1;
  e->next = (1 << e->min_size) + 2;
  clear_table();
}

// Where key is in the table (its code in *code), or the free slot it would take.
bool find(std::uint32_t key, std::uint32_t* slot, int* code) {
  const std::uint32_t tag = epoch << 20 | key;
  std::uint32_t h = slot_of(key);
  for (;;) {
    const std::uint32_t k = keys[h];
    if (k == tag) {
      *code = codes[h];
      return true;
    }
    if (k >> 20 != epoch) {
      *slot = h;
      return false;
    }
    h = (h + 1) & slot_mask;
  }
}

// The string so far ends; the one starting with c begins, (prefix, c) learnt.
void miss(lzw_encoder* e, std::uint32_t slot, std::uint32_t key, int c) {
  emit(e, e->prefix);
  if (e->next >= table_full) {
    emit(e, 1 << e->min_size);
    restart(e);
  } else {
    keys[slot] = epoch << 20 | key;
    codes[slot] = static_cast<std::uint16_t>(e->next++);
  }
  e->prefix = c;
}

template <bool choice>
void add_pixels(lzw_encoder* e, const std::uint8_t* a, const std::uint8_t* b,
                std::size_t n) {
  std::size_t i = 0;
  int last = e->last;
  if (e->prefix < 0) {
    // The frame's first pixel is the string it starts with.
    if (n == 0) return;
    e->prefix = last = a[0];
    i = 1;
  }
  for (; i < n; ++i) {
    const int c = a[i];
    const std::uint32_t key = static_cast<std::uint32_t>(e->prefix) << 8 | c;
    std::uint32_t slot = 0;
    int code = 0;
    if (find(key, &slot, &code)) {
      e->prefix = code;
      last = c;
      continue;
    }
    if constexpr (choice) {
      const int other = b[i];
      if (other != c) {
        const std::uint32_t other_key =
            static_cast<std::uint32_t>(e->prefix) << 8 | other;
        std::uint32_t other_slot = 0;
        if (find(other_key, &other_slot, &code)) {
          e->prefix = code;
          last = other;
          continue;
        }
        // Neither continues the string: the new one starts as the last pixel ended,
        // which keeps a run of one colour going.
        if (other == last) {
          miss(e, other_slot, other_key, other);
          continue;
        }
      }
    }
    miss(e, slot, key, c);
    last = c;
  }
  e->last = last;
}

}  // namespace

void lzw_begin(lzw_encoder* e, int min_size, lzw_sink sink, void* context) {
  e->sink = sink;
  e->context = context;
  e->min_size = min_size < 2 ? 2 : (min_size > 8 ? 8 : min_size);
  e->prefix = -1;
  e->last = -1;
  e->store = 0;
  e->stored = 0;
  e->block_used = 0;
  e->failed = false;
  e->bytes = 1;  // the code size byte
  if (sink != nullptr) {
    const std::uint8_t size = static_cast<std::uint8_t>(e->min_size);
    if (!sink(context, &size, 1)) e->failed = true;
  }
  restart(e);
  emit(e, 1 << e->min_size);
}

void lzw_add(lzw_encoder* e, const std::uint8_t* a, const std::uint8_t* b,
             std::size_t n) {
  if (b == nullptr)
    add_pixels<false>(e, a, nullptr, n);
  else
    add_pixels<true>(e, a, b, n);
}

bool lzw_end(lzw_encoder* e) {
  if (e->prefix >= 0) emit(e, e->prefix);
  put_code(e, (1 << e->min_size) + 1);
  if (e->stored > 0) {
    e->block[1 + e->block_used++] = static_cast<std::uint8_t>(e->store);
    e->bytes += 1;
    if (e->block_used == 255) end_block(e);
    e->store = 0;
    e->stored = 0;
  }
  end_block(e);
  e->bytes += 1;  // the empty block that ends the data
  if (e->sink != nullptr && !e->failed) {
    const std::uint8_t end = 0;
    if (!e->sink(e->context, &end, 1)) e->failed = true;
  }
  return !e->failed;
}

}  // namespace duvo
