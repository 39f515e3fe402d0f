// The LZW coder of GIF frames. The encoder: a hashed string table, bits packed into
// blocks of 255 bytes, codes widened as giflib's encoder does, the table cleared
// when full or, where it still codes well, kept full until it no longer does. The
// decoder: each string copied from where it first came out.
#include "formats/gif_lzw.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace duvo {
namespace {

constexpr int largest_bits = 12;
// The table is full once its last code (4095) is learnt, as Pillow's encoder has it;
// giflib's clears one code earlier, which costs noise a few bytes.
constexpr int table_full = 4096;

// A full table is cleared at once (as Pillow's and giflib's encoders do) unless its
// last recent_codes codes cost fewer bytes a pixel than its whole life: then it is
// kept full (codes stay 12 bits, nothing more is learnt, as a GIF may), which suits
// a picture that repeats itself (stripes code in a sixth less), until a stretch of
// frozen_stretch codes costs more a pixel than that life did.
constexpr int recent_codes = 256;
constexpr int frozen_stretch = 64;

// The strings coded since the last clear: each slot is a string's key (its prefix
// code and last index, 20 bits) above its code (12 bits), one load a probe, the
// whole table in 64 KiB. No key is all ones (4095 is never a prefix), so that is
// an empty slot.
constexpr int slot_bits = 14;
constexpr std::uint32_t slot_mask = (1u << slot_bits) - 1;
constexpr std::uint32_t empty_slot = 0xffffffffu;
std::array<std::uint32_t, 1u << slot_bits> slots;

// Each code's first child learnt, found with no hash: in a run, or a pattern that
// repeats, nearly every string goes on the way it went before. Kept as the child's
// last index above its code (0: none yet), so one load finds both.
std::array<std::uint32_t, 1 << largest_bits> first_child;

void clear_table() {
  slots.fill(empty_slot);
  first_child.fill(0);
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

void restart(lzw_encoder* e, std::size_t at) {
  e->bits = e->min_size + 1;
  e->next = (1 << e->min_size) + 2;
  e->frozen = false;
  e->life_at = at;
  e->life_from = e->bytes;
  clear_table();
}

// Where key is in the table (its code in *code), or the free slot it would take.
bool find(std::uint32_t key, std::uint32_t* slot, int* code) {
  std::uint32_t h = slot_of(key);
  for (;;) {
    const std::uint32_t k = slots[h];
    if (k >> 12 == key) {
      *code = static_cast<int>(k & 0xfff);
      return true;
    }
    if (k == empty_slot) {
      *slot = h;
      return false;
    }
    h = (h + 1) & slot_mask;
  }
}

// A full table's stretch of codes has ended at pixel at: cleared when it cost more
// bytes a pixel than the table's life up to full, else kept for the next.
void end_stretch(lzw_encoder* e, std::size_t at) {
  const std::size_t pixels = at - e->stretch_at, bytes = e->bytes - e->stretch_bytes;
  if (bytes * e->life_pixels > e->life_bytes * pixels) {
    emit(e, 1 << e->min_size);
    restart(e, at);
  } else {
    e->stretch_at = at;
    e->stretch_bytes = e->bytes;
    e->stretch_codes = 0;
  }
}

// The string so far ends before pixel at (the frame's count); the one starting
// with c begins, (prefix, c) learnt while the table has room.
void miss(lzw_encoder* e, std::uint32_t slot, std::uint32_t key, int c,
          std::size_t at) {
  emit(e, e->prefix);
  if (e->next >= table_full) {
    if (!e->frozen) {
      e->life_pixels = at - e->life_at;
      e->life_bytes = e->bytes - e->life_from;
      // The last codes learnt, in the full table's widest codes, must have cost less
      // a pixel than its whole life, or a new table does better.
      const std::size_t recent_pixels = at - e->stretch_at;
      const std::size_t recent_bytes = e->bytes - e->stretch_bytes;
      if (recent_bytes * e->life_pixels >= e->life_bytes * recent_pixels) {
        emit(e, 1 << e->min_size);
        restart(e, at);
        e->prefix = c;
        return;
      }
      e->frozen = true;
      e->stretch_at = at;
      e->stretch_bytes = e->bytes;
      e->stretch_codes = 0;
    } else if (++e->stretch_codes == frozen_stretch) {
      end_stretch(e, at);
    }
  } else {
    if (e->next == table_full - recent_codes) {
      e->stretch_at = at;
      e->stretch_bytes = e->bytes;
    }
    const int prefix = e->prefix;
    if (first_child[prefix] == 0)
      first_child[prefix] =
          static_cast<std::uint32_t>(c) << 16 | static_cast<std::uint32_t>(e->next);
    slots[slot] = key << 12 | static_cast<std::uint32_t>(e->next++);
  }
  e->prefix = c;
}

}  // namespace

void lzw_begin(lzw_encoder* e, int min_size, lzw_sink sink, void* context) {
  e->sink = sink;
  e->context = context;
  e->min_size = min_size < 2 ? 2 : (min_size > 8 ? 8 : min_size);
  e->prefix = -1;
  e->store = 0;
  e->stored = 0;
  e->block_used = 0;
  e->failed = false;
  e->bytes = 1;  // the code size byte
  if (sink != nullptr) {
    const std::uint8_t size = static_cast<std::uint8_t>(e->min_size);
    if (!sink(context, &size, 1)) e->failed = true;
  }
  e->pixels = 0;
  restart(e, 0);
  emit(e, 1 << e->min_size);
}

void lzw_add(lzw_encoder* e, const std::uint8_t* pixels, std::size_t n) {
  std::size_t i = 0;
  if (e->prefix < 0) {
    // The frame's first pixel is the string it starts with.
    if (n == 0) return;
    e->prefix = pixels[0];
    i = 1;
  }
  for (; i < n; ++i) {
    const int c = pixels[i];
    // A child's code is never 0, so an empty entry never matches.
    const std::uint32_t first = first_child[e->prefix];
    if ((first ^ static_cast<std::uint32_t>(c) << 16) < 1u << 16 && first != 0) {
      e->prefix = static_cast<int>(first & 0xffff);
      continue;
    }
    const std::uint32_t key = static_cast<std::uint32_t>(e->prefix) << 8 | c;
    std::uint32_t slot = 0;
    int code = 0;
    if (find(key, &slot, &code)) {
      e->prefix = code;
      continue;
    }
    miss(e, slot, key, c, e->pixels + i);
  }
  e->pixels += n;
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

namespace duvo {
namespace {

// Each code's string as where it first came out in the frame and its length: a
// new string is the last one and the first index of the next, which came out just
// there, so every string is already in the frame when its code is read.
std::array<std::uint32_t, 1 << largest_bits> string_at;
std::array<std::uint16_t, 1 << largest_bits> string_length;

// The roots of a decoder not told otherwise: every index comes out as itself.
constexpr std::array<std::uint8_t, 256> each_index_itself = [] {
  std::array<std::uint8_t, 256> a{};
  for (int i = 0; i < 256; ++i) a[i] = static_cast<std::uint8_t>(i);
  return a;
}();

void restart_decoder(lzw_decoder* d) {
  d->bits = d->min_size + 1;
  d->next = (1 << d->min_size) + 2;
  d->previous = -1;
}

// One code; false when it breaks the data.
bool take_code(lzw_decoder* d, int code) {
  const int clear = 1 << d->min_size;
  if (code == clear) {
    restart_decoder(d);
    return true;
  }
  if (code == clear + 1) {
    d->ended = true;
    return true;
  }
  const std::size_t at = d->used;
  const std::size_t room = d->capacity - at;
  if (d->previous < 0) {
    if (code > clear) return false;
    if (room > 0) {
      d->out[d->used++] = d->roots[code];
      d->largest = std::max(d->largest, code);
    }
    d->previous = code;
    return true;
  }
  const int previous = d->previous;
  const std::size_t previous_length = previous < clear ? 1 : string_length[previous];
  const std::size_t previous_at = at - previous_length;
  std::size_t length;
  if (code < clear) {
    length = 1;
    if (room > 0) {
      d->out[at] = d->roots[code];
      d->largest = std::max(d->largest, code);
    }
  } else if (code < d->next) {
    length = string_length[code];
    std::memcpy(d->out + at, d->out + string_at[code], std::min(length, room));
  } else if (code == d->next && d->next < 1 << largest_bits) {
    // The string not yet learnt: the last one and its own first index.
    length = previous_length + 1;
    std::memcpy(d->out + at, d->out + previous_at, std::min(previous_length, room));
    if (room > previous_length) d->out[at + previous_length] = d->out[previous_at];
  } else {
    return false;
  }
  d->used += std::min(length, room);
  if (d->next < 1 << largest_bits) {
    // Its place in the frame, only while the frame holds all of it.
    if (previous_at + previous_length + 1 <= d->capacity) {
      string_at[d->next] = static_cast<std::uint32_t>(previous_at);
      string_length[d->next] = static_cast<std::uint16_t>(previous_length + 1);
    } else {
      string_length[d->next] = 0;
    }
    if (++d->next == 1 << d->bits && d->bits < largest_bits) ++d->bits;
  }
  d->previous = code;
  return true;
}

}  // namespace

bool lzw_decode_begin(lzw_decoder* d, int min_size, std::uint8_t* out,
                      std::size_t capacity) {
  d->out = out;
  d->capacity = capacity;
  d->used = 0;
  d->min_size = min_size;
  d->store = 0;
  d->stored = 0;
  d->ended = false;
  d->largest = 0;
  d->roots = each_index_itself.data();
  d->broken = min_size < 1 || min_size > 8;
  if (!d->broken) restart_decoder(d);
  return !d->broken;
}

bool lzw_decode(lzw_decoder* d, const std::uint8_t* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size && !d->broken && !d->ended; ++i) {
    d->store |= static_cast<std::uint64_t>(bytes[i]) << d->stored;
    d->stored += 8;
    while (d->stored >= d->bits && !d->ended) {
      const int code = static_cast<int>(d->store & ((1u << d->bits) - 1));
      d->store >>= d->bits;
      d->stored -= d->bits;
      if (!take_code(d, code)) {
        d->broken = true;
        break;
      }
    }
  }
  return !d->broken;
}

}  // namespace duvo
