// A hand resting for a minute, at the title, in a menu and in a tool: the record
// grows with time within its budget, whatever the waits are asked meanwhile, and
// the run replays to the same frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "state/budgets.h"
#include "tests/case_names.h"
#include "tests/fixtures/recorded_run.h"

namespace duvo {
namespace {

using namespace duvo::testing;

constexpr std::uint64_t rest_us = 60000000;

struct resting_case {
  const char* name;
  std::function<void(const sheet_pixels&)> lead_in;
  pointer_kind kind;
  int buttons;
};
void PrintTo(const resting_case& c, std::ostream* os) { *os << c.name; }

const resting_case resting_cases[] = {
    {"a finger at the title", [](const sheet_pixels&) {}, pointer_kind::finger, 0},
    {"a finger in the main menu", [](const sheet_pixels&) { script::key(' '); },
     pointer_kind::finger, 0},
    {"a finger in the radial spray",
     [](const sheet_pixels& sheet) {
       script::key(' ');
       go_to(sheet, tool_menu_4);
       click(sheet, tool_menu_4, 79);
     },
     pointer_kind::finger, 0},
    {"the mouse button in the freehand line",
     [](const sheet_pixels& sheet) {
       script::key(' ');
       go_to(sheet, tool_menu_6);
       click(sheet, tool_menu_6, 39);
     },
     pointer_kind::mouse, 1},
};

class RestingHand : public ::testing::TestWithParam<resting_case> {};

TEST_P(RestingHand, GrowsTheRecordWithinItsBudgetAndReplays) {
  const resting_case& c = GetParam();
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  script::reset();
  c.lead_in(sheet);
  const std::int16_t x = 150, y = 90;
  script::held_pointer(pointer_phase::down, c.kind, 1, x, y, c.buttons, 500000);
  script::held_pointer(pointer_phase::up, c.kind, 1, x, y, 0, 500000 + rest_us);
  std::string path;
  ::testing::internal::CaptureStderr();
  const run_seen run = record_run(nullptr, &path);
  ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(script::spun());
  ASSERT_TRUE(script::held_input_done());

  const std::uintmax_t bytes = std::filesystem::file_size(path);
  EXPECT_LE(bytes, record_resting_bytes_a_second * (rest_us / 1000000))
      << bytes << " bytes for a minute's rest";

  script::reset();
  const run_seen again = replay_run(path);
  EXPECT_EQ(again.frames, run.frames);
}

// A replay paused by Space with a finger resting meanwhile sleeps through the pause
// and plays on to the end once Space comes again.
TEST(RestingHand, ThroughAReplaysPauseLetsTheReplayPlayOn) {
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  script::reset();
  script::key(' ');
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 39);
  for (int i = 0; i < 40; ++i) script::mouse(static_cast<std::int16_t>(40 + i), 80, 1);
  script::mouse(300, 100, 2, 2);
  std::string path;
  ::testing::internal::CaptureStderr();
  const run_seen run = record_run(nullptr, &path);
  ::testing::internal::GetCapturedStderr();

  script::reset();
  script::held_key(' ', 200000);
  script::held_pointer(pointer_phase::down, pointer_kind::finger, 1, 100, 100, 0,
                       300000);
  script::held_pointer(pointer_phase::up, pointer_kind::finger, 1, 100, 100, 0,
                       3300000);
  script::held_key(' ', 3500000);
  const std::uint64_t before = script::now_us();
  const run_seen again = replay_run(path);
  // Playing, the replayer answers many calls between two paced sleeps; only a spin
  // (no record read, no clock) is a fault.
  EXPECT_FALSE(script::spun());
  EXPECT_TRUE(script::held_input_done());
  EXPECT_GE(script::now_us() - before, 3500000u) << "the pause was not held";
  EXPECT_EQ(again.frames, run.frames);
}

INSTANTIATE_TEST_SUITE_P(Table, RestingHand, ::testing::ValuesIn(resting_cases),
                         testing::named_by_print{});

}  // namespace
}  // namespace duvo
