// The one pseudo-random generator of the program: 32-bit state, state * 1103515245 +
// 12345, each draw giving bits 16..30 of the new state. Seeded once at start-up.
#pragma once

#include <cstdint>

namespace duvo {

// The state; tests set it directly for repeatable strokes.
extern std::uint32_t random_state;

// Seeds the generator.
void seed_random(std::uint32_t seed);
// The next value, 0..32767.
std::int16_t next_random();
// The next value modulo n, 0..n-1 (n must be positive).
std::int16_t draw_below(std::int16_t n);

}  // namespace duvo
