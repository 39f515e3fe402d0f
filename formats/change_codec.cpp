// Tokens of changes: a little-endian base-128 number whose low two bits are the kind
// and whose rest is the length less one; a run token is followed by its byte, a
// literal token by its bytes.
#include "formats/change_codec.h"

namespace duvo {
namespace {

enum kind : std::uint32_t { unchanged = 0, literal = 1, repeated = 2 };

// Runs shorter than these cost more as tokens of their own than inside a literal;
// at these lengths every run token saves two bytes, which pays for the literal
// header after it, so a code never outgrows max_encoded_changes.
constexpr std::size_t shortest_unchanged = 3;
constexpr std::size_t shortest_repeated = 6;

struct writer {
  std::uint8_t* out;
  std::size_t capacity;
  std::size_t size = 0;
  bool full = false;

  void byte(std::uint8_t b) {
    if (size == capacity) {
      full = true;
      return;
    }
    out[size++] = b;
  }
  void token(kind k, std::size_t length) {
    std::uint32_t v = static_cast<std::uint32_t>((length - 1) << 2) | k;
    while (v >= 0x80) {
      byte(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    byte(static_cast<std::uint8_t>(v));
  }
  void literal_bytes(const std::uint8_t* from, std::size_t length) {
    if (length == 0) return;
    token(literal, length);
    for (std::size_t i = 0; i < length; ++i) byte(from[i]);
  }
};

struct token {
  kind k;
  std::size_t length;
  const std::uint8_t* bytes;  // a literal's bytes, or a run's one byte
};

// Reads the token at code[at]; false when it is malformed or runs past the end.
bool read_token(const std::uint8_t* code, std::size_t size, std::size_t& at, token& t) {
  std::uint32_t v = 0;
  for (int shift = 0;; shift += 7) {
    if (at == size || shift > 21) return false;
    const std::uint8_t b = code[at++];
    v |= static_cast<std::uint32_t>(b & 0x7f) << shift;
    if ((b & 0x80) == 0) break;
  }
  t.k = static_cast<kind>(v & 3);
  t.length = (v >> 2) + 1;
  t.bytes = code + at;
  switch (t.k) {
    case unchanged:
      return true;
    case literal:
      if (size - at < t.length) return false;
      at += t.length;
      return true;
    case repeated:
      if (at == size) return false;
      ++at;
      return true;
  }
  return false;
}

}  // namespace

std::size_t encode_changes(const std::uint8_t* changes, std::size_t n,
                           std::uint8_t* out, std::size_t capacity) {
  if (n == 0 || n > max_changes) return 0;
  writer w{out, capacity};
  std::size_t literal_start = 0, i = 0;
  while (i < n) {
    std::size_t j = i + 1;
    while (j < n && changes[j] == changes[i]) ++j;
    const std::size_t run = j - i;
    const bool zero = changes[i] == 0;
    if (run >= (zero ? shortest_unchanged : shortest_repeated)) {
      w.literal_bytes(changes + literal_start, i - literal_start);
      w.token(zero ? unchanged : repeated, run);
      if (!zero) w.byte(changes[i]);
      literal_start = j;
    }
    i = j;
  }
  w.literal_bytes(changes + literal_start, n - literal_start);
  return w.full ? 0 : w.size;
}

bool apply_changes(const std::uint8_t* code, std::size_t size, std::uint8_t* target,
                   std::size_t n) {
  // A first pass checks the whole code, so a bad one changes nothing.
  std::size_t at = 0, covered = 0;
  token t{};
  while (at < size) {
    if (!read_token(code, size, at, t) || t.length > n - covered) return false;
    covered += t.length;
  }
  if (covered != n) return false;

  at = 0;
  std::uint8_t* p = target;
  while (at < size) {
    read_token(code, size, at, t);
    if (t.k == literal) {
      for (std::size_t i = 0; i < t.length; ++i) p[i] ^= t.bytes[i];
    } else if (t.k == repeated) {
      const std::uint8_t b = t.bytes[0];
      for (std::size_t i = 0; i < t.length; ++i) p[i] ^= b;
    }
    p += t.length;
  }
  return true;
}

}  // namespace duvo
