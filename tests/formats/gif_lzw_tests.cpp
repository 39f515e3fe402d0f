// duvo's GIF LZW coder against giflib's: pictures that fill the code table again and
// again, or never, or fill it and keep it full (a pattern that repeats) until noise
// has it cleared, at every code size, written by gif_encode, read back by giflib's
// own decoder and by the load (duvo's decoder) as exactly the pixels written.
#include <gtest/gtest.h>

#if __has_include(<gif_lib.h>)
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "devices/scripted.h"
#include "formats/gif_reader.h"
#include "formats/gif_writer.h"
#include "kit/kit.h"
#include "tests/formats/gif_memory.h"

namespace duvo {
namespace {

using gif_memory::bytes;
using gif_memory::from_memory;
using gif_memory::memory_source;
using gif_memory::to_memory;

// The first frame's indices as giflib decodes them, each through duvo's index block
// where the file has one (its data: a 4-byte check, the count less one, the canvas
// indices); empty when giflib refuses the file.
bytes giflib_pixels(const bytes& file) {
  memory_source source{&file, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&source, from_memory, &error);
  if (gif == nullptr) return {};
  bytes out;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& image = gif->SavedImages[0];
    out.assign(image.RasterBits,
               image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    bytes data;
    bool ours = false;
    for (int i = 0; i < image.ExtensionBlockCount; ++i) {
      const ExtensionBlock& b = image.ExtensionBlocks[i];
      if (b.Function == APPLICATION_EXT_FUNC_CODE)
        ours = b.ByteCount == 11 && std::memcmp(b.Bytes, "DUVOINDX1.0", 11) == 0;
      else if (b.Function == CONTINUE_EXT_FUNC_CODE && ours)
        data.insert(data.end(), b.Bytes, b.Bytes + b.ByteCount);
    }
    if (data.size() > 5) {
      for (auto& p : out) p = p < data.size() - 5 ? data[5 + p] : 0;
    }
  }
  DGifCloseFile(gif, &error);
  return out;
}

std::uint32_t state = 5;
int draw(int n) {
  state = state * 1103515245u + 12345u;
  return static_cast<int>((state >> 16) & 0x7fff) % n;
}

TEST(GifLzw, EveryPictureDecodesInGiflibAndInTheLoadAsWritten) {
  std::uint8_t palette[768];
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i * 7 % 64);
  // Each kind at each number of colours (so each code size from 2 to 8).
  const char* kinds[] = {"flat", "noise", "stripes", "sparse", "runs", "repeats"};
  for (const char* kind : kinds) {
    for (const int colours : {2, 4, 16, 64, 256}) {
      SCOPED_TRACE(std::string(kind) + ", " + std::to_string(colours) + " colours");
      bytes page(page_size);
      int run = 0, value = 0;
      for (int i = 0; i < page_size; ++i) {
        const int x = i % screen_width;
        const std::string k = kind;
        if (k == "flat") page[i] = static_cast<std::uint8_t>(colours - 1);
        if (k == "noise") page[i] = static_cast<std::uint8_t>(draw(colours));
        if (k == "stripes") page[i] = static_cast<std::uint8_t>(x / 8 % colours);
        if (k == "sparse")
          page[i] = static_cast<std::uint8_t>(draw(40) == 0 ? colours - 1 : 0);
        // A pattern of 37 that repeats, the table full of it, then noise.
        if (k == "repeats")
          page[i] = static_cast<std::uint8_t>(i < page_size / 2 ? (x % 37) * 7 % colours
                                                                : draw(colours));
        if (k == "runs") {
          if (run-- <= 0) {
            run = draw(300);
            value = draw(colours);
          }
          page[i] = static_cast<std::uint8_t>(value);
        }
      }
      bytes file;
      ASSERT_TRUE(gif_encode(page.data(), screen_width, screen_height, palette,
                             to_memory, &file));
      EXPECT_EQ(giflib_pixels(file), page);
      script::reset();
      set_video_mode(graphics_mode);
      set_palette(palette);
      ASSERT_EQ(show_gif_bytes(file.data(), file.size()), 0);
      EXPECT_TRUE(std::equal(page.begin(), page.end(), page_pixels(0)));
      set_video_mode(text_mode);
    }
  }
}

}  // namespace
}  // namespace duvo
#endif
