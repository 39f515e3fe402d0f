// The kit's input side on the scripted device: pacing, ticks, keys, the close
// request, and presenting only what changed.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>

#include "devices/scripted.h"
#include "kit/kit.h"
#include "kit/kit_state.h"

namespace duvo {
namespace {

constexpr double period_us = 1e6 / poll_rate;

class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    script::reset();
    set_video_mode(graphics_mode);
    ASSERT_GE(mouse_init(), 0);
  }
  void TearDown() override { script::reset(); }

  struct poll {
    std::int16_t x = -1, y = -1, buttons = -1;
  };
  static poll take_poll() {
    poll p;
    mouse_state(&p.x, &p.y, &p.buttons);
    return p;
  }
};

// Polls stay on a fixed grid however long each step takes: the next poll is due one
// period after the last one was due, not after it returned.
TEST_F(InputTest, PollsKeepSixtyASecondWhateverEachStepCosts) {
  for (std::uint64_t step_us : {0, 1, 5000, 16000}) {
    SCOPED_TRACE(::testing::Message() << step_us << " us a step");
    script::reset();
    set_video_mode(graphics_mode);
    mouse_init();
    script::mouse(5, 6, 1, 601);
    take_poll();
    const std::uint64_t start = script::now_us();
    for (int i = 0; i < 600; ++i) {
      script::advance_clock(step_us);
      EXPECT_EQ(take_poll().buttons, 1);
    }
    // 600 polls on the grid take ten seconds, to within one rounding of a slot.
    EXPECT_NEAR(double(script::now_us() - start), 10e6, 1.0);
    EXPECT_EQ(script::input_waits(), 0);
  }
}

// How long a wait for input lasts before input ends it, for the poll observer.
std::uint64_t late_wake_us = 0;
void wake_late() { script::advance_clock(late_wake_us); }

// After a stall, or an idle wait that input ends long after, the grid goes on: the
// next poll waits for the grid's next slot, with no burst of catch-up polls, and the
// polls after it keep the grid's phase.
TEST_F(InputTest, AStallOrALateWakeSkipsItsSlotsInsteadOfCatchingUp) {
  struct late_case {
    const char* name;
    std::int16_t buttons;
    bool in_the_wait;  // the time passes in the idle poll's wait, not between polls
  };
  const late_case cases[] = {{"a stall with a button held", 1, false},
                             {"an idle wait that input ends late", 0, true}};
  // Twelve periods and a bit, so the late poll is off the grid.
  constexpr std::uint64_t late_us = 205000;
  for (const late_case& c : cases) {
    SCOPED_TRACE(c.name);
    script::reset();
    set_video_mode(graphics_mode);
    mouse_init();
    script::mouse(5, 6, c.buttons, 40);
    take_poll();
    const std::uint64_t grid = script::now_us();
    for (int i = 0; i < 9; ++i) take_poll();
    const std::uint64_t before = script::now_us();
    if (c.in_the_wait) {
      late_wake_us = late_us;
      script::set_poll_observer(wake_late);
    } else {
      script::advance_clock(late_us);
    }
    take_poll();
    script::set_poll_observer(nullptr);
    const std::uint64_t late = script::now_us();
    // A poll already past due returns at once.
    if (!c.in_the_wait) {
      EXPECT_EQ(late, before + late_us);
    }
    EXPECT_EQ(script::input_waits() > 0, c.in_the_wait);
    std::uint64_t previous = late;
    for (int i = 0; i < 20; ++i) {
      take_poll();
      const std::uint64_t now = script::now_us();
      // Each on a slot of the grid begun before the stall...
      const double slots = double(now - grid) / period_us;
      EXPECT_NEAR(slots, std::round(slots), 1e-4) << "poll " << i;
      // ...and none sooner than a period after the one before, but the first.
      if (i > 0) {
        EXPECT_NEAR(double(now - previous), period_us, 1.0) << "poll " << i;
      }
      EXPECT_LE(double(now - previous), period_us + 1.0) << "poll " << i;
      previous = now;
    }
  }
}

TEST_F(InputTest, OnlyAnIdleRepeatMayWaitForInput) {
  struct {
    std::int16_t buttons;
    long input_waits;
  } cases[] = {{0, 2}, {4, 2}, {3, 2}, {1, 0}, {2, 0}};
  for (const auto& c : cases) {
    script::reset();
    set_video_mode(graphics_mode);
    mouse_init();
    // The first poll moves, the second repeats it, the third and fourth follow
    // repeats: only those two may wait.
    script::mouse(30, 40, c.buttons, 4);
    for (int i = 0; i < 4; ++i) take_poll();
    EXPECT_EQ(script::input_waits(), c.input_waits) << "mask " << c.buttons;
  }
}

TEST_F(InputTest, APollReportsTheScriptedStateAndClampsIt) {
  script::mouse(10, 20, 4);
  script::mouse(-5, 900, 0);
  poll p = take_poll();
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  EXPECT_EQ(p.buttons, 4);
  p = take_poll();
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, screen_height - 1);
  EXPECT_EQ(script::polls(), 2);
  EXPECT_EQ(script::mouse_left(), 0);
}

TEST_F(InputTest, WaitTicksSleepsOnTheClock) {
  wait_ticks(12);
  EXPECT_NEAR(double(script::now_us()), 12 * 1e6 / 18.2, 1.0);
  for (std::int16_t n : {0, -1, -32768}) {
    const std::uint64_t before = script::now_us();
    wait_ticks(n);
    EXPECT_EQ(script::now_us(), before) << n;
  }
}

