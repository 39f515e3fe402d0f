// Draws the menu sheet and the title with the kit and writes both as PCX files.
#include "art/artwork.h"

#include <cstdint>
#include <cstdio>

#include "art/draw.h"
#include "art/palette.h"
#include "kit/kit.h"

namespace duvo {

namespace {

constexpr int sheet_page = 1;
constexpr int title_page = 0;

// directory + "/" + name into out; false when it does not fit.
bool join(char* out, int size, const char* directory, const char* name) {
  const int n =
      std::snprintf(out, static_cast<std::size_t>(size), "%s/%s", directory, name);
  return n > 0 && n < size;
}

}  // namespace

bool write_artwork(const char* directory) {
  static char sheet_name[4096];
  static char title_name[4096];
  if (!join(sheet_name, sizeof sheet_name, directory, "duvo01.chk") ||
      !join(title_name, sizeof title_name, directory, "duvo02.chk"))
    return false;

  static std::uint8_t palette[768];
  art::build_palette(palette);
  set_palette(palette);
  for (int p = 0; p < page_count; ++p) {
    set_page(p);
    erase_page();
  }

  // The sheet: everything it does not use stays colour 0.
  set_page(sheet_page);
  art::draw_hit_maps();
  art::draw_strips();
  art::draw_panel();
  bool written = make_pcx(0, screen_width - 1, 0, screen_height - 1, sheet_name) == 0;

  set_page(title_page);
  art::draw_title();
  written =
      make_pcx(0, screen_width - 1, 0, screen_height - 1, title_name) == 0 && written;

  for (int p = page_count - 1; p >= 0; --p) {
    set_page(p);
    erase_page();
  }
  set_color(0);
  return written;
}

}  // namespace duvo
