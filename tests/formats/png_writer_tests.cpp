// The PNG writer's memory is one static arena, given back at each encode: encodes
// in a row, the widest picture and a failed encode followed by a good one all code
// pictures that read back to their pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "devices/scripted.h"
#include "formats/png_reader.h"
#include "formats/png_writer.h"
#include "kit/kit.h"
#include "state/budgets.h"

namespace duvo {
namespace {

// The context is the vector the test passes as &file; each call appends, so the file comes out
// whole however many pieces the encoder hands over.
bool to_vector(void* context, const std::uint8_t* bytes, std::size_t size) {
  auto* v = static_cast<std::vector<std::uint8_t>*>(context);
  v->insert(v->end(), bytes, bytes + size);
  return true;
}
// Stores nothing and never touches its context, which is why the failing case can pass nullptr.
bool refuse(void*, const std::uint8_t*, std::size_t) { return false; }

TEST(PngWriter, EveryEncodeInTurnReadsBackToItsPixels) {
  struct encode_case {
    std::uint32_t width, height;
    bool sink_fails;
  };
  // Order matters: the good encode right after the refused one shows that a failure leaves nothing
  // behind.
  const encode_case cases[] = {
      {320, 240, false},      {320, 240, false}, {320, 240, true}, {320, 240, false},
      {png_widest, 3, false}, {1, 1, false},     {320, 240, false}};
  std::uint8_t palette[768];
  // Values stay within 6 bits, 0 to 63. Entries 64 apart hold equal colours (entries 0 and 64 are
  // both 0, 5, 10), so the exact comparison below also demands that indices survive, not just
  // colours.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i * 5 % 64);
  int k = 0;
  for (const encode_case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "case " << k << ": " << c.width << "x" << c.height);
    std::vector<std::uint8_t> pixels(std::size_t{c.width} * c.height);
    // Adding k makes same-sized pictures differ, so pixels left from an earlier encode would show.
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 320 * 13 + k) % 256);
    ++k;
    std::vector<std::uint8_t> file;
    if (c.sink_fails) {
      EXPECT_FALSE(
          png_encode(pixels.data(), c.width, c.height, palette, refuse, nullptr));
      continue;
    }
    ASSERT_TRUE(
        png_encode(pixels.data(), c.width, c.height, palette, to_vector, &file));
    script::reset();
    set_video_mode(graphics_mode);
    set_palette(palette);
    ASSERT_EQ(show_png_bytes(file.data(), file.size()), 0);
    // Only the part on screen can be read back, though rows in pixels remain c.width apart.
    for (std::uint32_t y = 0; y < c.height && y < screen_height; ++y)
      for (std::uint32_t x = 0; x < c.width && x < screen_width; ++x)
        ASSERT_EQ(
            read_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)),
            pixels[y * c.width + x])
            << x << "," << y;
    set_video_mode(text_mode);
  }
}

}  // namespace
}  // namespace duvo
