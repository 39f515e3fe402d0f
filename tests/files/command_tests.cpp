// Whole-program runs of the file menu's load, save and clear commands.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shell/startup.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

// A picture of many colours, colour 0 included, in the kit's default palette.
sheet_pixels write_pattern(const char* name) {
  script::reset();
  set_video_mode(graphics_mode);
  for (std::int16_t y = 0; y < screen_height; ++y) {
    for (std::int16_t x = 0; x < screen_width; ++x) {
      set_color(static_cast<std::int16_t>((x / 3 + y * 7) % 256));
      plot_point(x, y);
    }
  }
  sheet_pixels pixels{};
  std::memcpy(pixels.data(), page_pixels(0), page_size);
  make_pcx(0, 319, 0, 239, name);
  set_video_mode(text_mode);
  script::reset();
  return pixels;
}

sheet_pixels read_picture(const char* name) {
  script::reset();
  set_video_mode(graphics_mode);
  EXPECT_EQ(show_pcx(name, 1), 0) << name;
  sheet_pixels pixels{};
  std::memcpy(pixels.data(), page_pixels(0), page_size);
  set_video_mode(text_mode);
  script::reset();
  return pixels;
}

std::string file_text(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A name typed over whatever the field holds, cut after it with Space, and Enter.
void type_line(const char* text) {
  script::type(text);
  script::key(' ');
  script::key(13);
}

// Load a picture, save it, clear the canvas, load the saved copy back and save that:
// the second copy holds the first picture's pixels, shown in the sheet's palette.
TEST(FileCommands, SavedPictureLoadsBackUnchanged) {
  picture_dir dir;
  const sheet_pixels pattern = write_pattern("pattern.pcx");
  const sheet_pixels sheet = load_sheet();
  script::key(' ');
  go_to(sheet, file_menu);
  click(sheet, file_menu, 39);
  type_line("pattern.pcx");
  click(sheet, file_menu, 47);
  type_line("first.pcx");
  click(sheet, file_menu, 79);
  click(sheet, file_menu, 39);
  type_line("first.pcx");
  click(sheet, file_menu, 47);
  // The name of the last load is offered: type over it.
  type_line("second.pcx");
  EXPECT_EQ(run_program(), exit_quit);
  EXPECT_EQ(std::string(file_name), "second.pcx");
  EXPECT_EQ(current_menu, file_menu);
  const auto rgb = fixture_palette();
  EXPECT_EQ(std::memcmp(script::shown_palette(), rgb.data(), rgb.size()), 0);

  EXPECT_TRUE(read_picture("second.pcx") == pattern);
  EXPECT_TRUE(read_picture("first.pcx") == pattern);
}

// A failure puts its message in the name field and prompts again; Escape then leaves
// the message there and the canvas as it was.
TEST(FileCommands, FailuresAreShownInTheNameField) {
  struct failure_case {
    const char* name;
    int code;
    const char* typed;
    const char* message;
  };
  const failure_case cases[] = {
      {"load of a missing file", 39, "missing.pcx", "not found..."},
      {"load of a text file", 39, "notes.txt", "not a PCX..."},
      {"load of a FIFO, never waited on", 39, "fifo", "not a PCX..."},
      {"load of a directory", 39, "pics", "not a PCX..."},
      // The pictures this run started from, by any name.
      {"save over the menu sheet", 47, "duvo01.chk", "not saved..."},
      {"save over the title", 47, "./duvo02.chk", "not saved..."},
      {"save over the sheet through a link", 47, "sheet_link", "not saved..."},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    picture_dir dir;
    std::ofstream("notes.txt") << "not a picture\n";
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    std::filesystem::create_directory("pics");
    std::filesystem::create_symlink("duvo01.chk", "sheet_link");
    const std::string sheet_file = file_text("duvo01.chk");
    const std::string title_file = file_text("duvo02.chk");
    const sheet_pixels sheet = load_sheet();
    script::key(' ');
    go_to(sheet, file_menu);
    click(sheet, file_menu, c.code);
    type_line(c.typed);
    script::key(27);
    EXPECT_EQ(run_program(), exit_quit);
    EXPECT_EQ(std::memcmp(file_name, c.message, sizeof file_name), 0) << file_name;
    EXPECT_EQ(prompt_cancelled, 1);
    EXPECT_EQ(script::keys_left(), 0);
    // Back in the file menu over the untouched canvas.
    EXPECT_EQ(current_menu, file_menu);
    EXPECT_TRUE(strip_shown_over(sheet, file_menu, 28));
    EXPECT_TRUE(file_text("duvo01.chk") == sheet_file);
    EXPECT_TRUE(file_text("duvo02.chk") == title_file);
  }
}

// A message in the field is no name: Enter on it loads nothing, even when a file of
// that name exists; the prompt waits until the user edits the name or leaves.
TEST(FileCommands, MessageInTheFieldIsNoName) {
  picture_dir dir;
  write_pattern("not found...");
  const sheet_pixels sheet = load_sheet();
  script::key(' ');
  go_to(sheet, file_menu);
  click(sheet, file_menu, 39);
  type_line("missing.pcx");
  script::key(13);
  EXPECT_EQ(run_program(), exit_quit);
  EXPECT_EQ(prompt_cancelled, 1);
  EXPECT_EQ(std::string(file_name), "not found...");
  EXPECT_EQ(shown(3, 0), 28);  // the blank canvas, not the pattern
}

TEST(FileCommands, EscapeReadsAndWritesNothing) {
  picture_dir dir;
  write_pattern("pattern.pcx");
  const sheet_pixels sheet = load_sheet();
  script::key(' ');
  go_to(sheet, file_menu);
  click(sheet, file_menu, 39);
  script::type("pattern.pcx");
  script::key(27);
  click(sheet, file_menu, 47);
  script::type("copy.pcx");
  script::key(27);
  EXPECT_EQ(run_program(), exit_quit);
  EXPECT_EQ(std::string(file_name), "copy.pcxpcx");
  EXPECT_TRUE(strip_shown_over(sheet, file_menu, 28));
  EXPECT_EQ(shown(100, 100), 28);
  EXPECT_FALSE(std::filesystem::exists("copy.pcx"));
  EXPECT_FALSE(std::filesystem::exists("copy.pcxpcx"));
}

// Clear fills the canvas with the colour just picked.
TEST(FileCommands, ClearUsesThePickedColour) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  const std::uint8_t picked = sheet[(30 + 104) * screen_width + 20 + 4];
  script::key(' ');
  click(sheet, main_menu, 79);
  script::mouse(20, 30, 1);
  right_click();
  go_to(sheet, file_menu);
  click(sheet, file_menu, 79);
  EXPECT_EQ(run_program(), exit_quit);
  EXPECT_EQ(current_color, picked);
  EXPECT_TRUE(strip_shown_over(sheet, file_menu, picked));
  for (int y = 0; y < 201; ++y) {
    for (int x = 0; x < screen_width; ++x) ASSERT_EQ(shown(x, y), picked);
  }
}

}  // namespace
}  // namespace duvo
