// The writer of an encoded canvas, on real files in a private directory: each
// encoding's bytes as its encoder gives them, and a failure that leaves no trace.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/canvas_file.h"
#include "formats/gif_writer.h"
#include "formats/pcx_codec.h"
#include "formats/png_writer.h"
#include "tests/formats/private_dir.h"

namespace duvo {
namespace {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

bool collect(void* into, const std::uint8_t* b, std::size_t size) {
  static_cast<bytes*>(into)->insert(static_cast<bytes*>(into)->end(), b, b + size);
  return true;
}

bytes contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename());
  return names;
}

class CanvasFile : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < page_size; ++i) {
      pixels[i] = static_cast<std::uint8_t>(i % 640 < 320 ? i * 7 : 250 - i % 3);
    }
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i * 11 % 64);
  }

  testing::private_dir own;
  const fs::path& dir = own.path;
  std::array<std::uint8_t, page_size> pixels{};
  std::array<std::uint8_t, 768> palette{};
};

// The file holds exactly what the encoder makes of the canvas, replacing the old.
TEST_F(CanvasFile, EachEncodingWritesItsEncodersBytes) {
  const encoded_canvas whole = {pixels.data(), palette.data()};
  encoded_canvas part = whole;
  part.minx = 5;
  part.maxx = 17;
  part.miny = 100;
  part.maxy = 130;
  struct encoding_case {
    const char* name;
    canvas_encoder encode;
    encoded_canvas canvas;
    // The format's own encoder of the same pixels.
    bool (*encoder)(const encoded_canvas&, bytes&);
  };
  const encoding_case cases[] = {
      {"whole.pcx", pcx_canvas, whole,
       [](const encoded_canvas& p, bytes& out) {
         return pcx_encode(p.pixels, 0, 319, 0, 239, p.palette, collect, &out);
       }},
      {"part.pcx", pcx_canvas, part,
       [](const encoded_canvas& p, bytes& out) {
         return pcx_encode(p.pixels, 5, 17, 100, 130, p.palette, collect, &out);
       }},
      {"whole.png", png_canvas, whole,
       [](const encoded_canvas& p, bytes& out) {
         return png_encode(p.pixels, 320, 240, p.palette, collect, &out);
       }},
      {"whole.gif", gif_canvas, whole, [](const encoded_canvas& p, bytes& out) {
         return gif_encode(p.pixels, 320, 240, p.palette, collect, &out);
       }}};
  for (const encoding_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A build without giflib encodes no GIF: the old file then stays.
    const std::string old = "the old file\n";
    bytes expected;
    const bool encoded = c.encoder(c.canvas, expected);
    if (!encoded) expected.assign(old.begin(), old.end());
    std::ofstream(dir / c.name) << old;
    EXPECT_EQ(write_encoded_canvas((dir / c.name).c_str(), c.encode, c.canvas) == 0,
              encoded);
    EXPECT_EQ(contents(dir / c.name), expected);
  }
}

// A file that cannot be begun says why; an encoding that fails is abandoned: the old
// file stays as it was and nothing else is left beside it.
TEST_F(CanvasFile, AFailureLeavesTheOldFileAndNothingElse) {
  const encoded_canvas whole = {pixels.data(), palette.data()};
  EXPECT_EQ(
      write_encoded_canvas((dir / "missing" / "pic.pcx").c_str(), pcx_canvas, whole),
      ENOENT);
  encoded_canvas off_page = whole;
  off_page.minx = 300;
  off_page.maxx = 400;
  std::ofstream(dir / "pic.pcx") << "the old file\n";
  EXPECT_EQ(write_encoded_canvas((dir / "pic.pcx").c_str(), pcx_canvas, off_page), EIO);
  const std::string old = "the old file\n";
  EXPECT_EQ(contents(dir / "pic.pcx"), bytes(old.begin(), old.end()));
  EXPECT_EQ(entries(dir), std::vector<std::string>{"pic.pcx"});
}

}  // namespace
}  // namespace duvo
