// Whole-program runs of start-up and the ways out: the first screen, the title key,
// the tick waits, no mouse, no display, the quit button and a closed window. Broken
// picture files have their own table (bad_pictures_tests.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/startup.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

// Every page erased and the starting mode back: what the quit sequence leaves. The
// erased page was shown before the window closed, without the cursor.
void expect_quit_state() {
  for (int p = 0; p < page_count; ++p) EXPECT_TRUE(page_is_all(p, 0)) << "page " << p;
  const std::uint8_t* last = script::closing_frame();
  ASSERT_NE(last, nullptr) << "no frame shown as the window closed";
  int lit = 0;
  for (int i = 0; i < page_size; ++i) lit += last[i] != 0;
  EXPECT_EQ(lit, 0) << "pixels of the last frame not erased";
  EXPECT_FALSE(script::closing_frame_cursor());
  EXPECT_EQ(get_video_mode(), text_mode);
}

TEST(Startup, FirstScreenIsBlankCanvasWithMainStrip) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  script::key(' ');
  // No mouse script: the main menu's first poll asks to close.
  EXPECT_EQ(run_program(), exit_quit);

  EXPECT_EQ(current_menu, main_menu);
  EXPECT_EQ(current_color, 1);
  EXPECT_EQ(brush_radius, 10);
  EXPECT_EQ(spray_density, 20);
  for (int y = 0; y < screen_height; ++y) {
    if (y >= 201 && y <= 211) continue;
    for (int x = 0; x < screen_width; ++x) ASSERT_EQ(shown(x, y), 28) << x << "," << y;
  }
  EXPECT_TRUE(strip_shown_over(sheet, main_menu, 28));
  EXPECT_TRUE(script::shown_cursor());
  // The sheet's palette is the palette of the whole run.
  const auto rgb = fixture_palette();
  EXPECT_EQ(std::memcmp(script::shown_palette(), rgb.data(), rgb.size()), 0);
  expect_quit_state();
}

TEST(Startup, TitleEndsOnlyOnAKeyPressedAfterThePause) {
  picture_dir dir;
  struct title_case {
    const char* name;
    bool key_after;
    std::int16_t menu_reached;
  };
  for (const title_case& c : {title_case{"early key alone", false, 0},
                              title_case{"early key then a key", true, main_menu}}) {
    SCOPED_TRACE(c.name);
    script::reset();
    script::key_waiting('a');
    if (c.key_after) script::key('b');
    EXPECT_EQ(run_program(), exit_quit);
    // Without a key after the pause the close arrives in the title, so no menu opens.
    EXPECT_EQ(current_menu, c.menu_reached);
    EXPECT_EQ(script::keys_left(), 0);
  }
}

TEST(Startup, NoMouseRestoresTheModeAndSaysSo) {
  picture_dir dir;
  script::reset();
  script::set_mouse_present(false);
  script::key(' ');
  ::testing::internal::CaptureStdout();
  const int status = run_program();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Mouse not detected!\n");
  EXPECT_EQ(status, exit_no_mouse);
  EXPECT_EQ(get_video_mode(), text_mode);
  // This path erases no page: the canvas is still colour 28.
  EXPECT_TRUE(page_is_all(0, 28));
  EXPECT_EQ(current_menu, 0);
}

TEST(Startup, NoDisplayEndsWithAMessage) {
  picture_dir dir;
  script::reset();
  script::set_display_present(false);
  ::testing::internal::CaptureStderr();
  const int status = run_program();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, exit_no_display);
  EXPECT_NE(err.find("display"), std::string::npos) << err;
  EXPECT_EQ(get_video_mode(), text_mode);
}

// What the kit held when the display closed: the quit sequence must have erased
// every page and detached the cursor before the mode went back.
struct at_close {
  bool seen = false;
  bool pages_erased = false;
  bool cursor_shown = true;
};
at_close closing;

void note_close() {
  closing.seen = true;
  closing.pages_erased = true;
  for (int p = 0; p < page_count; ++p) closing.pages_erased &= page_is_all(p, 0);
  closing.cursor_shown = cursor_shown();
}

