// Malformed and hostile PCX files, each named after its fault (the fuzz corpus):
// show_pcx gives the right result, draws only inside the picture's rectangle,
// leaves the other pages alone and loads a palette only from a whole one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "devices/scripted.h"
#include "kit/kit.h"

namespace duvo {
namespace {

namespace fs = std::filesystem;

const fs::path corpus_dir = fs::path(DUVO_SOURCE_DIR) / "tests/fuzz/corpus";

struct expectation {
  int result;
  bool palette;  // with flags 0, the file's palette replaces the one in force
};

// Files not listed here (finds added to the corpus by hand) must be drawn (0).
const std::map<std::string, expectation> expected = {
    {"real_320x240.pcx", {0, true}},
    {"small_16x8_at_origin.pcx", {0, true}},
    {"small_unaligned_xmin.pcx", {0, true}},
    {"version4_with_palette.pcx", {0, false}},
    {"truncated_palette.pcx", {0, false}},
    {"noise_across_read_buffer.pcx", {0, true}},
    {"rows_end_at_read_buffer_end.pcx", {0, true}},
    {"palette_marker_without_palette.pcx", {0, false}},
    {"empty.pcx", {2, false}},
    {"truncated_header.pcx", {2, false}},
    {"header_one_byte_short.pcx", {2, false}},
    {"first_byte_not_10.pcx", {2, false}},
    {"text_file.pcx", {2, false}},
};

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int word(const std::vector<std::uint8_t>& d, int at) { return d[at] | d[at + 1] << 8; }

std::uint8_t known_pixel(int page, int x, int y) {
  return static_cast<std::uint8_t>(x * 7 + y * 3 + page * 85);
}

// Every page a pattern of its own, through the kit's block copy (bottom row first).
void fill_known_pages() {
  static std::array<std::uint8_t, page_size> block;
  for (std::int16_t p = 0; p < page_count; ++p) {
    for (int y = 0; y < screen_height; ++y)
      for (int x = 0; x < screen_width; ++x)
        block[(screen_height - 1 - y) * screen_width + x] = known_pixel(p, x, y);
    set_page(p);
    move_to(0, screen_height - 1);
    put_block(block.data(), screen_width, screen_height);
  }
  set_page(0);
}

std::array<std::uint8_t, 768> known_palette() {
  std::array<std::uint8_t, 768> rgb{};
  for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>(i * 5 % 64);
  return rgb;
}

class PcxHostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    script::reset();
    set_video_mode(graphics_mode);
  }
  void TearDown() override {
    set_video_mode(text_mode);
    script::reset();
  }
};

TEST_F(PcxHostileTest, EveryCorpusFileStaysInsideItsRectangle) {
  ASSERT_TRUE(fs::is_directory(corpus_dir)) << corpus_dir;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(corpus_dir)) {
    const std::string name = entry.path().filename().string();
    const std::vector<std::uint8_t> data = read_file(entry.path());
    const auto row = expected.find(name);
    const expectation want =
        row != expected.end() ? row->second : expectation{0, false};
    ++files;
    for (std::int16_t flags = 0; flags < 2; ++flags) {
      SCOPED_TRACE(name + " flags " + std::to_string(flags));
      fill_known_pages();
      const auto rgb = known_palette();
      set_palette(rgb.data());

      EXPECT_EQ(show_pcx(entry.path().c_str(), flags), want.result);
      EXPECT_EQ(active_page(), 0);

      // The rectangle the header names, as the kit reads it: unsigned words, the
      // picture placed at xmin exactly. A refused file has none.
      int x0 = 1, x1 = 0, y0 = 1, y1 = 0;
      if (want.result == 0) {
        x0 = word(data, 4), y0 = word(data, 6);
        x1 = word(data, 8), y1 = word(data, 10);
      }
      int outside = 0;
      for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
          const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
          if (!inside && page_pixels(0)[y * screen_width + x] != known_pixel(0, x, y))
            ++outside;
        }
      EXPECT_EQ(outside, 0) << "pixels changed outside the picture";
      for (int p = 1; p < page_count; ++p) {
        int changed = 0;
        for (int i = 0; i < page_size; ++i)
          changed +=
              page_pixels(p)[i] != known_pixel(p, i % screen_width, i / screen_width);
        EXPECT_EQ(changed, 0) << "page " << p << " changed";
      }

      std::array<std::uint8_t, 768> palette_after{};
      std::copy_n(palette_in_force(), 768, palette_after.begin());
      if (flags == 0 && want.palette) {
        std::array<std::uint8_t, 768> from_file{};
        for (int i = 0; i < 768; ++i) from_file[i] = data[data.size() - 768 + i] >> 2;
        EXPECT_EQ(palette_after, from_file);
      } else {
        EXPECT_EQ(palette_after, rgb);
      }
    }
  }
  EXPECT_GE(files, static_cast<int>(expected.size()));
}

// The picture of the well-formed files is drawn whole, not only kept inside: a
// reader that stopped early or skipped rows would pass the test above.
TEST_F(PcxHostileTest, TheRealPictureIsDrawnWhole) {
  fill_known_pages();
  ASSERT_EQ(show_pcx((corpus_dir / "real_320x240.pcx").c_str(), 1), 0);
  const std::uint8_t* px = page_pixels(0);
  // Three flat bands: 28; 1 then 200 (a value that needs a count); stripes of 3
  // and 80, ten columns each.
  EXPECT_EQ(px[0], 28);
  EXPECT_EQ(px[79 * screen_width + 319], 28);
  EXPECT_EQ(px[80 * screen_width + 159], 1);
  EXPECT_EQ(px[159 * screen_width + 160], 200);
  EXPECT_EQ(px[160 * screen_width + 9], 3);
  EXPECT_EQ(px[239 * screen_width + 10], 80);
  EXPECT_EQ(px[239 * screen_width + 319], 80);
}

}  // namespace
}  // namespace duvo
