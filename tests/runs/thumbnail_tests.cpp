// The thumbnail for file managers: of a session, the canvas the run left (under any
// strip); of a picture, the picture as a load draws it; sampled down to the width
// asked and never wider than the canvas. Every hostile input or output gives status
// 2 and one line, and writes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/png_reader.h"
#include "kit/kit.h"
#include "runs/command_line.h"
#include "shell/strip_canvas.h"
#include "tests/bounded_child.h"
#include "tests/fixtures/recorded_run.h"

namespace duvo {
namespace {

using namespace duvo::testing;

int thumbnail(const std::string& input, const std::string& out, const char* size,
              std::string* said) {
  const char* argv[] = {"duvo", "--thumbnail", input.c_str(), out.c_str(), size};
  ::testing::internal::CaptureStderr();
  const int status = run_command_line(5, argv);
  *said = ::testing::internal::GetCapturedStderr();
  return status;
}

// The PNG read back onto a blank canvas page: its pixels there, and its width and
// height as the rows and columns it drew.
std::vector<std::uint8_t> read_back(const std::string& png) {
  script::reset();
  set_page(0);
  set_color(255);
  fill_rect(0, screen_width - 1, 0, screen_height - 1);
  EXPECT_EQ(show_png(png.c_str()), 0);
  return {page_pixels(0), page_pixels(0) + page_size};
}

TEST(Thumbnail, OfASessionIsItsLastCanvasAndOfAPictureThePicture) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  script::reset();
  script::key(' ');
  // A spray over the whole height, ended with its menu's strip over the bottom rows.
  go_to(sheet, tool_menu_4);
  click(sheet, tool_menu_4, 79);
  for (int i = 0; i < 80; ++i) {
    script::mouse(static_cast<std::int16_t>(20 + i * 3),
                  static_cast<std::int16_t>(i * 3), 1);
  }
  right_click();
  script::mouse(300, 100, 0, 3);
  // The canvas under any open strip at each poll: the last is the run's end.
  std::string path;
  static std::array<std::uint8_t, page_size> last;
  script::set_poll_observer([] { take_canvas(last); });
  ::testing::internal::CaptureStderr();
  record_run(nullptr, &path);
  ::testing::internal::GetCapturedStderr();
  script::set_poll_observer(nullptr);
  const std::vector<std::uint8_t> canvas_at_end(last.begin(), last.end());
  std::string said;
  ASSERT_EQ(thumbnail(path, "whole.png", "320", &said), 0) << said;
  EXPECT_EQ(said, "");
  EXPECT_EQ(read_back("whole.png"), canvas_at_end)
      << "the run's canvas, index for index";

  // Half the width: every other pixel, from the middle of each pair.
  ASSERT_EQ(thumbnail(path, "half.png", "160", &said), 0) << said;
  const std::vector<std::uint8_t> half = read_back("half.png");
  for (int y = 0; y < screen_height; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      const std::uint8_t want =
          x < 160 && y < 120 ? canvas_at_end[(2 * y + 1) * screen_width + 2 * x + 1]
                             : 255;
      ASSERT_EQ(half[y * screen_width + x], want) << x << ", " << y;
    }
  }
  // A picture: the title, as a load draws it, its width kept at the canvas's.
  ASSERT_EQ(thumbnail("duvo02.chk", "title.png", "4096", &said), 0) << said;
  script::reset();
  set_page(0);
  erase_page();
  ASSERT_EQ(show_pcx("duvo02.chk", 0), 0);
  const std::vector<std::uint8_t> title(page_pixels(0), page_pixels(0) + page_size);
  EXPECT_EQ(read_back("title.png"), title);
}

TEST(Thumbnail, HostileInputSaysWhyAndWritesNothing) {
  picture_dir dir;
  std::ofstream("text.pcx") << "no picture at all\n";
  std::ofstream("cut.pcx", std::ios::binary) << std::string("\x0a\x05\x01\x08", 4);
  std::ofstream("broken.png", std::ios::binary)
      << std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  std::ofstream("broken.gif") << "GIF89a";
  std::ofstream("broken.duvo", std::ios::binary) << std::string(
      "\x7f"
      "DUVOREC\x01\0\0\0",
      12);
  ASSERT_EQ(mkfifo("fifo.pcx", 0600), 0);
  std::filesystem::copy_file("duvo02.chk", "title.pcx");
  struct hostile_case {
    const char* name;
    std::string input, out;
    const char* size;
    std::string said;
  };
  const hostile_case cases[] = {
      {"a missing file", "missing.pcx", "t.png", "128",
       "duvo: cannot read missing.pcx: No such file or directory\n"},
      {"a FIFO", "fifo.pcx", "t.png", "128",
       "duvo: cannot read fifo.pcx: not a regular file\n"},
      {"a directory", ".", "t.png", "128", "duvo: cannot read .: not a regular file\n"},
      {"text", "text.pcx", "t.png", "128",
       "duvo: text.pcx is neither a session file nor a PCX, PNG or GIF picture\n"},
      {"a PCX cut in its header", "cut.pcx", "t.png", "128",
       "duvo: cannot make a thumbnail of cut.pcx: not a PCX picture\n"},
      {"a broken PNG", "broken.png", "t.png", "128",
       "duvo: cannot make a thumbnail of broken.png: not a PNG picture\n"},
      {"a broken GIF", "broken.gif", "t.png", "128",
       "duvo: cannot make a thumbnail of broken.gif: not a GIF picture\n"},
      {"a broken session", "broken.duvo", "t.png", "128",
       "duvo: not a session file: broken.duvo\n"},
      {"over its input", "title.pcx", "title.pcx", "128",
       "duvo: will not write over title.pcx: it is the thumbnail's input\n"},
      {"over a session", "title.pcx", "broken.duvo", "128",
       "duvo: will not write over broken.duvo: it is a session file\n"},
      {"into no folder", "title.pcx", "no/such/t.png", "128",
       "duvo: cannot write no/such/t.png: No such file or directory\n"},
  };
  for (const hostile_case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = files_under(std::filesystem::current_path());
    std::string said;
    const int status = bounded_child([&] {
      std::string child_said;
      const int s = thumbnail(c.input, c.out, c.size, &child_said);
      if (child_said != c.said) std::fprintf(stderr, "said %s", child_said.c_str());
      return s == 2 && child_said == c.said ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(files_under(std::filesystem::current_path()), before)
        << "something written";
  }
  // Sizes out of range are usage errors.
  for (const char* size : {"7", "4097", "big", "-1"}) {
    SCOPED_TRACE(size);
    std::string said;
    EXPECT_EQ(thumbnail("title.pcx", "t.png", size, &said), 2);
    EXPECT_NE(said.find("--thumbnail's SIZE is a number from 8 to 4096"),
              std::string::npos)
        << said;
    EXPECT_FALSE(std::filesystem::exists("t.png"));
  }
}

}  // namespace
}  // namespace duvo