// A title that declares rows of 255 planes x 65,535 bytes takes long to check; a
// close request meanwhile ends the check and then the program, as a quit, not as a
// picture cut short.
TEST(Startup, CloseWhileCheckingAHugeTitleQuits) {
  picture_dir dir;
  std::uint8_t header[128] = {10, 5, 1, 8};
  header[8] = 319 & 0xff, header[9] = 319 >> 8;  // xmax
  header[10] = 239;                              // ymax
  header[65] = 255;                              // planes
  header[66] = header[67] = 0xff;                // bytes per line
  std::ofstream("duvo02.chk", std::ios::binary)
      .write(reinterpret_cast<const char*>(header), sizeof header);
  std::filesystem::resize_file("duvo02.chk", 128 + 4ull * 255 * 65535);
  script::reset();
  script::key(' ');
  script::request_close();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_program(), exit_quit);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  expect_quit_state();
}

TEST(Startup, QuitButtonErasesEveryPageAndReleasesTheMouseBeforeTheMode) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  script::key(' ');
  go_to(sheet, file_menu);
  click(sheet, file_menu, 42);
  // Never taken: the program has ended.
  script::mouse(10, 10, 0);
  closing = {};
  script::set_close_observer(note_close);
  EXPECT_EQ(run_program(), exit_quit);
  script::set_close_observer(nullptr);
  EXPECT_EQ(menu_choice, 42);
  EXPECT_EQ(script::mouse_left(), 1);
  ASSERT_TRUE(closing.seen);
  EXPECT_TRUE(closing.pages_erased);
  EXPECT_FALSE(closing.cursor_shown);
  expect_quit_state();
}

// The tick waits, on the virtual clock: 12 at the title, 4 before every menu wait,
// 6 after every pick; polls between them keep their grid (at most a period late).
std::uint64_t poll_times[16];
int polls_seen = 0;

void note_poll_time() {
  if (polls_seen < 16) poll_times[polls_seen] = script::now_us();
  ++polls_seen;
}

TEST(Startup, TickWaitsAtTheTitleBeforeMenusAndAfterPicks) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  script::key(' ');
  click(sheet, main_menu, 47);    // poll 0: the main menu's first
  click(sheet, tool_menu_4, 79);  // poll 1: tool menu 4's first
  script::mouse(160, 100, 1, 2);  // polls 2, 3: the spray
  script::mouse(160, 100, 2);     // poll 4: the spray ends
  right_click();                  // poll 5: tool menu 4 again, back to the main menu
  // Poll 6: the main menu, where the script runs out.
  polls_seen = 0;
  script::set_poll_observer(note_poll_time);
  EXPECT_EQ(run_program(), exit_quit);
  script::set_poll_observer(nullptr);
  ASSERT_GE(polls_seen, 7);
  const double tick = 1e6 / 18.2, period = 1e6 / poll_rate;
  const auto expect_gap = [&](int from, double ticks, const char* what) {
    const double start = from < 0 ? 0.0 : double(poll_times[from]);
    const double gap = double(poll_times[from + 1]) - start;
    EXPECT_GE(gap, ticks * tick - 2.0) << what;
    EXPECT_LE(gap, ticks * tick + period + 2.0) << what;
  };
  expect_gap(-1, 12 + 4, "the title's 12 ticks, then the main menu's 4");
  expect_gap(0, 6 + 4, "6 ticks after the pick, then tool menu 4's 4");
  expect_gap(1, 6, "6 ticks after picking the spray");
  expect_gap(2, 0, "the spray polls on");
  expect_gap(4, 4, "tool menu 4's 4 ticks after the spray ends");
  expect_gap(5, 6 + 4, "6 ticks after the right button, then the main menu's 4");
}

// A close request wherever the user is unwinds to the menu tree and quits cleanly.
TEST(Startup, CloseRequestEndsFromAnyState) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  struct close_case {
    const char* name;
    std::int16_t menu;
    int code;
  };
  for (const close_case& c : {close_case{"in the main menu", main_menu, 0},
                              close_case{"in a brush", tool_menu_6, 39},
                              close_case{"in the picker", main_menu, 79},
                              close_case{"in the load prompt", file_menu, 39}}) {
    SCOPED_TRACE(c.name);
    script::reset();
    script::key(' ');
    go_to(sheet, c.menu);
    if (c.code != 0) click(sheet, c.menu, c.code);
    EXPECT_EQ(run_program(), exit_quit);
    EXPECT_EQ(current_menu, c.menu);
    expect_quit_state();
  }
}

}  // namespace
}  // namespace duvo
