// Rows written top row first at any stride, through an optional mask, clipped.
#include <gtest/gtest.h>

#include <array>

#include "kit/kit.h"
#include "kit/kit_state.h"

namespace duvo {
namespace {

// The value comes from the pixel's offset in the page, 1 to 251 and so never 0. At (10, 20) the
// offset is 6410, 6410 * 31 % 251 is 169, and the result is 170. Pixels side by side or one above
// the other always differ.
std::uint8_t before(int x, int y) {
  return static_cast<std::uint8_t>((y * screen_width + x) * 31 % 251 + 1);
}

class RowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::reset_pages();
    for (int y = 0; y < screen_height; ++y)
      for (int x = 0; x < screen_width; ++x)
        kit::pages[0][y * screen_width + x] = before(x, y);
  }
};

// A 4 x 3 picture held at stride 5, so a wrong stride or a row read bottom first
// shows; its value at (i, j) is 100 + 10 j + i.
constexpr int picture_stride = 5;
// The fifth column, 104, 114 and 124, lies outside the 4 pixels drawn. Rows read 4 apart would
// start the second one at 104 instead of 110.
std::array<std::uint8_t, picture_stride * 3> picture() {
  std::array<std::uint8_t, picture_stride * 3> p{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < picture_stride; ++i)
      p[j * picture_stride + i] = static_cast<std::uint8_t>(100 + 10 * j + i);
  return p;
}

TEST_F(RowsTest, PlacesTheTopLeftAndClipsAtEveryEdge) {
  struct placement {
    const char* name;
    int x, y;
  };
  const placement cases[] = {{"inside", 10, 20},       {"left edge", -2, 5},
                             {"top edge", 7, -1},      {"right edge", 318, 100},
                             {"bottom edge", 50, 238}, {"off the page", 400, -10}};
  const auto buf = picture();
  for (const placement& c : cases) {
    SCOPED_TRACE(c.name);
    // Each placement needs the whole background back, without the last one's pixels. The reset
    // also zeroes the cursor, so move_to has to come after it.
    SetUp();
    move_to(3, 4);
    put_rows(buf.data(), nullptr, picture_stride, static_cast<std::int16_t>(c.x),
             static_cast<std::int16_t>(c.y), 4, 3);
    for (int y = 0; y < screen_height; ++y) {
      for (int x = 0; x < screen_width; ++x) {
        // Page coordinates are turned back into picture ones. With the left edge at x = -2, page
        // pixel (0, 5) gives i = 2, j = 0 and wants 102, while picture columns 0 and 1 are lost.
        const int i = x - c.x, j = y - c.y;
        const bool covered = i >= 0 && i < 4 && j >= 0 && j < 3;
        const std::uint8_t want =
            covered ? static_cast<std::uint8_t>(100 + 10 * j + i) : before(x, y);
        ASSERT_EQ(kit::pages[0][y * screen_width + x], want) << x << "," << y;
      }
    }
    // Drawing rows must leave the cursor where move_to put it.
    EXPECT_EQ(kit::cursor_x, 3);
    EXPECT_EQ(kit::cursor_y, 4);
  }
}

TEST_F(RowsTest, TheMaskLeavesPixelsAlone) {
  const auto buf = picture();
  // The mask is indexed with the picture's stride, so (3, 1) is element 8. Any nonzero byte lets
  // its pixel through, 1 as well as 255.
  std::array<std::uint8_t, picture_stride * 3> mask{};
  mask[0] = 1;                       // (0, 0)
  mask[picture_stride + 3] = 255;    // (3, 1)
  mask[2 * picture_stride + 1] = 1;  // (1, 2)
  put_rows(buf.data(), mask.data(), picture_stride, 30, 40, 4, 3);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 4; ++i) {
      const bool shown = mask[j * picture_stride + i] != 0;
      EXPECT_EQ(read_pixel(static_cast<std::int16_t>(30 + i),
                           static_cast<std::int16_t>(40 + j)),
                shown ? 100 + 10 * j + i : before(30 + i, 40 + j))
          << i << "," << j;
    }
  }
}

}  // namespace
}  // namespace duvo
