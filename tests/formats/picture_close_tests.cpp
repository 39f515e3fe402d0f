// A PNG or GIF read while the window is being closed: the read ends at once and
// draws nothing, however large the picture, so the program can end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devices/scripted.h"
#include "formats/gif_reader.h"
#include "formats/gif_writer.h"
#include "formats/png_reader.h"
#include "formats/png_writer.h"
#include "kit/kit.h"

namespace duvo {
namespace {

// Encodes one large picture in memory as PNG and as GIF, then shows each twice, with and without a
// pending close request. The encoders hand their output to a sink that appends it to a vector, and
// the show functions read that vector. The run without a request proves the same bytes do draw, so
// an untouched page in the other run is due to the close.
bool to_vector(void* context, const std::uint8_t* bytes, std::size_t size) {
  auto* v = static_cast<std::vector<std::uint8_t>*>(context);
  v->insert(v->end(), bytes, bytes + size);
  return true;
}

TEST(PictureClose, ACloseRequestEndsTheReadWithNothingDrawn) {
  using sink = bool (*)(void*, const std::uint8_t*, std::size_t);
  struct format_case {
    const char* name;
    bool (*encode)(const std::uint8_t*, std::uint32_t, std::uint32_t,
                   const std::uint8_t*, sink, void*);
    std::int16_t (*show)(const std::uint8_t*, std::size_t);
  };
  const format_case cases[] = {{"PNG", png_encode, show_png_bytes},
                               {"GIF", gif_encode, show_gif_bytes}};
  constexpr int side = 2048;
  std::vector<std::uint8_t> pixels(side * side);
  for (int i = 0; i < side * side; ++i) pixels[i] = static_cast<std::uint8_t>(i % 251);
  std::uint8_t palette[768];
  // Colours repeat every 64 entries, so colour alone cannot tell pixel 65 from 1. The same palette
  // is put in force below, and the pixel numbers must come back unchanged.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i % 64);

  for (const format_case& c : cases) {
    std::vector<std::uint8_t> file;
    ASSERT_TRUE(c.encode(pixels.data(), side, side, palette, to_vector, &file));
    for (const bool closing : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (closing ? ", closing" : ", not closing"));
      // Each run starts from a reset script, so the close request of the first does not carry into
      // the second.
      script::reset();
      set_video_mode(graphics_mode);
      set_palette(palette);
      set_color(4);
      fill_rect(0, 319, 0, 239);
      if (closing) script::request_close();
      EXPECT_EQ(c.show(file.data(), file.size()), closing ? 2 : 0);
      // A sample of the page is enough. The picture's rows are 2048 wide, so the screen shows its
      // top left corner: (5, 7) is pixel 14341, value 34.
      for (int y = 0; y < screen_height; y += 7)
        for (int x = 0; x < screen_width; x += 5)
          ASSERT_EQ(
              read_pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)),
              closing ? 4 : pixels[y * side + x])
              << x << "," << y;
      set_video_mode(text_mode);
    }
  }
}

}  // namespace
}  // namespace duvo
