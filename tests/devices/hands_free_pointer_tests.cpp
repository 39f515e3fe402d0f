// The hands-free pointer's table: sequences of keys, pad input, rests and scans, each
// read by polls that must give the button mask and point written beside them.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "devices/hands_free_pointer.h"
#include "kit/key_codes.h"
#include "tests/case_names.h"

namespace duvo {
namespace {

// Arrow codes are offset by extended_key, while Enter, Escape and Tab are used as they are, like
// the characters ' ' and 'x' in the table.
constexpr int right_key = extended_key + key_codes::right;
constexpr int left_key = extended_key + key_codes::left;
constexpr int down_key = extended_key + key_codes::down;
constexpr int enter = key_codes::enter, escape = key_codes::escape,
              tab = key_codes::tab;

// One plain record serves for every kind of step, so a field's meaning depends on what. The
// builders below fill in just the fields their kind reads, and the rest keep these defaults.
struct step {
  enum kind { key, pad, axis, follow, scene, text, poll, look, due, dwell };
  kind what = key;
  // The key's code in a key step, the stick's value in an axis step.
  int code = 0;
  // In a text step down says whether the prompt is open; in a pad step, whether the button is
  // held.
  bool down = false, repeat = false, shift = false, mods = false;
  bool taken = true;  // key: whether the source must take it
  // Milliseconds on the sequence's own clock, turned into microseconds by the test. In a due step
  // this is the expected answer and not the moment of asking.
  std::uint64_t ms = 0;
  // A dwell step keeps its expected permille in buttons.
  int buttons = 0, x = 0, y = 0;  // a poll's answer; follow: the point
  free_scene where = free_scene::tool;
  std::vector<std::int16_t> xs;
  pad_button b = pad_button::south;
  pad_axis a = pad_axis::x;
};

// The key builders below start from this one. taken is the answer feed_free_key must give, so
// passing false states that the key is left to the program.
step press(int key, std::uint64_t ms, bool taken = true) {
  step s;
  s.what = step::key;
  s.code = key;
  s.down = true;
  s.ms = ms;
  s.taken = taken;
  return s;
}
// Only the press carries Shift; the table lets such a key go with a plain release.
step shifted(int key, std::uint64_t ms) {
  step s = press(key, ms);
  s.shift = true;
  return s;
}
// A repeat is a further press of a key already down. The answer expected follows who took the
// first press: a key the pointer took stays taken, and one held over from the prompt stays
// refused.
step repeat(int key, std::uint64_t ms, bool taken = true) {
  step s = press(key, ms, taken);
  s.repeat = true;
  return s;
}
// Ctrl or Alt held means the pointer must refuse the key, so taken is fixed at false.
step with_ctrl(int key, std::uint64_t ms) {
  step s = press(key, ms, false);
  s.mods = true;
  return s;
}
// A release is expected to get the same answer as its press, even when the prompt has opened in
// between.
step release(int key, std::uint64_t ms, bool taken = true) {
  step s = press(key, ms, taken);
  s.down = false;
  return s;
}
step pad(pad_button b, bool down, std::uint64_t ms) {
  step s;
  s.what = step::pad;
  s.b = b;
  s.down = down;
  s.ms = ms;
  return s;
}
// The value goes in code and is signed: 32767 is the stick pushed all the way, and a negative y
// moves the pointer up.
step stick(pad_axis a, int value, std::uint64_t ms) {
  step s;
  s.what = step::axis;
  s.a = a;
  s.code = value;
  s.ms = ms;
  return s;
}
// Stands for the mouse moving to a point, which takes the pointer over from the keys.
step follow(int x, int y, std::uint64_t ms) {
  step s;
  s.what = step::follow;
  s.x = x;
  s.y = y;
  s.ms = ms;
  return s;
}
// Lists the middles of the buttons from left to right; the test puts them all on row 206.
step strip(std::vector<std::int16_t> xs, std::uint64_t ms) {
  step s;
  s.what = step::scene;
  s.where = free_scene::strip;
  s.xs = std::move(xs);
  s.ms = ms;
  return s;
}
// For scenes without buttons: xs stays empty, so the pointer is given a count of 0.
step scene(free_scene where, std::uint64_t ms) {
  step s;
  s.what = step::scene;
  s.where = where;
  s.ms = ms;
  return s;
}
// Opening or closing the prompt carries no time, because set_free_text_entry takes none.
step prompt(bool on) {
  step s;
  s.what = step::text;
  s.down = on;
  return s;
}
// In the mask 1 is the left button and 2 the right. A poll uses up a pending click, so a quick
// press shows in one poll and is gone from the next.
step poll(std::uint64_t ms, int buttons, int x, int y) {
  step s;
  s.what = step::poll;
  s.ms = ms;
  s.buttons = buttons;
  s.x = x;
  s.y = y;
  return s;
}
// Expects the same answer as a poll but leaves a pending click in place, so a look at 70 ms and a
// poll at 80 ms can both see one press.
step look(std::uint64_t ms, int buttons, int x, int y) {
  step s = poll(ms, buttons, x, y);
  s.what = step::look;
  return s;
}
// The expected time is absolute, not a wait from now: a rest begun at 0 with a dwell of 1000 ms is
// due at 1000. Zero means that nothing is due.
step due(std::uint64_t ms) {
  step s;
  s.what = step::due;
  s.ms = ms;
  return s;
}
// The share of the rest still to run, in thousandths: at 500 ms of a 1000 ms dwell it is 500. The
// value -1 means that no rest is running.
step dwell_left(std::uint64_t ms, int permille) {
  step s;
  s.what = step::dwell;
  s.ms = ms;
  s.buttons = permille;
  return s;
}

struct sequence {
  const char* name;
  free_settings settings;
  std::vector<step> steps;
};
// The framework finds this by argument-dependent lookup, and named_by_print builds the test's name
// from the text. Two sequences whose names differ only in punctuation would end up with the same
// test name, which the framework refuses.
void PrintTo(const sequence& s, std::ostream* os) { *os << s.name; }

// The settings are given by position: sticky press, dwell time in ms, scan step in ms and the
// scanning switch. A time of 0 turns that feature off.
constexpr free_settings plain{};
// In a tool, one click puts the left button down and the next lets it go, so polls between them
// read 1 with no key held. In a strip a click remains a plain click.
constexpr free_settings sticky{true, 0, 0, ' '};
// A rest survives moves of up to two pixels from where it began. From (160, 120), going to (162,
// 118) at 400 ms still clicks at 1000, while going on to (165, 118) at 1500 starts afresh and
// clicks at 2500.
constexpr free_settings dwell{false, 1000, 0, ' '};
// Each completed rest acts as one sticky click: the press starts at 1000, the move at 1100 begins
// a new rest, and the press ends at 2100.
constexpr free_settings sticky_dwell{true, 1000, 0, ' '};
// With buttons at 20, 60 and 100 the pointer changes at 1000, 2000 and 3000 ms, then wraps to 20.
// The switch clicks on release, because holding it for a second means a right click instead. The
// click restarts the step: released at 3200, the scan moves on at 4200.
constexpr free_settings scan{false, 0, 1000, ' '};
// In a tool the scan first visits cells of 64 by 48 pixels by their middles, (32, 24) and then
// (96, 24). A pick there starts sixteen finer points, 16 by 12 apart, so the second cell begins at
// (72, 6). With no pick, sixteen steps of 500 ms take 8000 ms before the next coarse cell.
constexpr free_settings quick_scan{false, 0, 500, ' '};
// With another key as the switch, Space goes back to being the left button. The switch matches in
// either case: 'X' pressed and 'x' released make one click.
constexpr free_settings scan_on_x{false, 0, 1000, 'x'};

class HandsFreePointerTest : public ::testing::TestWithParam<sequence> {};

TEST_P(HandsFreePointerTest, GivesTheMaskAndPointOfEachPoll) {
  // A fresh pointer for each sequence keeps the sequences independent of one another and of their
  // order.
  hands_free_pointer h;
  reset_hands_free(h, 160, 120, GetParam().settings);
  // Every sequence starts past the title, in a tool, unless it says otherwise.
  set_free_scene(h, free_scene::tool, nullptr, nullptr, 0, 0);
  // Steps are counted from 0 in failure messages, matching their index in the list.
  int n = 0;
  for (const step& s : GetParam().steps) {
    SCOPED_TRACE(::testing::Message() << "step " << n++);
    const std::uint64_t us = s.ms * 1000;
    switch (s.what) {
      case step::key:
        // The answer is checked on key steps of every sort, so a key wrongly taken from the
        // program fails even if the pointer does not move.
        EXPECT_EQ(feed_free_key(h, s.code, s.down, s.repeat, s.shift, s.mods, us),
                  s.taken);
        break;
      case step::pad:
        feed_pad_button(h, s.b, s.down, us);
        break;
      case step::axis:
        feed_pad_axis(h, s.a, s.code, us);
        break;
      case step::follow:
        follow_pointer(h, static_cast<std::int16_t>(s.x),
                       static_cast<std::int16_t>(s.y), us);
        break;
      case step::scene: {
        // Each button's middle on the strip's middle row.
        const std::vector<std::int16_t> ys(s.xs.size(), 206);
        // The pointer gets bare arrays and a count. For an empty list the count is 0, so what
        // data() returns does not matter.
        set_free_scene(h, s.where, s.xs.data(), ys.data(),
                       static_cast<int>(s.xs.size()), us);
        break;
      }
      case step::text:
        set_free_text_entry(h, s.down);
        break;
      case step::poll:
      case step::look: {
        // Poll and look differ only in this last argument: true uses up a pending click, false
        // leaves it.
        const pointer_reading r = read_hands_free(h, us, s.what == step::poll);
        EXPECT_EQ(r.buttons, s.buttons);
        EXPECT_EQ(r.x, s.x);
        EXPECT_EQ(r.y, s.y);
        break;
      }
      case step::due:
        EXPECT_EQ(hands_free_due_us(h), us);
        break;
      case step::dwell:
        EXPECT_EQ(dwell_left_permille(h, us), s.buttons);
        break;
    }
  }
}

// Times within a row run forward, and a poll may come long after the last input, so one reading
// must catch up on everything due since. In the held arrow's row the press moves 1 pixel at once
// and 43 steps follow, 40 ms apart, from 300 to 1980 ms. Five steps each of 1 to 5 pixels make 75
// and 18 of 6 make 108, so the poll at 2000 reads 1 + 75 + 108 = 184.
const sequence sequences[] = {
    // The keyboard.
    {"an arrow moves one pixel, and eight with Shift",
     plain,
     {press(right_key, 0), poll(0, 0, 161, 120), release(right_key, 60),
      poll(1000, 0, 161, 120), shifted(down_key, 1100), poll(1100, 0, 161, 128),
      release(down_key, 1150)}},
    {"a held arrow steps after a pause, faster the longer it is held, up to a cap",
     plain,
     {follow(0, 120, 0), press(right_key, 0), poll(299, 0, 1, 120),
      poll(300, 0, 2, 120),
      // 43 steps by 1980 ms: five each of 1 to 5 pixels, then 18 of 6.
      poll(2000, 0, 184, 120), release(right_key, 2000), poll(2500, 0, 184, 120),
      follow(0, 0, 3000), press(right_key, 3000), repeat(right_key, 3500),
      poll(4000, 0, 43, 0), poll(5000, 0, 184, 0),
      // Capped: six pixels a step, 25 steps a second.
      follow(0, 0, 5000), poll(6000, 0, 150, 0), release(right_key, 6000)}},
    {"a held arrow with Shift moves eight at a time, capped",
     plain,
     {follow(0, 0, 0), shifted(right_key, 0), poll(0, 0, 8, 0), poll(300, 0, 16, 0),
      poll(500, 0, 8 + 8 * 5 + 16, 0), poll(2000, 0, 319, 0),
      release(right_key, 2000)}},
    {"two arrows held go diagonally, and the pointer stays on the page",
     plain,
     {follow(1, 1, 0), press(left_key, 0), press(extended_key + key_codes::up, 10),
      poll(20, 0, 0, 0), poll(400, 0, 0, 0), release(left_key, 500),
      release(extended_key + key_codes::up, 500), follow(318, 238, 600),
      press(right_key, 600), press(down_key, 610), poll(1000, 0, 319, 239)}},
    {"Space is the left button while it is held",
     plain,
     {press(' ', 0), poll(0, 1, 160, 120), repeat(' ', 500), poll(600, 1, 160, 120),
      release(' ', 700), poll(716, 0, 160, 120)}},
    {"a press quicker than a poll is seen by one poll, a look leaves it",
     plain,
     {press(enter, 0), release(enter, 60), look(70, 1, 160, 120), poll(80, 1, 160, 120),
      poll(96, 0, 160, 120)}},
    {"Space and Enter held together are one left button until both are let go",
     plain,
     {press(' ', 0), press(enter, 10), release(' ', 20), poll(30, 1, 160, 120),
      poll(46, 1, 160, 120), release(enter, 50), poll(66, 0, 160, 120)}},
    {"Escape is one right click",
     plain,
     {press(escape, 0), poll(10, 2, 160, 120), poll(26, 0, 160, 120),
      repeat(escape, 600), poll(610, 0, 160, 120), release(escape, 700)}},
    {"Tab walks a strip's buttons left to right and wraps, Shift+Tab walks back",
     plain,
     {strip({20, 60, 100, 140}, 0), press(tab, 0), poll(10, 0, 20, 206),
      release(tab, 20), press(tab, 30), release(tab, 40), press(tab, 50),
      poll(60, 0, 100, 206), release(tab, 70), shifted(tab, 80), release(tab, 90),
      shifted(tab, 100), release(tab, 110), shifted(tab, 120), poll(130, 0, 140, 206),
      release(tab, 140)}},
    {"Tab from between two buttons goes to the one on its right",
     plain,
     {strip({20, 60, 100}, 0), follow(70, 205, 0), press(tab, 10),
      poll(20, 0, 100, 206), release(tab, 30), follow(70, 205, 40), shifted(tab, 50),
      poll(60, 0, 60, 206)}},
    {"Tab in a tool is no key of the pointer's",
     plain,
     {press(tab, 0, false), poll(10, 0, 160, 120), release(tab, 20, false)}},
    {"at the title, at the prompt and with Ctrl or Alt, keys stay keys",
     plain,
     {scene(free_scene::keys, 0), press(right_key, 0, false), press(' ', 10, false),
      press(escape, 20, false), poll(30, 0, 160, 120), scene(free_scene::tool, 40),
      prompt(true), press(right_key, 50, false), press(enter, 60, false),
      poll(70, 0, 160, 120), prompt(false), with_ctrl(right_key, 80),
      poll(90, 0, 160, 120)}},
    {"a key the pointer took stays its own after the prompt opens, repeats and all",
     plain,
     {strip({20, 60}, 0), press(enter, 0), prompt(true), repeat(enter, 700),
      repeat(enter, 740), release(enter, 800), press(enter, 900, false),
      release(enter, 950, false), prompt(false), poll(1000, 1, 160, 120),
      poll(1016, 0, 160, 120)}},
    {"a key held from the prompt into a menu stays a key, repeats and all",
     plain,
     {strip({20, 60}, 0), prompt(true), press(enter, 0, false), prompt(false),
      strip({20, 60}, 100), repeat(enter, 700, false), release(enter, 800, false),
      poll(810, 0, 160, 120)}},
    {"the mouse moving takes the pointer back from the keys",
     plain,
     {press(right_key, 0), release(right_key, 10), follow(50, 60, 20),
      poll(30, 0, 50, 60), press(right_key, 40), poll(50, 0, 51, 60)}},
    {"letters are no keys of the pointer's without scanning",
     plain,
     {press('x', 0, false), press('a', 10, false)}},
    // Sticky press.
    {"sticky press: in a tool a click starts a press and the next click ends it",
     sticky,
     {press(' ', 0), release(' ', 100), poll(116, 1, 160, 120), press(right_key, 200),
      release(right_key, 210), poll(216, 1, 161, 120), poll(5000, 1, 161, 120),
      press(enter, 5100), poll(5116, 0, 161, 120), release(enter, 5200),
      poll(5216, 0, 161, 120)}},
    {"sticky press: a click quicker than a poll still starts the press",
     sticky,
     {press(' ', 0), release(' ', 5), poll(16, 1, 160, 120), poll(33, 1, 160, 120)}},
    {"sticky press: in a menu a click is a plain click",
     sticky,
     {strip({20, 60}, 0), press(' ', 0), poll(16, 1, 160, 120), release(' ', 100),
      poll(116, 0, 160, 120)}},
    {"sticky press: a right click ends the press and is the right button alone",
     sticky,
     {press(' ', 0), release(' ', 50), poll(60, 1, 160, 120), press(escape, 100),
      poll(116, 2, 160, 120), poll(133, 0, 160, 120)}},
    {"sticky press: a new strip lets go of the press",
     sticky,
     {press(' ', 0), release(' ', 50), poll(60, 1, 160, 120), strip({20}, 100),
      poll(116, 0, 160, 120)}},
    // Dwell.
    {"dwell: resting for the time is one click there, once",
     dwell,
     {poll(999, 0, 160, 120), dwell_left(500, 500), due(1000), poll(1000, 1, 160, 120),
      poll(1016, 0, 160, 120), dwell_left(1016, -1), due(0), poll(9000, 0, 160, 120)}},
    {"dwell: moves within two pixels keep the rest, a move beyond begins a new one",
     dwell,
     {follow(162, 118, 400), poll(999, 0, 162, 118), poll(1000, 1, 162, 118),
      follow(165, 118, 1500), poll(2499, 0, 165, 118), poll(2500, 1, 165, 118)}},
    {"dwell: keys moving the pointer begin a rest where they leave it",
     dwell,
     {press(right_key, 500), release(right_key, 550), press(right_key, 600),
      release(right_key, 650), press(right_key, 700), release(right_key, 750),
      poll(1000, 0, 163, 120), poll(1700, 1, 163, 120)}},
    {"dwell with sticky press starts a stroke at one rest and ends it at the next",
     sticky_dwell,
     {poll(1000, 1, 160, 120), follow(200, 150, 1100), poll(1200, 1, 200, 150),
      poll(2100, 0, 200, 150), poll(9000, 0, 200, 150)}},
    {"dwell: the strip a dwell's click opened is not clicked again where it rests",
     dwell,
     {strip({20, 60}, 0), follow(20, 206, 0), poll(1000, 1, 20, 206), strip({40}, 1350),
      poll(5000, 0, 20, 206), follow(40, 206, 5100), poll(6100, 1, 40, 206)}},
    {"dwell: no click at the prompt or the title",
     dwell,
     {prompt(true), poll(3000, 0, 160, 120), due(0), dwell_left(3000, -1),
      prompt(false), scene(free_scene::keys, 3000), poll(9000, 0, 160, 120)}},
    // Scanning.
    {"scanning steps over a strip's buttons, and the switch picks the one it is on",
     scan,
     {strip({20, 60, 100}, 0), poll(10, 0, 20, 206), due(1000), poll(1000, 0, 60, 206),
      poll(2000, 0, 100, 206), poll(3000, 0, 20, 206), press(' ', 3100),
      poll(3116, 0, 20, 206), release(' ', 3200), poll(3216, 1, 20, 206),
      poll(3233, 0, 20, 206), poll(4199, 0, 20, 206), poll(4200, 0, 60, 206)}},
    {"scanning: the switch held a second is one right click",
     scan,
     {strip({20, 60}, 0), press(' ', 100), poll(1099, 0, 60, 206),
      poll(1100, 2, 60, 206), poll(1116, 0, 60, 206), release(' ', 1500),
      poll(1516, 0, 60, 206)}},
    {"scanning in a tool: a coarse cell, then a fine point, clicked by the switch",
     quick_scan,
     {poll(10, 0, 32, 24), poll(500, 0, 96, 24), press(' ', 600), release(' ', 680),
      poll(690, 0, 72, 6), poll(1180, 0, 88, 6), press(' ', 1200), release(' ', 1280),
      poll(1290, 1, 88, 6), poll(1306, 0, 88, 6), poll(1780, 0, 160, 24)}},
    {"scanning in a tool: a fine round with no pick goes back to the next coarse cell",
     quick_scan,
     {press(' ', 100), release(' ', 150), poll(160, 0, 8, 6), poll(650, 0, 24, 6),
      poll(1150, 0, 40, 6), poll(1650, 0, 56, 6), poll(2150, 0, 8, 18),
      poll(2650, 0, 24, 18), poll(3150, 0, 40, 18), poll(3650, 0, 56, 18),
      poll(4150, 0, 8, 30), poll(4650, 0, 24, 30), poll(5150, 0, 40, 30),
      poll(5650, 0, 56, 30), poll(6150, 0, 8, 42), poll(6650, 0, 24, 42),
      poll(7150, 0, 40, 42), poll(7650, 0, 56, 42), poll(8150, 0, 96, 24)}},
    {"scanning with sticky press: the first pick starts a press, the next ends it",
     {true, 0, 500, ' '},
     {press(' ', 100), release(' ', 150), press(' ', 200), release(' ', 250),
      poll(260, 1, 8, 6), poll(760, 1, 96, 24), press(' ', 800), release(' ', 850),
      press(' ', 900), release(' ', 950), poll(960, 0, 72, 6)}},
    {"scanning: a switch chosen is the switch, Space the left button again",
     scan_on_x,
     {strip({20, 60}, 0), press('X', 100), release('x', 200), poll(210, 1, 20, 206),
      poll(226, 0, 20, 206), press(' ', 300), poll(310, 1, 20, 206),
      release(' ', 400)}},
    {"scanning stops at the prompt and goes on in the next strip",
     scan,
     {strip({20, 60}, 0), prompt(true), poll(5000, 0, 20, 206), due(0), prompt(false),
      strip({40, 80}, 6000), poll(6000, 0, 40, 206), poll(7000, 0, 80, 206)}},
    // The gamepad.
    {"the stick within its dead zone moves nothing",
     plain,
     {stick(pad_axis::x, stick_dead_zone, 0), stick(pad_axis::y, -stick_dead_zone, 0),
      due(0), poll(1000, 0, 160, 120)}},
    {"the stick pushed all the way moves the pointer at its fastest",
     plain,
     {follow(0, 0, 0), stick(pad_axis::x, 32767, 0), poll(1000, 0, 239, 0),
      stick(pad_axis::x, 0, 1000), due(0), poll(2000, 0, 239, 0)}},
    {"the stick pushed half way moves slower than a square's share of the fastest",
     plain,
     {follow(0, 239, 0), stick(pad_axis::x, 16384, 0), stick(pad_axis::y, -16384, 0),
      poll(1000, 0, 27, 239 - 27)}},
    {"the pad's south button is the left button, its east button one right click",
     plain,
     {pad(pad_button::south, true, 0), poll(10, 1, 160, 120), poll(500, 1, 160, 120),
      pad(pad_button::south, false, 600), poll(610, 0, 160, 120),
      pad(pad_button::east, true, 700), poll(710, 2, 160, 120), poll(726, 0, 160, 120),
      pad(pad_button::east, false, 800)}},
    {"the pad's shoulders walk the strip as Tab does, and nothing in a tool",
     plain,
     {pad(pad_button::right_shoulder, true, 0), poll(10, 0, 160, 120),
      strip({20, 60, 100}, 20), pad(pad_button::right_shoulder, true, 30),
      pad(pad_button::right_shoulder, true, 40), poll(50, 0, 60, 206),
      pad(pad_button::left_shoulder, true, 60),
      pad(pad_button::left_shoulder, true, 70), poll(80, 0, 100, 206)}},
    {"the pad does nothing at the title or the prompt",
     plain,
     {scene(free_scene::keys, 0), pad(pad_button::south, true, 0),
      stick(pad_axis::x, 32767, 0), poll(1000, 0, 160, 120),
      pad(pad_button::south, false, 1100), prompt(true), scene(free_scene::tool, 1200),
      pad(pad_button::east, true, 1300), poll(1310, 0, 160, 120)}},
};

// Makes one test per row, so a failing sequence is reported under its own name and can be run
// alone.
INSTANTIATE_TEST_SUITE_P(Sequences, HandsFreePointerTest,
                         ::testing::ValuesIn(sequences), testing::named_by_print{});

// A page asks, as Tab comes, whether the pointer takes it: only with the keys driving
// the pointer in a strip, and a button further on; else the focus leaves the canvas.
TEST(TabWalksStrip, OnlyWhileTheKeysLeadAndAButtonLiesFurtherOn) {
  hands_free_pointer h;
  reset_hands_free(h, 160, 120, {});
  const std::int16_t xs[] = {20, 60, 100}, ys[] = {206, 206, 206};
  // No scene has been set since the reset, so the pointer is still at the title.
  EXPECT_FALSE(tab_walks_strip(h, false)) << "at the title";
  set_free_scene(h, free_scene::strip, xs, ys, 3, 0);
  EXPECT_FALSE(tab_walks_strip(h, false)) << "with the mouse leading";
  // The left arrow hands the lead to the keys and moves the pointer from 160 to 159. That is right
  // of the last button at 100, so Tab finds nothing further on while Shift+Tab does.
  ASSERT_TRUE(
      feed_free_key(h, extended_key + key_codes::left, true, false, false, false, 0));
  EXPECT_FALSE(tab_walks_strip(h, false)) << "past the last button";
  // The second argument is the direction: true asks about Shift+Tab, which walks to the left.
  EXPECT_TRUE(tab_walks_strip(h, true));
  follow_pointer(h, 10, 206, 10);
  EXPECT_FALSE(tab_walks_strip(h, true)) << "the mouse took the pointer back";
  // From x = 10 Tab goes to the button at 20 and gives the lead back to the keys, which the next
  // two checks rely on.
  ASSERT_TRUE(feed_free_key(h, key_codes::tab, true, false, false, false, 20));
  EXPECT_TRUE(tab_walks_strip(h, false)) << "on the first button";
  EXPECT_FALSE(tab_walks_strip(h, true)) << "Shift+Tab from the first button";
  // An open prompt overrides the rest: the keys still lead and buttons remain to the right, yet
  // Tab is not the pointer's.
  set_free_text_entry(h, true);
  EXPECT_FALSE(tab_walks_strip(h, false)) << "at the prompt";
}

}  // namespace
}  // namespace duvo
