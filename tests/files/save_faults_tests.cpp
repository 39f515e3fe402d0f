// The save command over the writer: a save that cannot succeed leaves everything as
// it was and the next prompt shows "not saved..."; one that can replaces the file.
// Which names fail, and what they leave on disk, is the writer's to decide and its
// tests' to show (tests/formats/atomic_file_tests.cpp).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "devices/scripted.h"
#include "files/commands.h"
#include "formats/atomic_file.h"
#include "kit/kit.h"
#include "shell/reset_globals.h"
#include "state/globals.h"

namespace duvo {
namespace {

namespace fs = std::filesystem;

const std::string old_contents = "the picture that was there before\n";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
  return names;
}

class SaveFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/duvo-save-XXXXXX";
    dir_ = mkdtemp(pattern);
    old_dir_ = fs::current_path();
    fs::current_path(dir_);

    reset_globals();
    // An earlier test's picture files, protected by inode, must not refuse a file
    // of this one that is given the same inode.
    atomic_file_protect(0, nullptr);
    atomic_file_protect(1, nullptr);
    script::reset();
    set_video_mode(graphics_mode);
    mouse_init();
    // A canvas that does not pack small: a new colour every few pixels.
    for (std::int16_t y = 0; y < screen_height; ++y)
      for (std::int16_t x = 0; x < screen_width; x += 3) {
        set_color(static_cast<std::int16_t>((x / 3 * 7 + y * 13) % 256));
        fill_rect(x, static_cast<std::int16_t>(x + 2), y, y);
      }
    set_color(current_color);
    mouse_visible(1);
    canvas_.assign(page_pixels(0), page_pixels(0) + page_size);
  }
  void TearDown() override {
    set_video_mode(text_mode);
    script::reset();
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }

  // Types the name and Enter into the save prompt; a failed save prompts again,
  // and Escape leaves that second prompt.
  void save_as(const char* name) {
    std::memset(file_name, 0, sizeof file_name);
    script::type(name);
    script::key(13);
    script::key(27);
    save_picture();
  }

  // What every failed save must leave: the message in the field, the canvas and the
  // overlay page as they were, and the state a command returns in.
  void expect_not_saved() {
    EXPECT_STREQ(file_name, "not saved...");
    EXPECT_EQ(prompt_cancelled, 1);
    EXPECT_EQ(script::keys_left(), 0);
    EXPECT_FALSE(quit_requested());
    EXPECT_EQ(std::vector<std::uint8_t>(page_pixels(0), page_pixels(0) + page_size),
              canvas_);
    int overlay = 0;
    for (int i = 0; i < page_size; ++i) overlay += page_pixels(2)[i] != 0;
    EXPECT_EQ(overlay, 0);
    EXPECT_EQ(active_page(), 0);
    EXPECT_EQ(visual_page(), 0);
    EXPECT_TRUE(cursor_shown());
    EXPECT_EQ(drawing_color(), current_color);
  }

  fs::path dir_, old_dir_;
  std::vector<std::uint8_t> canvas_;
};

// Which saves fail is the writer's to decide (tests/formats/atomic_file_tests.cpp); the
// command's part is the same for all of them.
TEST_F(SaveFaultsTest, ASaveThatFailsShowsItsMessageAndKeepsEverything) {
  std::ofstream("pic.pcx") << old_contents;
  save_as("nodir/pic.pcx");
  expect_not_saved();
  EXPECT_EQ(entries(dir_), std::set<std::string>{"pic.pcx"});
  EXPECT_EQ(read_file("pic.pcx"), old_contents);
}

TEST_F(SaveFaultsTest, ANameThatExistsIsReplacedWholeAndOnlyOnceWritten) {
  std::ofstream("pic.pcx") << old_contents;
  script::type("pic.pcx");
  script::key(13);
  save_picture();
  EXPECT_EQ(script::keys_left(), 0);
  EXPECT_STREQ(file_name, "pic.pcx");
  EXPECT_EQ(entries(dir_), std::set<std::string>{"pic.pcx"});
  // The new file is the canvas, whole: it reads back pixel for pixel.
  erase_page();
  ASSERT_EQ(show_pcx("pic.pcx", 1), 0);
  EXPECT_EQ(std::vector<std::uint8_t>(page_pixels(0), page_pixels(0) + page_size),
            canvas_);
}

}  // namespace
}  // namespace duvo
