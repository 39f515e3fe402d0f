// The program's pseudo-random generator.
#include "kit/random.h"

namespace duvo {

std::uint32_t random_state = 0;

void seed_random(std::uint32_t seed) { random_state = seed; }

std::int16_t next_random() {
  random_state = random_state * 1103515245u + 12345u;
  return static_cast<std::int16_t>((random_state >> 16) & 0x7fff);
}

std::int16_t draw_below(std::int16_t n) {
  // A caller's mistake must not divide by zero: treat n <= 0 as 1.
  if (n <= 0) n = 1;
  return static_cast<std::int16_t>(next_random() % n);
}

}  // namespace duvo