TEST_F(InputTest, WaitKeyDiscardsWaitingKeysAndTakesTheNext) {
  script::key_waiting('a');
  script::key_waiting('b');
  script::key('c');
  script::key('d');
  wait_key();
  EXPECT_EQ(script::keys_left(), 1);
  EXPECT_EQ(read_key(), 'd');
  EXPECT_FALSE(quit_requested());
}

TEST_F(InputTest, ATapEndsWaitKeyAsAKeyDoesAndTypesNothing) {
  script::tap();
  script::key('d');
  wait_key();
  EXPECT_FALSE(quit_requested());
  EXPECT_EQ(script::keys_left(), 1);
  EXPECT_EQ(read_key(), 'd');
}

TEST_F(InputTest, ReadKeyPassesEveryByteAndExtendedKeysAsTwo) {
  // Left arrow and F12 come as 0 then their scan codes.
  const std::uint8_t keys[] = {'A', 'z', 13, 8, 27, 255, 0, 75, 0, 134};
  for (std::uint8_t k : keys) script::key(k);
  for (std::uint8_t k : keys) EXPECT_EQ(read_key(), k);
  EXPECT_FALSE(quit_requested());
}

TEST_F(InputTest, RunningOutOfScriptEndsEveryWait) {
  script::mouse(70, 80, 0);
  take_poll();
  EXPECT_FALSE(quit_requested());
  // Polling past the end of the script asks to close.
  poll p = take_poll();
  EXPECT_TRUE(quit_requested());
  EXPECT_EQ(p.buttons, 2);
  EXPECT_EQ(p.x, 70);
  EXPECT_EQ(p.y, 80);

  const std::uint64_t before = script::now_us();
  const long polls = script::polls();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(take_poll().buttons, 2);
  EXPECT_EQ(read_key(), 27);
  wait_key();
  wait_ticks(100);
  EXPECT_EQ(script::now_us(), before);
  EXPECT_EQ(script::polls(), polls);
  EXPECT_TRUE(quit_requested());
}

TEST_F(InputTest, AKeyReadPastTheScriptReadsEscape) {
  script::key('x');
  EXPECT_EQ(read_key(), 'x');
  EXPECT_EQ(read_key(), 27);
  EXPECT_TRUE(quit_requested());
}

TEST_F(InputTest, ACloseRequestIsSeenAtTheNextPollAndRead) {
  script::mouse(1, 2, 1, 10);
  script::key('k');
  take_poll();
  script::request_close();
  EXPECT_EQ(take_poll().buttons, 2);
  EXPECT_EQ(read_key(), 27);
  EXPECT_TRUE(quit_requested());
}

TEST_F(InputTest, SignalsRequestAClose) {
  for (int sig : {SIGINT, SIGTERM}) {
    script::reset();
    set_video_mode(graphics_mode);
    script::mouse(1, 2, 1, 10);
    EXPECT_FALSE(quit_requested());
    std::raise(sig);
    EXPECT_TRUE(quit_requested()) << sig;
    EXPECT_EQ(take_poll().buttons, 2);
    EXPECT_EQ(script::polls(), 0);
  }
}

TEST_F(InputTest, ResetClearsTheCloseRequest) {
  script::request_close();
  EXPECT_TRUE(quit_requested());
  script::reset();
  EXPECT_FALSE(quit_requested());
  EXPECT_EQ(get_video_mode(), text_mode);
}

TEST_F(InputTest, AFrameIsPresentedOnlyAfterAChange) {
  script::mouse(0, 0, 0, 20);
  take_poll();
  EXPECT_EQ(script::frames(), 1);  // the freshly opened page
  take_poll();
  wait_ticks(1);
  EXPECT_EQ(script::frames(), 1);

  set_color(9);
  plot_point(3, 4);
  take_poll();
  EXPECT_EQ(script::frames(), 2);
  EXPECT_EQ(script::shown_pixels()[4 * screen_width + 3], 9);

  mouse_visible(1);
  take_poll();
  EXPECT_EQ(script::frames(), 3);
  EXPECT_TRUE(script::shown_cursor());

  std::uint8_t grey[768];
  for (int i = 0; i < 768; ++i) grey[i] = 40;
  set_palette(grey);
  wait_ticks(1);
  EXPECT_EQ(script::frames(), 4);
  EXPECT_EQ(script::shown_palette()[767], 40);

  set_visual_page(1);
  EXPECT_EQ(read_key(), 27);  // the script has no keys, but the read presents first
  EXPECT_EQ(script::frames(), 5);
  EXPECT_EQ(script::shown_pixels()[4 * screen_width + 3], 0);
}

TEST_F(InputTest, MouseVisibleIsASwitch) {
  EXPECT_FALSE(cursor_shown());  // mouse_init hides it
  struct {
    std::int16_t on;
    bool shown;
    bool presents;
  } steps[] = {{1, true, true},
               {1, true, false},
               {0, false, true},
               {0, false, false},
               {1, true, true}};
  script::mouse(0, 0, 1, 100);
  take_poll();
  for (const auto& s : steps) {
    const long frames = script::frames();
    mouse_visible(s.on);
    EXPECT_EQ(cursor_shown(), s.shown);
    take_poll();
    EXPECT_EQ(script::frames() - frames, s.presents ? 1 : 0) << s.on;
  }
  mouse_release();
  EXPECT_FALSE(cursor_shown());
}

TEST_F(InputTest, ThePointerStartsAtTheCentre) {
  // With no script left, the device reports where mouse_init put the pointer.
  poll p = take_poll();
  EXPECT_EQ(p.x, 160);
  EXPECT_EQ(p.y, 120);
}

}  // namespace
}  // namespace duvo
