// The pages and palette each fuzz entry draws over: contents known in advance, so
// any pixel a reader changes, or should not have, shows.
#pragma once

#include <array>
#include <cstdint>

#include "devices/scripted.h"
#include "kit/kit.h"
#include "kit/kit_state.h"

namespace fuzz {

using page = std::array<std::uint8_t, duvo::page_size>;

inline std::array<std::uint8_t, 768> known_palette;
// Each page's known contents, row-major.
inline page known[duvo::page_count];

// Fills the known pages and palette (the palette the corpora's "same palette"
// pictures were made in) and opens the scripted screen.
inline void set_up_known_pages() {
  for (int i = 0; i < 768; ++i)
    known_palette[i] = static_cast<std::uint8_t>(i * 5 % 64);
  for (int p = 0; p < duvo::page_count; ++p)
    for (int i = 0; i < duvo::page_size; ++i) {
      const int x = i % duvo::screen_width, y = i / duvo::screen_width;
      known[p][i] = static_cast<std::uint8_t>(x * 7 + y * 3 + p * 85);
    }
  duvo::script::reset();
  duvo::set_video_mode(duvo::graphics_mode);
}

// Puts the known contents back, straight into the kit's storage (the kit's own
// drawing would cost more than the reading under test), page 0 active.
inline void prepare() {
  for (int p = 0; p < duvo::page_count; ++p) duvo::kit::pages[p] = known[p];
  duvo::set_palette(known_palette.data());
  duvo::set_page(0);
}

}  // namespace fuzz
