// Every way the title or the menu sheet can be unusable at start-up, in one table:
// one line on stderr naming the file and why, exit status 2, the starting mode
// back, nothing waited for. A missing file is looked for only where the test says,
// so the table holds whether or not duvo is installed on the machine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "shell/picture_files.h"
#include "shell/startup.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"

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

enum class which { title, sheet };

struct bad_case {
  const char* name;
  which file;
  void (*spoil)(const char* file);
  const char* reason;
};

void PrintTo(const bad_case& c, std::ostream* os) { *os << c.name; }

void remove_file(const char* f) { fs::remove(f); }
void make_empty(const char* f) { cut_to(f, 0); }
void cut_header(const char* f) { cut_to(f, 100); }
void cut_rows(const char* f) { cut_to(f, 140); }
void cut_sheet_rows(const char* f) { cut_to(f, 600); }
void write_text(const char* f) { std::ofstream(f) << "GIF89a, or so it says\n"; }
void make_directory(const char* f) {
  fs::remove(f);
  fs::create_directory(f);
}
// Refused unopened: opening a FIFO would wait for a writer for good.
void make_fifo(const char* f) {
  fs::remove(f);
  mkfifo(f, 0600);
}
void make_half_sheet(const char* f) { replace_with_picture(f, 0, 159, 0, 239); }
void make_small_sheet(const char* f) { replace_with_picture(f, 0, 159, 0, 119); }
void make_shifted_sheet(const char* f) { replace_with_picture(f, 0, 315, 4, 239); }

const bad_case bad_cases[] = {
    {"title_missing", which::title, remove_file, "not found"},
    {"sheet_missing", which::sheet, remove_file, "not found"},
    {"title_empty", which::title, make_empty, "not a PCX picture"},
    {"sheet_empty", which::sheet, make_empty, "not a PCX picture"},
    {"title_header_cut_short", which::title, cut_header, "not a PCX picture"},
    {"sheet_header_cut_short", which::sheet, cut_header, "not a PCX picture"},
    {"title_rows_cut_short", which::title, cut_rows, "truncated"},
    {"sheet_rows_cut_short", which::sheet, cut_sheet_rows, "truncated"},
    {"title_not_a_pcx", which::title, write_text, "not a PCX picture"},
    {"sheet_not_a_pcx", which::sheet, write_text, "not a PCX picture"},
    {"title_a_directory", which::title, make_directory, "not a regular file"},
    {"sheet_a_directory", which::sheet, make_directory, "not a regular file"},
    {"title_a_fifo", which::title, make_fifo, "not a regular file"},
    {"sheet_a_fifo", which::sheet, make_fifo, "not a regular file"},
    {"sheet_half_the_width", which::sheet, make_half_sheet,
     "not a 320 x 240 picture at (0, 0)"},
    {"sheet_smaller_than_the_screen", which::sheet, make_small_sheet,
     "not a 320 x 240 picture at (0, 0)"},
    {"sheet_the_right_size_in_the_wrong_place", which::sheet, make_shifted_sheet,
     "not a 320 x 240 picture at (0, 0)"},
};

class BadPictures : public ::testing::TestWithParam<bad_case> {};

TEST_P(BadPictures, StopStartUpWithOneLine) {
  const bad_case& c = GetParam();
  const char* file = c.file == which::title ? title_file : sheet_file;
  picture_dir dir;
  c.spoil(file);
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

INSTANTIATE_TEST_SUITE_P(TitleAndSheet, BadPictures, ::testing::ValuesIn(bad_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The title may be any picture: one smaller than the screen, wherever it lies, is
// no fault.
TEST(BadPictures, ATitleOfAnotherSizeIsShown) {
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

// Where pictures missing from the current directory are looked for next is where
// the tests point: the two found there are used.
TEST(BadPictures, AMissingPictureIsLookedForWhereTheTestsPoint) {
  picture_dir dir;
  fs::create_directory("elsewhere");
  fs::rename(sheet_file, std::string("elsewhere/") + sheet_file);
  fs::rename(title_file, std::string("elsewhere/") + title_file);
  const sheet_pixels sheet = load_sheet_from(std::string("elsewhere/") + sheet_file);
  script::reset();
  script::key(' ');
  EXPECT_EQ(run_program(), exit_quit);
  EXPECT_EQ(current_menu, main_menu);
  EXPECT_TRUE(strip_shown_over(sheet, main_menu, 28));
}

// Where the working directory is the person's store (the page), a menu sheet saved
// or dropped there, without its title beside it, never stands in for the program's.
TEST(BadPictures, AStoreThatHoldsASheetLeavesTheProgramsOwnInUse) {
  picture_dir dir;
  fs::create_directory("elsewhere");
  fs::rename(sheet_file, std::string("elsewhere/") + sheet_file);
  fs::rename(title_file, std::string("elsewhere/") + title_file);
  const sheet_pixels sheet = load_sheet_from(std::string("elsewhere/") + sheet_file);
  fs::copy_file(std::string("elsewhere/") + sheet_file, sheet_file);
  take_pictures_from_working_dir(false);
  script::reset();
  script::key(' ');
  const int status = run_program();
  take_pictures_from_working_dir(true);
  EXPECT_EQ(status, exit_quit);
  EXPECT_TRUE(strip_shown_over(sheet, main_menu, 28));
}

}  // namespace
}  // namespace duvo
