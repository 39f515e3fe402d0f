// The time-lapse's GIF writer, read back with giflib: a frame shown in a palette
// unlike the first carries that palette as a colour table of its own, and only such a
// frame, so every frame is seen in the colours it was painted in.
#include <gtest/gtest.h>

#if __has_include(<gif_lib.h>)
#include <gif_lib.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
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
  for (int i = 0; i < gif->ImageCount; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const ColorMapObject* own = gif->SavedImages[i].ImageDesc.ColorMap;
    // A frame in the first palette needs no table of its own: the file stays small.
    EXPECT_EQ(own != nullptr, frames[i].seen != &first);
    EXPECT_EQ(table(own != nullptr ? own : gif->SColorMap), as_8_bits(*frames[i].seen));
  }
  DGifCloseFile(gif, &error);
  std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace duvo
#endif
