// The nearest palette colour against a plain search written here: both searches
// (the processor's widest and the portable one), ties, and more distinct colours
// than the cache keeps.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "formats/nearest_colour.h"
#include "tests/bounded_child.h"

namespace duvo {
namespace {

using palette = std::array<std::uint8_t, 768>;

// The weighted "redmean" distance in 8-bit components, the lowest index on a tie.
std::uint8_t reference(const palette& p, int r, int g, int b) {
  long best = -1;
  int found = 0;
  for (int i = 0; i < 256; ++i) {
    const int pr = component_to_8_bits(p[3 * i]),
              pg = component_to_8_bits(p[3 * i + 1]),
              pb = component_to_8_bits(p[3 * i + 2]);
    const int m = (r + pr) / 2;
    const long d = ((512 + m) * (r - pr) * (r - pr) >> 8) + 4 * (g - pg) * (g - pg) +
                   ((767 - m) * (b - pb) * (b - pb) >> 8);
    if (best < 0 || d < best) best = d, found = i;
  }
  return static_cast<std::uint8_t>(found);
}

palette make_palette(int kind) {
  palette p{};
  for (int i = 0; i < 768; ++i) {
    switch (kind) {
      case 0:  // a spread of colours
        p[i] = static_cast<std::uint8_t>(i * 37 % 64);
        break;
      case 1:  // eight colours, each repeated: every answer is a tie
        p[i] = static_cast<std::uint8_t>((i / 3 % 8) * 9 + i % 3 * 20) % 64;
        break;
      case 2:  // all black but for white at the very end
        p[i] = i >= 765 ? 63 : 0;
        break;
      default:  // greys only
        p[i] = static_cast<std::uint8_t>(i / 3 % 64);
    }
  }
  return p;
}

TEST(NearestColour, BothSearchesGiveThePlainSearchsAnswer) {
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kind);
    const palette p = make_palette(kind);
    for (const bool portable : {true, false}) {
      SCOPED_TRACE(portable ? "portable search" : "widest search");
      use_portable_search(portable);
      begin_nearest_colours(p.data());
      for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
          for (int b = 0; b < 256; b += 15)
            ASSERT_EQ(nearest_colour(static_cast<std::uint8_t>(r),
                                     static_cast<std::uint8_t>(g),
                                     static_cast<std::uint8_t>(b)),
                      reference(p, r, g, b))
                << r << "," << g << "," << b;
    }
  }
  use_portable_search(false);
}

// Six bits of c as a component across the whole 8-bit range.
std::uint8_t spread_component(std::uint32_t c) {
  return static_cast<std::uint8_t>((c & 63) * 4 + (c & 3));
}

// Past the cache's limit colours are still answered, and a new palette forgets
// the old one's answers.
TEST(NearestColour, ManyColoursAndANewPalette) {
  const palette spread = make_palette(0), greys = make_palette(3);
  // A full cache must still leave each lookup a free slot to stop at: tried first in
  // a child that a timer ends, so a lookup that never ends fails in seconds.
  ASSERT_NE(testing::bounded_child([&] {
              begin_nearest_colours(spread.data());
              for (std::uint32_t c = 0; c < (1u << 18); ++c)
                nearest_colour(spread_component(c >> 12), spread_component(c >> 6),
                               spread_component(c));
              return 0;
            }),
            testing::ended_by_timer)
      << "a lookup past the cache's limit never ended";
  begin_nearest_colours(spread.data());
  std::vector<std::uint8_t> first;
  for (std::uint32_t c = 0; c < (1u << 18); ++c)
    first.push_back(nearest_colour(spread_component(c >> 12), spread_component(c >> 6),
                                   spread_component(c)));
  for (std::uint32_t c = 0; c < (1u << 18); c += 97)
    ASSERT_EQ(first[c], reference(spread, spread_component(c >> 12),
                                  spread_component(c >> 6), spread_component(c)))
        << c;
  // Asked again, now from the full cache or by searching.
  for (std::uint32_t c = 0; c < (1u << 18); c += 31)
    ASSERT_EQ(nearest_colour(spread_component(c >> 12), spread_component(c >> 6),
                             spread_component(c)),
              first[c])
        << c;
  // Many palettes in turn, past the point where the cache is cleared.
  for (int i = 0; i < 600; ++i) {
    const palette& p = i % 2 == 0 ? greys : spread;
    begin_nearest_colours(p.data());
    ASSERT_EQ(nearest_colour(200, 10, 90), reference(p, 200, 10, 90)) << i;
    ASSERT_EQ(nearest_colour(0, 0, 0), reference(p, 0, 0, 0)) << i;
  }
  begin_nearest_colours(greys.data());
  for (std::uint32_t c = 0; c < (1u << 18); c += 97)
    ASSERT_EQ(nearest_colour(spread_component(c >> 12), spread_component(c >> 6),
                             spread_component(c)),
              reference(greys, spread_component(c >> 12), spread_component(c >> 6),
                        spread_component(c)))
        << c;
}

}  // namespace
}  // namespace duvo
