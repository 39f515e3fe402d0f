// Every place the program waits, with every input a hand holds there: each wait
// must sleep (the clock runs, or new input ends it) within a few device calls, and
// the run must go on once the hand lets go. A wait that spins makes the scripted
// device close the run after spin_call_limit calls, so it fails here in a moment.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "kit/device.h"
#include "shell/startup.h"
#include "state/budgets.h"
#include "state/globals.h"
#include "tests/case_names.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

constexpr auto finger = pointer_kind::finger;
constexpr auto pen = pointer_kind::pen;
constexpr auto mouse_kind = pointer_kind::mouse;
constexpr auto down = pointer_phase::down;
constexpr auto move = pointer_phase::move;
constexpr auto up = pointer_phase::up;
constexpr auto cancel = pointer_phase::cancel;

// The most device calls a wait may make before it sleeps: a menu's poll asks the
// clock, the pointer, the keys, the drops and the close button.
constexpr long few_calls = 40;

constexpr std::uint64_t ms = 1000;
// Held input starts a second after the lead-in, when the place is surely reached.
constexpr std::uint64_t start = 1000 * ms;

void held(pointer_phase phase, pointer_kind kind, int id, int x, int y, int buttons,
          std::uint64_t at) {
  script::held_pointer(phase, kind, id, static_cast<std::int16_t>(x),
                       static_cast<std::int16_t>(y), buttons, at);
}

// What a hand holds, over the point (x, y); whether it ends the title as a tap does,
// and whether it is a finger that only rests, from start to its first move a while
// later: its hold time must wake a wait on input then, not the move.
struct hand {
  const char* name;
  bool ends_title;
  void (*script)(int x, int y);
  bool rests = false;
};

const hand hands[] = {
    {"a finger held still past its hold time", true,
     [](int x, int y) {
       held(down, finger, 1, x + 2, y - 1, 0, start);
       held(move, finger, 1, x + 3, y - 1, 0, start + 900 * ms);
       held(up, finger, 1, x + 3, y - 1, 0, start + 2000 * ms);
     },
     true},
    {"a finger that rests, then moves at uneven speed", true,
     [](int x, int y) {
       held(down, finger, 1, x, y, 0, start);
       std::uint64_t t = start + 400 * ms;
       for (int i = 0; i < 60; ++i) {
         t += (8 + (i * 7) % 9) * ms;
         held(move, finger, 1, x + i * (1 + i % 3) / 2, y + i % 5, 0, t);
       }
       held(up, finger, 1, x + 50, y + 4, 0, t + 30 * ms);
     }},
    {"two fingers resting", true,
     [](int x, int y) {
       held(down, finger, 1, x, y, 0, start);
       held(down, finger, 2, x + 40, y + 10, 0, start + 80 * ms);
       held(up, finger, 2, x + 40, y + 10, 0, start + 1500 * ms);
       held(up, finger, 1, x, y, 0, start + 1800 * ms);
     }},
    {"a pen hovering", false,
     [](int x, int y) {
       for (int i = 0; i < 100; ++i) {
         held(move, pen, 4, x + i % 20, y + i % 7, 0, start + i * 15 * ms);
       }
     }},
    {"a finger's touch cancelled", false,
     [](int x, int y) {
       held(down, finger, 1, x, y, 0, start);
       held(cancel, finger, 1, x, y, 0, start + 1500 * ms);
     }},
    {"the mouse button held", false,
     [](int x, int y) {
       held(move, mouse_kind, 0, x, y, 0, start);
       held(down, mouse_kind, 0, x, y, 1, start + 100 * ms);
       held(move, mouse_kind, 0, x + 1, y, 1, start + 600 * ms);
       held(up, mouse_kind, 0, x + 1, y, 0, start + 2500 * ms);
     }},
    {"a key held, repeating", true,
     [](int, int) {
       script::held_key('a', start);
       for (int i = 0; i < 30; ++i) script::held_key('a', start + (500 + 33 * i) * ms);
     }},
};

// A place the program waits, reached by its lead-in; the hand holds over (x, y).
struct place {
  std::string name;
  std::function<void(const sheet_pixels&)> lead_in;
  bool is_title = false;
  int x = 160, y = 100;
  bool reads_keys_only = false;  // the prompts: the pointer is never polled there
};

