// The time-lapse's GIF writer, read back with giflib: a frame shown in a palette
// unlike the first is seen in that palette's colours, and so is every frame after
// it, drawn over the last, however each is coded.
#include <gtest/gtest.h>

#if __has_include(<gif_lib.h>)
#include <gif_lib.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/gif_animation.h"
#include "kit/kit.h"
#include "kit/palette_bits.h"

namespace duvo {
namespace {

using palette = std::array<std::uint8_t, 768>;

palette palette_of(int step, int offset) {
  palette p{};
  for (int i = 0; i < 768; ++i)
    p[i] = static_cast<std::uint8_t>((i * step + offset) % 64);
  return p;
}

std::vector<std::uint8_t> as_8_bits(const palette& p) {
  std::vector<std::uint8_t> out(768);
  for (int i = 0; i < 768; ++i) out[i] = component_to_8_bits(p[i]);
  return out;
}

TEST(GifAnimation, AFrameInAnotherPaletteCarriesItsOwnColours) {
  char pattern[] = "/tmp/duvo-gif-animation-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string name = std::string(pattern) + "/lapse.gif";
  const palette first = palette_of(7, 3), other = palette_of(13, 5);
  std::vector<std::uint8_t> page(page_size);
  for (int i = 0; i < page_size; ++i) page[i] = static_cast<std::uint8_t>(i % 251);

  // The palette each frame is shown in (nullptr: the first), and the table the frame
  // must be read in.
  const struct {
    const palette* given;
    const palette* seen;
  } frames[] = {{&first, &first},
                {&other, &other},
                {nullptr, &first},
                {&first, &first},
                {&other, &other}};
  ASSERT_TRUE(gif_animation_begin(name.c_str(), 2, first.data()));
  int n = 0;
  for (const auto& f : frames) {
    ASSERT_TRUE(gif_animation_frame(page.data(), 10 * n, 5 * n, 40, 30, 4,
                                    f.given != nullptr ? f.given->data() : nullptr));
    ++n;
  }
  ASSERT_TRUE(gif_animation_end());

  int error = 0;
  GifFileType* gif = DGifOpenFileName(name.c_str(), &error);
  ASSERT_NE(gif, nullptr);
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  ASSERT_EQ(gif->ImageCount, static_cast<int>(std::size(frames)));
  ASSERT_NE(gif->SColorMap, nullptr);
  const auto table = [](const ColorMapObject* map) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(map->Colors);
    return std::vector<std::uint8_t>(bytes, bytes + 3 * map->ColorCount);
  };
  EXPECT_EQ(table(gif->SColorMap), as_8_bits(first));
  // Each frame drawn over the last as a viewer draws it: the rectangle it was
  // given shows the page in that frame's palette, whatever table codes it.
  const int w = 2 * screen_width;
  std::vector<std::uint8_t> screen(static_cast<std::size_t>(w) * 2 * screen_height * 3);
  std::vector<std::uint8_t> want = screen;
  for (int i = 0; i < gif->ImageCount; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    const auto colours = table(d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap);
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int v = image.RasterBits[y * d.Width + x];
        if (v == control.TransparentColor) continue;
        std::memcpy(&screen[((d.Top + y) * w + d.Left + x) * 3], &colours[3 * v], 3);
      }
    }
    const auto seen = as_8_bits(*frames[i].seen);
    for (int y = 10 * i; y < 10 * i + 60; ++y) {
      for (int x = 20 * i; x < 20 * i + 80; ++x) {
        const int v = page[(y / 2) * screen_width + x / 2];
        std::memcpy(&want[(y * w + x) * 3], &seen[3 * v], 3);
      }
    }
    ASSERT_EQ(screen, want);
  }
  DGifCloseFile(gif, &error);
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace duvo
#endif
