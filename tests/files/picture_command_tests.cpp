// The load and save commands with PNG and GIF names: the format follows the name's
// extension in any case, and each format's failures have their own message.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "formats/gif_writer.h"
#include "formats/png_writer.h"
#include "shell/startup.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

void type_line(const char* text) {
  script::type(text);
  script::key(' ');
  script::key(13);
}

std::string first_bytes(const char* name, std::size_t n) {
  std::ifstream in(name, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  s.resize(static_cast<std::size_t>(in.gcount()));
  return s;
}

// Paint a mark, save as PNG or GIF, clear, load it back: the mark is back, and the
// two saves hold the same pixels in their formats.
TEST(PictureCommands, SavedPictureLoadsBack) {
  struct format_case {
    const char* name;
    std::string signature;
  };
  const format_case cases[] = {{"Canvas.PNG", "\x89PNG\r\n\x1a\n"},
                               {"Canvas.Gif", "GIF8"}};
  for (const format_case& c : cases) {
    SCOPED_TRACE(c.name);
    picture_dir dir;
    const sheet_pixels sheet = load_sheet();
    script::key(' ');
    go_to(sheet, file_menu);
    click(sheet, file_menu, 47);
    type_line(c.name);
    click(sheet, file_menu, 47);
    type_line("canvas.pcx");
    click(sheet, file_menu, 79);  // the canvas becomes current_color
    click(sheet, file_menu, 39);
    type_line(c.name);
    EXPECT_EQ(run_program(), exit_quit);
    EXPECT_EQ(std::string(file_name), c.name);
    EXPECT_EQ(first_bytes(c.name, c.signature.size()), c.signature);
    EXPECT_EQ(first_bytes("canvas.pcx", 1), "\x0a");
    // The canvas was colour 28 when saved and current_color (1) after the clear.
    EXPECT_EQ(shown(10, 10), 28);
  }
}

TEST(PictureCommands, FailuresAreShownInTheNameField) {
  struct failure_case {
    const char* name;
    int code;
    const char* typed;
    const char* message;
  };
  const failure_case cases[] = {
      {"load of a missing PNG", 39, "missing.png", "not found..."},
      {"load of a text file named .png", 39, "notes.PnG", "not a PNG..."},
      {"load of a PNG named .pcx", 39, "picture.pcx", "not a PCX..."},
      {"load of a directory named .png", 39, "folder.png", "not a PNG..."},
      {"save into a missing directory", 47, "nodir/a.png", "not saved..."},
      {"load of a missing GIF", 39, "missing.gif", "not found..."},
      {"load of a text file named .gif", 39, "notes.GiF", "not a GIF..."},
      {"load of a PNG named .gif", 39, "picture.gif", "not a GIF..."},
      {"load of a GIF named .png", 39, "drawing.png", "not a PNG..."},
      {"save of a GIF into a missing directory", 47, "nodir/a.gif", "not saved..."},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    picture_dir dir;
    std::ofstream("notes.PnG") << "not a picture\n";
    std::ofstream("notes.GiF") << "not a picture\n";
    std::filesystem::create_directory("folder.png");
    // A PNG under PCX and GIF names, a GIF under a PNG name.
    script::reset();
    set_video_mode(graphics_mode);
    ASSERT_EQ(make_png("picture.pcx"), 0);
    ASSERT_EQ(make_png("picture.gif"), 0);
    ASSERT_EQ(make_gif("drawing.png"), 0);
    set_video_mode(text_mode);
    const sheet_pixels sheet = load_sheet();
    script::key(' ');
    go_to(sheet, file_menu);
    click(sheet, file_menu, c.code);
    type_line(c.typed);
    script::key(27);
    EXPECT_EQ(run_program(), exit_quit);
    EXPECT_EQ(std::memcmp(file_name, c.message, sizeof file_name), 0) << file_name;
    EXPECT_EQ(prompt_cancelled, 1);
    EXPECT_EQ(current_menu, file_menu);
    EXPECT_TRUE(strip_shown_over(sheet, file_menu, 28));
    EXPECT_FALSE(std::filesystem::exists("nodir"));
  }
}

// A disk that fills while writing: the save fails and the old file stays whole.
TEST(PictureCommands, AFailedWriteKeepsTheOldFile) {
  struct format_case {
    const char* name;
    std::int16_t (*save)(const char*);
  };
  const format_case cases[] = {{"pic.png", make_png}, {"pic.gif", make_gif}};
  for (const format_case& c : cases) {
    SCOPED_TRACE(c.name);
    picture_dir dir;
    script::reset();
    set_video_mode(graphics_mode);
    for (int i = 0; i < page_size; ++i) {
      set_color(static_cast<std::int16_t>(i * 7 % 251));
      plot_point(static_cast<std::int16_t>(i % screen_width),
                 static_cast<std::int16_t>(i / screen_width));
    }
    std::ofstream(c.name) << "the picture that was there\n";
    // A file-size limit below the picture stands in for the full disk.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::int16_t result = c.save(c.name);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    set_video_mode(text_mode);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(first_bytes(c.name, 100), "the picture that was there\n");
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("."))
      ++files;
    EXPECT_EQ(files, 3);  // the sheet, the title and the old picture
  }
}

}  // namespace
}  // namespace duvo
