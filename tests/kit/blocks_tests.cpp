// Blocks between the active page and a buffer, placed by their lower-left pixel.
#include <gtest/gtest.h>

#include <array>

#include "kit/kit.h"
#include "kit/kit_state.h"

namespace duvo {
namespace {

class BlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::reset_pages();
    for (int i = 0; i < page_size; ++i)
      kit::pages[0][i] = static_cast<std::uint8_t>(i * 31 % 251 + 1);
  }
};

TEST_F(BlocksTest, BufferHoldsTheBottomRowFirst) {
  std::array<std::uint8_t, 6> buf{};
  move_to(10, 20);  // lower-left pixel
  get_block(buf.data(), 3, 2);
  const std::array<std::uint8_t, 6> want = {
      static_cast<std::uint8_t>(read_pixel(10, 20)),
      static_cast<std::uint8_t>(read_pixel(11, 20)),
      static_cast<std::uint8_t>(read_pixel(12, 20)),
      static_cast<std::uint8_t>(read_pixel(10, 19)),
      static_cast<std::uint8_t>(read_pixel(11, 19)),
      static_cast<std::uint8_t>(read_pixel(12, 19))};
  EXPECT_EQ(buf, want);
}

TEST_F(BlocksTest, GetThenPutRestoresTheStrip) {
  // The menu strip's use: save the area, paint over it, put it back.
  static std::array<std::uint8_t, 320 * 11> saved;
  const kit::page before = kit::pages[0];
  move_to(0, 211);
  get_block(saved.data(), 320, 11);
  set_color(0);
  fill_rect(0, 319, 201, 211);
  move_to(0, 211);
  put_block(saved.data(), 320, 11);  // colour 0 pixels are written too
  EXPECT_EQ(kit::pages[0], before);
}

TEST_F(BlocksTest, ClippedPutSkipsColourZero) {
  const std::array<std::uint8_t, 4> buf = {0, 5, 6, 0};
  move_to(30, 31);
  put_block_clipped(buf.data(), 2, 2);
  const kit::page& p = kit::pages[0];
  EXPECT_NE(read_pixel(30, 31), 0);  // bottom-left stays as it was
  EXPECT_EQ(read_pixel(31, 31), 5);
  EXPECT_EQ(read_pixel(30, 30), 6);
  EXPECT_EQ(p[30 * screen_width + 31],
            static_cast<std::uint8_t>((30 * 320 + 31) * 31 % 251 + 1));
  put_block(buf.data(), 2, 2);
  EXPECT_EQ(read_pixel(30, 31), 0);
}

TEST_F(BlocksTest, BlocksAtTheEdgesAreClipped) {
  std::array<std::uint8_t, 16> buf;
  buf.fill(7);
  // Lower-left corners that leave part of a 4 x 4 block off each side.
  const int corners[][2] = {{-2, 1}, {318, 100}, {100, 241}, {100, 2}, {-32768, 32767}};
  for (auto& c : corners) {
    kit::pages[0].fill(1);
    move_to(static_cast<std::int16_t>(c[0]), static_cast<std::int16_t>(c[1]));
    put_block(buf.data(), 4, 4);
    put_block_clipped(buf.data(), 4, 4);
    std::array<std::uint8_t, 16> back;
    back.fill(9);
    get_block(back.data(), 4, 4);
    for (int i = 0; i < 16; ++i) {
      const int x = c[0] + i % 4, y = c[1] - i / 4;
      const bool on = x >= 0 && x < 320 && y >= 0 && y < 240;
      ASSERT_EQ(back[i], on ? 7 : 0) << c[0] << "," << c[1] << " pixel " << i;
    }
  }
}

}  // namespace
}  // namespace duvo
