// Nearest palette colours: a search of all 256 entries, done once per distinct
// colour; the answers stay in an open-addressed table of fixed size.
#include "formats/nearest_colour.h"

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

#include "state/budgets.h"

namespace duvo {

namespace {

// Room for every pixel of the canvas as a colour of its own, at most three quarters
// full, so a lookup finds its colour or a free slot in a few probes.
constexpr std::uint32_t cache_slots = colour_cache_slots;
constexpr std::uint32_t cache_limit = cache_slots / 4 * 3;
// A slot holds generation << 24 | rgb once used in this generation; a slot of any
// other generation is free. A new palette starts a new generation, so the table is
// cleared only once in 255 palettes.
std::array<std::uint32_t, cache_slots> cache_keys;
std::array<std::uint8_t, cache_slots> cache_values;
std::uint32_t cache_used = 0;
std::uint32_t generation = 255;

// The palette as 8-bit components, one array each, so the search vectorises.
alignas(64) std::array<std::int32_t, 256> reds, greens, blues;

// Every entry's distance joined with its index into one key, so the least key is
// the nearest entry and, on a tie, the lowest index: one pass that vectorises.
// Written once, and compiled below for any processor and for AVX2 (eight entries a
// step).
[[gnu::always_inline]] inline std::uint8_t search_entries(std::int32_t r,
                                                          std::int32_t g,
                                                          std::int32_t b) {
  // A distance is below 2^20, so the key fits.
  std::int32_t best = INT32_MAX;
  for (int i = 0; i < 256; ++i) {
    const std::int32_t m = (r + reds[i]) >> 1;
    const std::int32_t dr = r - reds[i], dg = g - greens[i], db = b - blues[i];
    const std::int32_t d =
        (((512 + m) * dr * dr) >> 8) + 4 * dg * dg + (((767 - m) * db * db) >> 8);
    const std::int32_t key = d << 8 | i;
    best = key < best ? key : best;
  }
  return static_cast<std::uint8_t>(best & 255);
}

std::uint8_t search_portable(std::int32_t r, std::int32_t g, std::int32_t b) {
  return search_entries(r, g, b);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] std::uint8_t search_avx2(std::int32_t r, std::int32_t g,
                                                 std::int32_t b) {
  return search_entries(r, g, b);
}
// Asked of the processor once, at start-up.
bool processor_has_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
const bool has_avx2 = processor_has_avx2();
bool wide = has_avx2;
#else
// Only the x86 build has a second search to switch to.
[[maybe_unused]] bool wide = false;
#endif

std::uint8_t search(std::int32_t r, std::int32_t g, std::int32_t b) {
#if defined(__x86_64__)
  if (wide) return search_avx2(r, g, b);
#endif
  return search_portable(r, g, b);
}

}  // namespace

void use_portable_search(bool portable) {
#if defined(__x86_64__)
  wide = !portable && has_avx2;
#else
  (void)portable;
#endif
}

void begin_nearest_colours(const std::uint8_t* palette) {
  for (int i = 0; i < 256; ++i) {
    reds[i] = component_to_8_bits(palette[3 * i]);
    greens[i] = component_to_8_bits(palette[3 * i + 1]);
    blues[i] = component_to_8_bits(palette[3 * i + 2]);
  }
  if (++generation > 255) {
    std::memset(cache_keys.data(), 0, sizeof cache_keys);
    generation = 1;
  }
  cache_used = 0;
}

std::uint8_t nearest_colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::uint32_t key = generation << 24 | std::uint32_t{r} << 16 | g << 8 | b;
  std::uint32_t slot = (key * 2654435761u) >> (32 - 17);
  for (;;) {
    if (cache_keys[slot] == key) return cache_values[slot];
    if (cache_keys[slot] >> 24 != generation) break;
    slot = (slot + 1) & (cache_slots - 1);
  }
  const std::uint8_t found = search(r, g, b);
  // A full table still answers, only without keeping the answer.
  if (cache_used < cache_limit) {
    cache_keys[slot] = key;
    cache_values[slot] = found;
    ++cache_used;
  }
  return found;
}

}  // namespace duvo