std::vector<place> places() {
  std::vector<place> out;
  out.push_back({"the title and its pause", [](const sheet_pixels&) {}, true});
  out.push_back({"the main menu", [](const sheet_pixels&) { script::key(' '); }});
  out.push_back({"the main menu's strip, held on a button",
                 [](const sheet_pixels&) { script::key(' '); }, false, 20, 206});
  for (std::int16_t menu :
       {file_menu, tool_menu_4, tool_menu_6, tool_menu_3, tool_menu_1}) {
    out.push_back({"menu " + std::to_string(menu), [menu](const sheet_pixels& sheet) {
                     script::key(' ');
                     go_to(sheet, menu);
                   }});
    // Each tool of the menu: its loop paints while the hand holds.
    for (std::int16_t code : codes_of(menu)) {
      if (menu == file_menu || code == 113 || code == 89) continue;
      out.push_back({"menu " + std::to_string(menu) + "'s tool " + std::to_string(code),
                     [menu, code](const sheet_pixels& sheet) {
                       script::key(' ');
                       go_to(sheet, menu);
                       click(sheet, menu, code);
                     }});
    }
  }
  out.push_back({"the colour picker", [](const sheet_pixels& sheet) {
                   script::key(' ');
                   click(sheet, main_menu, 79);
                 }});
  out.push_back({"the LOAD prompt",
                 [](const sheet_pixels& sheet) {
                   script::key(' ');
                   go_to(sheet, file_menu);
                   click(sheet, file_menu, 39);
                 },
                 false, 160, 100, true});
  out.push_back({"the SAVE prompt, a name begun",
                 [](const sheet_pixels& sheet) {
                   script::key(' ');
                   go_to(sheet, file_menu);
                   click(sheet, file_menu, 47);
                   script::type("ab");
                 },
                 false, 160, 100, true});
  return out;
}

struct held_case {
  place where;
  hand what;
};
void PrintTo(const held_case& c, std::ostream* os) {
  *os << c.where.name << ", " << c.what.name;
}

std::vector<held_case> cases() {
  std::vector<held_case> out;
  for (const place& p : places()) {
    for (const hand& h : hands) out.push_back({p, h});
  }
  return out;
}

class HeldInputWaits : public ::testing::TestWithParam<held_case> {};

// Whether the program polled the pointer soon after a resting finger's hold time.
bool polled_at_hold = false;
void note_poll() {
  if (!script::held_input_began()) return;
  const std::uint64_t since = script::now_us() - script::held_input_began_us();
  if (since >= start + touch_hold_us && since < start + touch_hold_us + 100 * ms) {
    polled_at_hold = true;
  }
}

TEST_P(HeldInputWaits, SleepWithinAFewCallsAndGoOnOnceLetGo) {
  const held_case& c = GetParam();
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();
  c.where.lead_in(sheet);
  c.what.script(c.where.x, c.where.y);
  polled_at_hold = false;
  script::set_poll_observer(note_poll);
  EXPECT_EQ(run_program(), exit_quit);
  script::set_poll_observer(nullptr);

  EXPECT_TRUE(script::held_input_began()) << "the place was never reached";
  EXPECT_FALSE(script::spun())
      << "a wait spun: " << script::spin_call_limit << " calls without a sleep";
  EXPECT_LE(script::longest_calls_without_sleep(), few_calls);
  EXPECT_TRUE(script::held_input_done()) << "the run ended before the hand let go";
  if (c.where.is_title) {
    // Only the menu after the title polls the pointer.
    EXPECT_EQ(script::polls() > 0, c.what.ends_title)
        << (c.what.ends_title ? "the title never ended" : "the title ended");
  } else if (c.what.rests && !c.where.reads_keys_only) {
    // The finger becomes the left button at its hold time, not when it next moves.
    EXPECT_TRUE(polled_at_hold) << "the resting finger was seen only when it moved";
  }
}

// The guard the table stands on: calls that never sleep end the run, never hang it.
TEST(SpinGuard, ClosesARunWhoseCallsNeverSleep) {
  script::reset();
  held(down, finger, 1, 10, 10, 0, 0);
  long calls = 0;
  std::int16_t x = 0, y = 0, buttons = 0;
  while (!device_close_requested() && calls < 2 * script::spin_call_limit) {
    device_pointer(&x, &y, &buttons);
    ++calls;
  }
  EXPECT_TRUE(script::spun());
  EXPECT_TRUE(device_close_requested()) << "still open after " << calls << " calls";
}

INSTANTIATE_TEST_SUITE_P(Table, HeldInputWaits, ::testing::ValuesIn(cases()),
                         testing::named_by_print{});

}  // namespace
}  // namespace duvo
