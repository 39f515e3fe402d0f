// Every way the title or the menu sheet can be unusable at start-up: one line on
// stderr naming the file, exit status 2, the starting mode back, and no crash.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/globals.h"
#include "shell/picture_files.h"
#include "shell/startup.h"
#include "tests/shell/session.h"

namespace duvo {
namespace {

namespace fs = std::filesystem;
using namespace duvo::testing;

void cut_to(const char* f, std::uintmax_t size) { fs::resize_file(f, size); }

void replace_with_picture(const char* f, std::int16_t minx, std::int16_t maxx,
                          std::int16_t miny, std::int16_t maxy) {
  script::reset();
  set_video_mode(graphics_mode);
  set_color(9);
  fill_rect(0, 319, 0, 239);
  make_pcx(minx, maxx, miny, maxy, f);
  set_video_mode(text_mode);
}

struct bad_case {
  const char* name;
  void (*spoil)(const char* file);
  const char* reason;
};

const bad_case any_picture_faults[] = {
    {"missing", [](const char* f) { fs::remove(f); }, "not found"},
    {"empty", [](const char* f) { cut_to(f, 0); }, "not a PCX picture"},
    {"header cut short", [](const char* f) { cut_to(f, 100); }, "not a PCX picture"},
    {"rows cut short", [](const char* f) { cut_to(f, 140); }, "truncated"},
    {"not a PCX", [](const char* f) { std::ofstream(f) << "GIF89a, or so it says\n"; },
     "not a PCX picture"},
    {"a directory",
     [](const char* f) {
       fs::remove(f);
       fs::create_directory(f);
     },
     "not a regular file"},
    // Refused unopened: opening a FIFO would wait for a writer for good.
    {"a FIFO",
     [](const char* f) {
       fs::remove(f);
       mkfifo(f, 0600);
     },
     "not a regular file"},
};

const bad_case sheet_only_faults[] = {
    {"smaller than the screen",
     [](const char* f) { replace_with_picture(f, 0, 159, 0, 119); },
     "not a 320 x 240 picture at (0, 0)"},
    {"the right size in the wrong place",
     [](const char* f) { replace_with_picture(f, 0, 315, 4, 239); },
     "not a 320 x 240 picture at (0, 0)"},
};

void expect_refused(const char* file, const bad_case& c) {
  SCOPED_TRACE(std::string(file) + ": " + c.name);
  picture_dir dir;
  c.spoil(file);
  // A file missing here is looked for beside the program and where it is installed;
  // the refusal can only be seen where neither holds one.
  char found[picture_path_size];
  if (!fs::exists(file) && find_picture_file(file, found)) {
    GTEST_SKIP() << file << " is installed at " << found;
  }
  script::reset();
  script::key(' ');
  ::testing::internal::CaptureStderr();
  const int status = run_program();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, exit_bad_picture);
  EXPECT_EQ(err, std::string("duvo: ") + file + ": " + c.reason + "\n");
  EXPECT_EQ(get_video_mode(), text_mode);
  // Refused before the title waits for its key.
  EXPECT_EQ(script::keys_left(), 1);
  script::reset();
}

TEST(bad_pictures, any_fault_of_the_title_or_the_sheet_stops_start_up) {
  for (const char* file : {title_file, sheet_file})
    for (const bad_case& c : any_picture_faults) expect_refused(file, c);
}

TEST(bad_pictures, a_sheet_not_placed_over_the_whole_screen_stops_start_up) {
  for (const bad_case& c : sheet_only_faults) expect_refused(sheet_file, c);
}

// The title may be any picture: one smaller than the screen, wherever it lies, is
// no fault.
TEST(bad_pictures, a_title_of_another_size_is_shown) {
  for (auto place :
       {+[](const char* f) { replace_with_picture(f, 16, 47, 8, 23); },
        +[](const char* f) { replace_with_picture(f, 200, 319, 100, 239); }}) {
    picture_dir dir;
    place(title_file);
    script::reset();
    script::key(' ');
    EXPECT_EQ(run_program(), exit_quit);
    EXPECT_EQ(current_menu, main_menu);
    script::reset();
  }
}

}  // namespace
}  // namespace duvo
