// What a step changed, kept small: the XOR of a rectangle's pixels before and after
// the step, as tokens of unchanged runs, literal bytes and runs of one change. The
// same bytes undo and redo the step. Pure code: bytes in, bytes out.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo {

// The longest sequence of changes one code describes.
constexpr std::size_t max_changes = std::size_t{1} << 24;

// The most bytes encode_changes writes for n bytes of changes (n <= max_changes).
constexpr std::size_t max_encoded_changes(std::size_t n) { return n + n / 4096 + 8; }

// Encodes n bytes of changes (0 where a pixel stayed) into out, which has room for
// capacity bytes. Returns the bytes written; 0 when n is 0 or above max_changes, or
// the code would not fit.
std::size_t encode_changes(const std::uint8_t* changes, std::size_t n,
                           std::uint8_t* out, std::size_t capacity);

// XORs the n bytes of changes that code (size bytes) stands for into target. A code
// that is not exactly n bytes' worth changes nothing and gives false.
bool apply_changes(const std::uint8_t* code, std::size_t size, std::uint8_t* target,
                   std::size_t n);

}  // namespace duvo
