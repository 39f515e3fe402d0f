// A run driven by keys alone, with no mouse: from the title through a tool's stroke,
// a colour picked, a save by name and a load to the quit, recorded, then replayed to
// the same frames; and the same with sticky press, with dwell and with scanning.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>

#include "devices/hands_free_pointer.h"
#include "kit/key_codes.h"
#include "tests/case_names.h"
#include "tests/fixtures/recorded_run.h"

namespace duvo {
namespace {

using namespace duvo::testing;

constexpr int right_arrow = extended_key + key_codes::right;
constexpr int up_arrow = extended_key + key_codes::up;

enum class way : std::uint8_t { keys, sticky, dwell, scan };

constexpr std::uint32_t dwell_ms = 1000, scan_ms = 4000;
// A strip opens about this long after the click that picked the button before it
// (the menu's wait of six ticks).
constexpr std::uint64_t strip_opens_ms = 330;

// Held keys on a clock of their own, as a person gives them one way or another:
// each press lasts 80 ms, and the next comes once the menu it is for has opened.
class hand {
 public:
  hand(way how, std::uint64_t start_ms) : how_(how), at_ms_(start_ms) {}
  void tap(int key, std::uint64_t gap_ms = 300) {
    hold(key, 80);
    at_ms_ += gap_ms;
  }
  void hold(int key, std::uint64_t ms, bool shift = false) {
    script::held_free_key(key, true, shift, at_ms_ * 1000);
    at_ms_ += ms;
    script::held_free_key(key, false, shift, at_ms_ * 1000);
  }
  void wait(std::uint64_t ms) { at_ms_ += ms; }
  // Picks button n of the strip that opens next: Tab to it from the left edge, then
  // Enter, or a rest there; or the switch when the scan stands on it.
  void pick(int n) {
    if (how_ == way::scan) {
      switch_at(strip_opens_ms + n * scan_ms + scan_ms / 2);
      wait(strip_opens_ms);
      return;
    }
    hold(extended_key + key_codes::left, 1000, true);
    wait(100);
    for (int i = 0; i <= n; ++i) tap(key_codes::tab, 150);
    if (how_ == way::dwell) {
      wait(dwell_ms + 300);
    } else {
      tap(key_codes::enter, 700);
    }
  }
  // In a tool: a stroke, or with dwell a dab at each of two rests, or with scanning
  // the switch on the first coarse cell and then on its first fine point.
  void paint() {
    switch (how_) {
      case way::keys:
        hold(up_arrow, 1200);
        script::held_free_key(' ', true, false, at_ms_ * 1000);
        hold(right_arrow, 800);
        script::held_free_key(' ', false, false, at_ms_ * 1000);
        wait(300);
        break;
      case way::sticky:
        hold(up_arrow, 1200);
        tap(' ');
        hold(right_arrow, 800);
        tap(' ');
        break;
      case way::dwell:
        hold(up_arrow, 1200);
        wait(dwell_ms + 300);
        hold(right_arrow, 400);
        wait(dwell_ms + 300);
        break;
      case way::scan:
        switch_at(scan_ms / 2);
        switch_at(scan_ms / 4);
        wait(300);
        break;
    }
  }
  // Takes the colour under the pointer in the colour picker.
  void take_colour() {
    if (how_ == way::scan) {
      paint();
      return;
    }
    hold(up_arrow, 600);
    if (how_ == way::dwell) {
      wait(dwell_ms + 300);
    } else {
      tap(' ', 400);
    }
  }
  // One right click: Escape, or the switch held past its second.
  void back() {
    if (how_ == way::scan) {
      hold(' ', 1200);
    } else {
      hold(key_codes::escape, 80);
    }
    wait(700);
  }
  void type(const char* text) {
    for (; *text != '\0'; ++text) tap(*text);
  }

 private:
  // The switch let go ms from now (the scan takes a pick as the switch is let go).
  void switch_at(std::uint64_t ms) {
    wait(ms - 80);
    hold(' ', 80);
  }

