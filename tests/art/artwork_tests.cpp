// The two picture files as the program reads them: the committed files are the
// artwork program's output, and the sheet holds what the menus and the picker need.
#include "art/artwork.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "art/layout.h"
#include "devices/scripted.h"
#include "kit/kit.h"
#include "state/menu_buttons.h"

namespace {

using bytes = std::vector<unsigned char>;

// DUVO_SOURCE_DIR must expand to a string literal, since it is joined to "/data" as an adjacent
// literal.
const std::string data_dir = DUVO_SOURCE_DIR "/data";

// A file that cannot be opened yields an empty vector and no error, so callers check the size
// before they compare or index.
bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The reset comes first, so the mode is set on the devices as the reset leaves them.
void open_display() {
  duvo::script::reset();
  duvo::set_video_mode(duvo::graphics_mode);
}

TEST(Artwork, CommittedFilesAreTheProgramsOutput) {
  open_display();
  // The process id in the name keeps test runs going on at the same time out of one another's
  // directory.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("duvo_art_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(duvo::write_artwork(dir.c_str()));
  for (const char* name : {"duvo01.chk", "duvo02.chk"}) {
    SCOPED_TRACE(name);
    const bytes made = read_file((dir / name).string());
    // Without this check two unreadable files would both come back empty and compare equal.
    ASSERT_FALSE(made.empty());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the bytes of both files.
    EXPECT_TRUE(made == read_file(data_dir + "/" + name))
        << "data/" << name << " is stale: run duvo_art";
  }
  std::filesystem::remove_all(dir);
}

// Covers two failures: a directory that does not exist, and a path beyond the 4096 bytes Linux
// usually allows.
TEST(Artwork, ReportsADirectoryItCannotWriteInto) {
  open_display();
  EXPECT_FALSE(duvo::write_artwork("/nonexistent/duvo"));
  const std::string too_long(5000, 'a');
  EXPECT_FALSE(duvo::write_artwork(too_long.c_str()));
}

TEST(Artwork, BothFilesAreFullScreenPicturesWithOnePalette) {
  const bytes sheet = read_file(data_dir + "/duvo01.chk");
  const bytes title = read_file(data_dir + "/duvo02.chk");
  for (const bytes* file : {&sheet, &title}) {
    // A PCX file has a 128-byte header and, here, a 769-byte palette block at its end. A longer
    // file makes the fixed offsets below valid.
    ASSERT_GT(file->size(), 128u + 769u);
    // Header words are little-endian: bytes 63 and 1 give 63 + 256 = 319.
    const auto word = [&](int at) { return (*file)[at] | ((*file)[at + 1] << 8); };
    EXPECT_EQ((*file)[0], 10);
    EXPECT_GE((*file)[1], 5);  // the version that carries a 256-colour palette
    EXPECT_EQ(word(4), 0);
    EXPECT_EQ(word(6), 0);
    // The corners are inclusive, so 0 to 319 and 0 to 239 make a 320 by 240 picture.
    EXPECT_EQ(word(8), 319);
    EXPECT_EQ(word(10), 239);
    // The marker byte 12 stands just before the 768 palette bytes, three for each of 256 colours.
    EXPECT_EQ((*file)[file->size() - 769], 12);
  }
  EXPECT_TRUE(std::equal(sheet.end() - 768, sheet.end(), title.end() - 768));
}

// The sheet as start-up loads it onto the sheet page.
class Sheet : public ::testing::Test {
 protected:
  void SetUp() override {
    open_display();
    // The page is chosen before loading, because the pixels are then read from page 1.
    duvo::set_page(1);
    // A fatal failure in SetUp makes the framework skip the test body, so at() is not reached with
    // a null pointer.
    ASSERT_EQ(duvo::show_pcx((data_dir + "/duvo01.chk").c_str(), 0), 0);
    pixels_ = duvo::page_pixels(1);
  }
  int at(int x, int y) const { return pixels_[y * duvo::screen_width + x]; }

