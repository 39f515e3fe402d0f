// The hash a session's record keeps of each picture saved, so a picture file can be
// traced back to the run that wrote it: 64-bit FNV-1a over the bytes, in order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo {

constexpr std::uint64_t byte_hash_start = 14695981039346656037ull;

// The hash so far (start with byte_hash_start) carried over size more bytes.
constexpr std::uint64_t byte_hash(std::uint64_t hash, const std::uint8_t* bytes,
                                  std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    hash = (hash ^ bytes[i]) * 1099511628211ull;
  }
  return hash;
}

}  // namespace duvo