  way how_;
  std::uint64_t at_ms_;
};

// The fixture's strips hold their buttons left to right in the order of codes_of:
// the main menu's file menu is button 0, the tools 1, the colour picker 2; the file
// menu's load 0, save 1, quit 3; tool menu 4's dripping spray 0.
void script_whole_run(way how) {
  hand h(how, 1000);
  h.tap(' ', 0);  // ends the title
  h.pick(1);      // the tools
  h.pick(0);      // the dripping spray
  h.paint();
  h.back();   // tool menu 4
  h.back();   // the main menu
  h.pick(2);  // the colour picker
  h.take_colour();
  h.back();   // the main menu
  h.pick(0);  // the file menu
  h.pick(1);  // save
  h.type("key");
  h.tap(key_codes::enter, 1000);
  h.pick(0);  // load, with the name just saved in the field
  h.tap(key_codes::enter, 1000);
  h.pick(3);  // quit
}

struct driven_case {
  const char* name;
  way how;
};
void PrintTo(const driven_case& c, std::ostream* os) { *os << c.name; }

class KeyDrivenRun : public ::testing::TestWithParam<driven_case> {};

TEST_P(KeyDrivenRun, PaintsSavesLoadsQuitsAndReplaysToTheSameFrames) {
  const driven_case& c = GetParam();
  picture_dir dir;
  script::reset();
  set_pointer_aids(c.how == way::sticky, c.how == way::dwell ? dwell_ms : 0,
                   c.how == way::scan ? scan_ms : 0, ' ');
  script_whole_run(c.how);
  std::string path;
  ::testing::internal::CaptureStderr();
  const run_seen run = record_run(nullptr, &path);
  ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(script::spun());
  EXPECT_TRUE(script::held_input_done());
  EXPECT_EQ(run.status, exit_quit) << "the quit was not reached by keys";
  ASSERT_TRUE(std::filesystem::exists("key")) << "no save by the typed name";
  // The canvas saved holds paint (the blank canvas is all colour 28).
  const sheet_pixels saved = load_sheet_from("key");
  EXPECT_NE(std::count(saved.begin(), saved.end(), 28), page_size) << "nothing painted";

  script::reset();
  const run_seen again = replay_run(path);
  EXPECT_EQ(again.status, exit_quit);
  EXPECT_EQ(again.frames, run.frames);
}

const driven_case driven_cases[] = {
    {"keys alone", way::keys},
    {"sticky press", way::sticky},
    {"dwell", way::dwell},
    {"one switch scanning", way::scan},
};

// A replay tells the real device of no strip, so the user's keys stay the replay's
// own: Space pauses it and plays it on, as always, even over the replayed menus.
TEST(KeyDrivenReplay, LeavesTheUsersKeysToTheReplay) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  script::reset();
  script::key(' ');
  go_to(sheet, tool_menu_4);
  right_click();
  script::mouse(160, 100, 0, 30);
  std::string path;
  ::testing::internal::CaptureStderr();
  const run_seen run = record_run(nullptr, &path);
  ::testing::internal::GetCapturedStderr();

  script::reset();
  script::held_free_key(' ', true, false, 1500000);
  script::held_free_key(' ', false, false, 1580000);
  script::held_free_key(' ', true, false, 4500000);
  script::held_free_key(' ', false, false, 4580000);
  const std::uint64_t before = script::now_us();
  const run_seen again = replay_run(path);
  EXPECT_TRUE(script::held_input_done());
  EXPECT_GE(script::now_us() - before, 4500000u) << "Space did not pause the replay";
  EXPECT_EQ(again.frames, run.frames);
}

INSTANTIATE_TEST_SUITE_P(Aids, KeyDrivenRun, ::testing::ValuesIn(driven_cases),
                         testing::named_by_print{});

}  // namespace
}  // namespace duvo