 private:
  const std::uint8_t* pixels_ = nullptr;
};

// The codes each menu answers: its buttons in the menus' table.
std::map<int, std::set<int>> menu_codes() {
  std::map<int, std::set<int>> codes;
  // Indexing creates a menu's set at its first button, so a menu without buttons has no entry.
  for (const duvo::menu_button& b : duvo::menu_buttons) codes[b.menu].insert(b.code);
  return codes;
}

TEST_F(Sheet, EveryHitMapHoldsExactlyItsMenusCodes) {
  ASSERT_EQ(menu_codes().size(), 6u);
  for (const auto& [menu, codes] : menu_codes()) {
    std::set<int> found;
    const int top = duvo::art::hitmap_top_row[menu];
    for (int y = top; y < top + duvo::art::strip_height; ++y)
      for (int x = 0; x < duvo::art::strip_width; ++x)
        if (at(x, y) != 0) found.insert(at(x, y));
    EXPECT_EQ(found, codes) << "menu " << menu;
  }
}

// Each button's code covers its whole rectangle, the one its picture is drawn in,
// and nothing else of the hit map is a button.
TEST_F(Sheet, HitMapsAreExactlyTheButtonRectangles) {
  for (int menu = 1; menu <= 6; ++menu) {
    const int top = duvo::art::hitmap_top_row[menu];
    for (int row = 0; row < duvo::art::strip_height; ++row)
      for (int x = 0; x < duvo::art::strip_width; ++x) {
        int expected = 0;
        for (const auto& b : duvo::art::placed_buttons)
          if (b.menu == menu && x >= b.minx && x <= b.maxx && row >= b.miny &&
              row <= b.maxy) {
            // A nonzero value here means an earlier rectangle already claimed this pixel.
            EXPECT_EQ(expected, 0) << "buttons overlap at " << x << ", menu " << menu;
            expected = b.code;
          }
        // An assertion that stops at the first wrong pixel avoids thousands of repeated failures.
        ASSERT_EQ(at(x, top + row), expected)
            << "menu " << menu << " strip row " << row << " column " << x;
      }
  }
}

TEST_F(Sheet, EveryColourCanBePickedFromThePanelOutsideTheSwatch) {
  const auto panel = duvo::art::panel_area;
  const auto swatch = duvo::art::swatch_area;
  std::set<int> pickable;
  for (int y = panel.miny; y + 3 <= panel.maxy; ++y)
    for (int x = panel.minx; x + 3 <= panel.maxx; ++x) {
      // The block spans x to x + 3, so one starting three columns left of the swatch still touches
      // it, and one starting four left does not.
      const bool hidden = x + 3 >= swatch.minx && x <= swatch.maxx &&
                          y + 3 >= swatch.miny && y <= swatch.maxy;
      if (hidden) continue;
      bool uniform = true;
      for (int dy = 0; dy < 4 && uniform; ++dy)
        for (int dx = 0; dx < 4 && uniform; ++dx)
          uniform = at(x + dx, y + dy) == at(x, y);
      // A colour counts only when a whole 4 by 4 block shows it.
      if (uniform) pickable.insert(at(x, y));
    }
  EXPECT_EQ(pickable.size(), 256u);
}

// The colours the program names must look the part in the sheet's palette.
TEST_F(Sheet, NamedColoursLookTheirPart) {
  const std::uint8_t* rgb = duvo::palette_in_force();
  const auto light = [&](int c) {
    // The weights sum to 1, so a grey of 50, 50, 50 has lightness 50.
    return 0.30 * rgb[3 * c] + 0.59 * rgb[3 * c + 1] + 0.11 * rgb[3 * c + 2];
  };
  const auto distance = [&](int a, int b) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) sum += std::pow(rgb[3 * a + k] - rgb[3 * b + k], 2);
    return std::sqrt(sum);
  };
  EXPECT_GT(light(28), 45) << "the blank canvas is light";
  EXPECT_GT(light(28) - light(1), 30) << "colour 1 shows plainly on the canvas";
  EXPECT_GT(light(254), 58) << "near white";
  EXPECT_GT(light(254) - light(49), 40) << "the name reads in its box";
  EXPECT_GT(light(254) - light(29), 30) << "the prompt's title reads on its face";
  EXPECT_LT(light(91), 15) << "the bubble rim is dark";
  for (int c = 17; c <= 28; ++c) EXPECT_GT(light(c), light(c - 1)) << "ramp at " << c;
  for (int a = 32; a <= 46; ++a) {
    EXPECT_GT(*std::max_element(rgb + 3 * a, rgb + 3 * a + 3), 55) << a << " is bright";
    // Starting at a + 1 compares each pair once. Components differing by 10, 10 and 0 lie about
    // 14.1 apart, which passes.
    for (int b = a + 1; b <= 46; ++b) EXPECT_GT(distance(a, b), 12) << a << " vs " << b;
  }
  for (auto [a, b] : {std::pair{92, 31}, {92, 68}, {31, 68}})
    EXPECT_GT(distance(a, b), 40) << "confetti " << a << " vs " << b;
}

}  // namespace
