// The three pages and the palette: the state after a reset, page copies and block
// transfers, and which changes call for the page to be shown again.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_state.h"

namespace duvo {
namespace {

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override { kit::reset_pages(); }
};

// Fills page p with a pattern that tells every pixel apart from its neighbours.
void fill_pattern(int p) {
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      kit::pages[p][y * screen_width + x] =
          static_cast<std::uint8_t>(x * 7 + y * 13 + 1);
}

std::uint8_t at(int p, int x, int y) { return page_pixels(p)[y * screen_width + x]; }

TEST_F(PagesTest, ResetGivesTheStartingState) {
  fill_pattern(1);
  set_page(2);
  set_visual_page(1);
  set_color(9);
  move_to(4, 5);
  locate_text(2, 3);
  kit::palette.fill(1);
  kit::reset_pages();
  for (int p = 0; p < page_count; ++p)
    for (int i = 0; i < page_size; ++i) ASSERT_EQ(page_pixels(p)[i], 0);
  EXPECT_EQ(active_page(), 0);
  EXPECT_EQ(visual_page(), 0);
  EXPECT_EQ(drawing_color(), 0);
  EXPECT_EQ(kit::cursor_x + kit::cursor_y + kit::text_row + kit::text_col, 0);
  const std::uint8_t* pal = palette_in_force();
  for (int i = 248; i < 256; ++i) {
    const int v = i % 2 == 0 ? 0 : 63;
    EXPECT_EQ(pal[3 * i], v);
    EXPECT_EQ(pal[3 * i + 1], v);
    EXPECT_EQ(pal[3 * i + 2], v);
  }
  for (int i = 0; i < 768; ++i) ASSERT_LE(pal[i], 63);
}

TEST_F(PagesTest, PaletteIsMaskedToSixBits) {
  std::array<std::uint8_t, 768> rgb;
  for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>(i);
  set_palette(rgb.data());
  for (int i = 0; i < 768; ++i) ASSERT_EQ(palette_in_force()[i], i & 63);
}

TEST_F(PagesTest, CopyAndEraseActOnWholePages) {
  fill_pattern(1);
  copy_page(1, 0);
  EXPECT_EQ(kit::pages[0], kit::pages[1]);
  copy_page(1, 5);  // ignored
  set_page(1);
  erase_page();
  for (int i = 0; i < page_size; ++i) ASSERT_EQ(page_pixels(1)[i], 0);
  EXPECT_NE(at(0, 5, 5), 0);
}

TEST_F(PagesTest, TransferPlacesTheLowerLeftPixelExactly) {
  fill_pattern(1);
  // Rectangle x 1..5, y 10..12 of page 1: its lower-left (1, 12) goes to (7, 40).
  transfer_block(1, 5, 10, 12, 7, 40, 1, 0);
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x) {
      const bool inside = x >= 7 && x <= 11 && y >= 38 && y <= 40;
      ASSERT_EQ(at(0, x, y), inside ? at(1, x - 6, y - 28) : 0) << x << "," << y;
    }
}

TEST_F(PagesTest, TransferWithinOnePageHandlesOverlap) {
  // Moves in every direction by less than the block's size.
  const int moves[][2] = {{3, 2}, {-3, -2}, {3, -2}, {-3, 2}, {1, 0}, {0, 1}};
  for (auto& m : moves) {
    fill_pattern(0);
    const kit::page before = kit::pages[0];
    transfer_block(20, 29, 30, 39, static_cast<std::int16_t>(20 + m[0]),
                   static_cast<std::int16_t>(39 + m[1]), 0, 0);
    for (int y = 30; y < 40; ++y)
      for (int x = 20; x < 30; ++x)
        ASSERT_EQ(at(0, x + m[0], y + m[1]), before[y * screen_width + x])
            << "move " << m[0] << "," << m[1];
  }
}

TEST_F(PagesTest, TransferClipsBothSides) {
  fill_pattern(1);
  auto painted = [] {
    int n = 0;
    for (int i = 0; i < page_size; ++i) n += page_pixels(0)[i] != 0;
    return n;
  };
  // Source columns -3..-1 are off the page: only x 0..2 arrive, at 13..15.
  transfer_block(-3, 2, 0, 1, 10, 20, 1, 0);
  EXPECT_EQ(painted(), 6);
  EXPECT_EQ(at(0, 13, 19), at(1, 0, 0));
  EXPECT_EQ(at(0, 15, 20), at(1, 2, 1));

  // A destination reaching past column 319 and above row 0 keeps what lands on it.
  kit::pages[0].fill(0);
  transfer_block(0, 9, 0, 9, 315, 3, 1, 0);
  EXPECT_EQ(painted(), 5 * 4);
  EXPECT_EQ(at(0, 315, 0), at(1, 0, 6));
  EXPECT_EQ(at(0, 319, 3), at(1, 4, 9));

  // Extreme arguments copy nothing off either page.
  kit::pages[0].fill(0);
  transfer_block(-32768, 32767, -32768, 32767, 32767, -32768, 1, 0);
  EXPECT_EQ(painted(), 0);
}

TEST_F(PagesTest, ChangesCallForAPresent) {
  std::array<std::uint8_t, 768> rgb{};
  std::uint8_t block[4] = {1, 2, 3, 4};
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"set_visual_page", [] { set_visual_page(1); }},
      {"set_palette", [&] { set_palette(rgb.data()); }},
      {"copy_page", [] { copy_page(1, 0); }},
      {"transfer_block", [] { transfer_block(0, 1, 0, 1, 5, 5, 0, 0); }},
      {"erase_page", [] { erase_page(); }},
      {"plot_point", [] { plot_point(1, 1); }},
      {"draw_to", [] { draw_to(3, 3); }},
      {"fill_rect", [] { fill_rect(0, 1, 0, 1); }},
      {"fill_circle", [] { fill_circle(2); }},
      {"put_block", [&] { put_block(block, 2, 2); }},
      {"put_block_clipped", [&] { put_block_clipped(block, 2, 2); }},
      {"draw_text", [] { draw_text("A", 1); }},
  };
  for (auto& [name, change] : changes) {
    kit::needs_present = false;
    change();
    EXPECT_TRUE(kit::needs_present) << name;
  }
}

}  // namespace
}  // namespace duvo
