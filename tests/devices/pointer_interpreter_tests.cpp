// The pointer interpreter's table: sequences of touch, pen and mouse events, each
// read by polls that must give the button mask and point written beside them.
#include "devices/pointer_interpreter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "state/budgets.h"
#include "tests/case_names.h"

namespace duvo {
namespace {

// Plays short scripts of input into a fresh pointer_interpreter and compares its answers with the
// expected ones. Small builders turn events, with times in milliseconds, into steps; a table
// groups the steps into named sequences; one parameterised test walks a sequence in order on a
// single interpreter, so an answer depends on the steps before it. Time is what the steps carry:
// no clock is read and nothing sleeps. Two plain tests at the end cover when a waiting finger is
// due and how it settles without a read.
constexpr auto mouse = pointer_kind::mouse;
constexpr auto finger = pointer_kind::finger;
constexpr auto pen = pointer_kind::pen;
// The division drops any remainder, so the rows that expect a press exactly at hold_ms need
// touch_hold_us to be a whole number of milliseconds. The fixed times in the table also need it
// above 60, where one row still reads no button, and below 180, where the same row lifts past the
// hold.
constexpr std::uint64_t hold_ms = touch_hold_us / 1000;

// One step: an event, arming the right button, a poll (or a look) with what it
// must give, or a check of the tap.
struct step {
  // Decides which of the fields below count; an arm uses none of them.
  enum { event, arm, poll, look, tap } what;
  // A poll or a look borrows this for its time_us alone; the rest of the event stays at its
  // defaults.
  pointer_event e{};
  // The mask has 1 for the left button and 2 for the right, so 3 is both held.
  int buttons = 0, x = 0, y = 0;  // a poll's or look's answer; tap: 1 taken, 0 none
};

// Takes milliseconds and stores microseconds, the unit feed_pointer is given. The casts are needed
// because a braced initialiser refuses to narrow an int to 16 bits.
step ev(pointer_phase phase, pointer_kind kind, int id, int x, int y, std::uint64_t ms,
        int buttons = 0) {
  return {step::event,
          {phase, kind, id, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
           buttons, ms * 1000}};
}
// b is the button mask the device reports with the event. Finger rows leave it at 0, since there
// the buttons must come from timing, movement and the count of fingers.
step down(pointer_kind k, int id, int x, int y, std::uint64_t ms, int b = 0) {
  return ev(pointer_phase::down, k, id, x, y, ms, b);
}
// With b at 0 a pen's move is a hover: the point follows it and no button is given.
step move(pointer_kind k, int id, int x, int y, std::uint64_t ms, int b = 0) {
  return ev(pointer_phase::move, k, id, x, y, ms, b);
}
step up(pointer_kind k, int id, int x, int y, std::uint64_t ms, int b = 0) {
  return ev(pointer_phase::up, k, id, x, y, ms, b);
}
// The point is a filler 0, 0. The rows expect the last point to stay after a cancel, (50, 60) for
// the finger, so taking the cancel's own coordinates would fail them.
step cancel(pointer_kind k, int id, std::uint64_t ms) {
  return ev(pointer_phase::cancel, k, id, 0, 0, ms);
}
step arm() { return {step::arm}; }
// Reads as the program's regular poll does, which uses up a pending click: the next poll gives the
// button released unless something still holds it.
step poll(std::uint64_t ms, int buttons, int x, int y) {
  step s{step::poll};
  s.e.time_us = ms * 1000;
  s.buttons = buttons;
  s.x = x;
  s.y = y;
  return s;
}
// Same expectation as a poll, but the read leaves a pending click in place. In the quick mouse
// click, the look at 4 ms and the poll at 5 ms both give 1, and the poll at 20 ms gives 0.
step look(std::uint64_t ms, int buttons, int x, int y) {
  step s = poll(ms, buttons, x, y);
  s.what = step::look;
  return s;
}
// Taking a tap also clears it, which is why some rows end in tapped(true), tapped(false).
step tapped(bool yes) {
  step s{step::tap};
  s.buttons = yes ? 1 : 0;
  return s;
}

struct sequence {
  const char* name;
  std::vector<step> steps;
};
// Found by gtest through the argument's namespace, so a failure shows the sequence's name instead
// of a dump of the struct's bytes.
void PrintTo(const sequence& s, std::ostream* os) { *os << s.name; }

class PointerInterpreterTest : public ::testing::TestWithParam<sequence> {};

TEST_P(PointerInterpreterTest, GivesTheMaskAndPointOfEachPoll) {
  pointer_interpreter p;
  // Each sequence gets its own interpreter, so no finger, armed button or tap leaks from one row
  // to the next. No row reads before its first event, so this starting point shows in no answer.
  reset_pointer(p, 160, 120);
  int n = 0;
  for (const step& s : GetParam().steps) {
    // Counts from 0, so the number in a failure is the index into the row's list of steps, events
    // included.
    SCOPED_TRACE(::testing::Message() << "step " << n++);
    switch (s.what) {
      case step::event:
        feed_pointer(p, s.e);
        break;
      case step::arm:
        arm_right_button(p, true);
        break;
      case step::poll:
      case step::look: {
        // The last argument is the one difference between the two kinds of read: true for a poll,
        // false for a look.
        const pointer_reading r = read_pointer(p, s.e.time_us, s.what == step::poll);
        EXPECT_EQ(r.buttons, s.buttons);
        EXPECT_EQ(r.x, s.x);
        EXPECT_EQ(r.y, s.y);
        break;
      }
      case step::tap:
        EXPECT_EQ(take_pointer_tap(p), s.buttons != 0);
        break;
    }
  }
}

// Times within a row must not run backwards, and rows mixing hold_ms with fixed times rely on its
// range. In the stroke row the finger lands at (10, 10); (12, 11) is within the slop, so no button
// yet. At (20, 10) the stroke begins: the next poll gives the press at (10, 10), where it landed,
// and the one after catches up at (20, 10), so the line has its true start. The slop row goes to
// the limit on both axes at once and is still a tap, so the slop holds per axis.
const sequence sequences[] = {
    {"a mouse gives its buttons and point as they are",
     {down(mouse, 1, 10, 20, 0, 1), poll(0, 1, 10, 20), move(mouse, 1, 30, 40, 5, 1),
      poll(5, 1, 30, 40), move(mouse, 1, 31, 41, 6, 5), poll(6, 5, 31, 41),
      up(mouse, 1, 31, 41, 7, 0), poll(7, 0, 31, 41), down(mouse, 1, 31, 41, 8, 2),
      poll(8, 2, 31, 41), tapped(false)}},
    {"a mouse click quicker than a poll is seen by one poll, a look leaves it",
     {down(mouse, 1, 5, 5, 0, 1), up(mouse, 1, 5, 5, 3, 0), look(4, 1, 5, 5),
      poll(5, 1, 5, 5), poll(20, 0, 5, 5)}},
    {"a finger held still is the left button after the wait, and goes on painting",
     {down(finger, 7, 50, 60, 0), poll(10, 0, 50, 60), poll(hold_ms - 1, 0, 50, 60),
      poll(hold_ms, 1, 50, 60), poll(hold_ms + 5000, 1, 50, 60),
      up(finger, 7, 50, 60, hold_ms + 5001), poll(hold_ms + 5002, 0, 50, 60),
      tapped(true), tapped(false)}},
    {"a person's tap of 180 ms, past the hold time, is one click and a tap",
     {down(finger, 1, 40, 205, 0), poll(60, 0, 40, 205), up(finger, 1, 40, 205, 180),
      poll(200, 1, 40, 205), poll(216, 0, 40, 205), tapped(true)}},
    {"a tap that slips a pixel before it lifts is a click where it came down",
     {down(finger, 1, 40, 205, 0), move(finger, 1, 41, 206, 70),
      up(finger, 1, 41, 206, 120), poll(130, 1, 40, 205), poll(146, 0, 41, 206),
      tapped(true)}},
    {"a finger that rests 2 s and lifts paints there all along, then is a tap",
     {down(finger, 1, 90, 90, 0), poll(hold_ms, 1, 90, 90), poll(1000, 1, 90, 90),
      poll(2000, 1, 90, 90), up(finger, 1, 90, 90, 2000), poll(2016, 0, 90, 90),
      tapped(true), tapped(false)}},
    {"a finger stroke paints from where it came down",
     {down(finger, 1, 10, 10, 0), move(finger, 1, 12, 11, 10), poll(16, 0, 12, 11),
      move(finger, 1, 20, 10, 20), poll(33, 1, 10, 10), poll(50, 1, 20, 10),
      move(finger, 1, 40, 30, 60), poll(66, 1, 40, 30), up(finger, 1, 40, 30, 70),
      poll(83, 0, 40, 30)}},
    {"a finger stays a tap within the slop, and one pixel past it begins the stroke",
     {down(finger, 1, 10, 10, 0), move(finger, 1, 10 + touch_slop, 10 - touch_slop, 10),
      poll(16, 0, 10 + touch_slop, 10 - touch_slop),
      move(finger, 1, 11 + touch_slop, 10, 20), poll(33, 1, 10, 10),
      poll(50, 1, 11 + touch_slop, 10)}},
    {"a quick tap is a left click where it came down",
     {down(finger, 1, 30, 205, 0), move(finger, 1, 31, 206, 20),
      up(finger, 1, 31, 206, 40), poll(50, 1, 30, 205), poll(66, 0, 31, 206),
      tapped(true)}},
    {"a tap taken as a key is no click besides",
     {down(finger, 1, 30, 205, 0), up(finger, 1, 30, 205, 40), tapped(true),
      poll(50, 0, 30, 205)}},
    {"a mouse click is no tap",
     {down(mouse, 1, 30, 205, 0, 1), up(mouse, 1, 30, 205, 40, 0), tapped(false),
      poll(50, 1, 30, 205)}},
    {"a two-finger tap is one right click at the first finger, with no paint",
     {down(finger, 1, 50, 60, 0), down(finger, 2, 90, 90, 30), poll(40, 2, 50, 60),
      move(finger, 2, 120, 110, 50), poll(hold_ms + 10, 0, 50, 60),
      move(finger, 1, 70, 70, hold_ms + 20), poll(hold_ms + 30, 0, 70, 70),
      up(finger, 2, 90, 90, hold_ms + 40), up(finger, 1, 70, 70, hold_ms + 50),
      poll(hold_ms + 60, 0, 70, 70)}},
    {"a two-finger tap within one poll is still one right click",
     {down(finger, 1, 50, 60, 0), down(finger, 2, 90, 90, 2), up(finger, 2, 90, 90, 4),
      up(finger, 1, 50, 60, 6), poll(10, 2, 50, 60), poll(26, 0, 50, 60)}},
    {"a second finger's tap while one paints ends the paint with one right click",
     {down(finger, 1, 50, 60, 0), poll(hold_ms, 1, 50, 60),
      move(finger, 1, 60, 60, hold_ms + 10), poll(hold_ms + 16, 1, 60, 60),
      down(finger, 2, 200, 100, 300), poll(310, 2, 60, 60), poll(326, 0, 60, 60),
      up(finger, 2, 200, 100, 330), move(finger, 1, 80, 80, 340), poll(350, 0, 80, 80),
      poll(2000, 0, 80, 80), up(finger, 1, 80, 80, 2010), poll(2020, 0, 80, 80),
      down(finger, 3, 10, 10, 3000), poll(3000 + hold_ms, 1, 10, 10)}},
    {"a second finger before a poll saw the stroke's start gives the right click alone",
     {down(finger, 1, 50, 60, 0), move(finger, 1, 60, 60, 5),
      down(finger, 2, 90, 90, 8), poll(16, 2, 60, 60), poll(33, 0, 60, 60)}},
    {"each tap of a second finger while one is down is one right click",
     {down(finger, 1, 50, 60, 0), down(finger, 2, 90, 90, 10), poll(16, 2, 50, 60),
      up(finger, 2, 90, 90, 20), poll(33, 0, 50, 60), down(finger, 2, 90, 90, 400),
      poll(410, 2, 50, 60), poll(426, 0, 50, 60)}},
    {"a third finger is ignored",
     {down(finger, 1, 50, 60, 0), down(finger, 2, 90, 90, 10), poll(16, 2, 50, 60),
      poll(33, 0, 50, 60), down(finger, 3, 120, 120, 40), move(finger, 3, 140, 140, 50),
      poll(60, 0, 50, 60), up(finger, 3, 140, 140, 70), poll(80, 0, 50, 60)}},
    {"the finger left behind when the first is lifted is the first",
     {down(finger, 1, 50, 60, 0), down(finger, 2, 90, 90, 10), poll(16, 2, 50, 60),
      up(finger, 1, 50, 60, 20), poll(33, 0, 50, 60), down(finger, 3, 10, 10, 40),
      poll(50, 2, 90, 90), poll(66, 0, 90, 90)}},
    {"a cancel lets go of every button",
     {down(finger, 1, 50, 60, 0), poll(hold_ms, 1, 50, 60), cancel(finger, 1, 200),
      poll(210, 0, 50, 60), move(finger, 1, 90, 90, 220), poll(230, 0, 50, 60),
      down(mouse, 9, 5, 5, 300, 3), cancel(mouse, 9, 301), poll(310, 0, 5, 5)}},
    {"a cancel of a waiting finger gives it no press",
     {down(finger, 1, 50, 60, 0), cancel(finger, 1, 10),
      poll(hold_ms + 10, 0, 50, 60)}},
    {"a pen's tip is the left button at once, its barrel button the right",
     {move(pen, 4, 10, 10, 0), poll(5, 0, 10, 10), down(pen, 4, 12, 12, 10, 1),
      poll(10, 1, 12, 12), move(pen, 4, 14, 14, 20, 3), poll(26, 2, 14, 14),
      poll(43, 2, 14, 14), move(pen, 4, 16, 16, 50, 1), poll(60, 1, 16, 16),
      up(pen, 4, 16, 16, 70, 0), poll(80, 0, 16, 16), tapped(true),
      move(pen, 4, 100, 100, 90), poll(100, 0, 100, 100)}},
    {"a pen hovering while a finger paints leaves the point with the finger",
     {down(finger, 1, 50, 60, 0), poll(hold_ms, 1, 50, 60), move(pen, 4, 200, 150, 200),
      poll(210, 1, 50, 60), up(finger, 1, 50, 60, 220), move(pen, 4, 200, 150, 230),
      poll(240, 0, 200, 150)}},
    {"a finger beside a pen is ignored",
     {down(pen, 4, 12, 12, 0, 1), down(finger, 1, 200, 200, 10), poll(16, 1, 12, 12),
      up(finger, 1, 200, 200, 20), poll(33, 1, 12, 12)}},
    {"the armed right button makes the next finger press one right click",
     {arm(), down(finger, 1, 30, 30, 0), poll(0, 2, 30, 30), poll(16, 0, 30, 30),
      move(finger, 1, 60, 60, 20), poll(hold_ms + 50, 0, 60, 60),
      up(finger, 1, 60, 60, 300), down(finger, 1, 70, 70, 400), poll(410, 0, 70, 70),
      poll(400 + hold_ms, 1, 70, 70)}},
    {"the armed right button takes the mouse's left press until it is let go",
     {arm(), down(mouse, 1, 30, 30, 0, 1), poll(0, 2, 30, 30),
      move(mouse, 1, 40, 40, 10, 1), poll(16, 0, 40, 40), up(mouse, 1, 40, 40, 20, 0),
      down(mouse, 1, 40, 40, 30, 1), poll(33, 1, 40, 40)}},
    {"the armed right button makes a pen's tip one right click",
     {arm(), down(pen, 4, 30, 30, 0, 1), poll(0, 2, 30, 30), poll(16, 0, 30, 30),
      up(pen, 4, 30, 30, 20, 0), down(pen, 4, 30, 30, 30, 1), poll(33, 1, 30, 30)}},
};

// A wait for input must end when a finger held still becomes the left button, for
// nothing else arrives then.
TEST(PointerInterpreterDue, IsWhenAWaitingFingerBecomesTheLeftButton) {
  pointer_interpreter p;
  reset_pointer(p, 0, 0);
  // Zero stands for nothing due, as with no finger down.
  EXPECT_EQ(pointer_due_us(p), 0u);
  feed_pointer(p, {pointer_phase::down, finger, 1, 5, 5, 0, 7000});
  // The answer is a point in time on the events' own clock, not a length of wait, so the 7000 of
  // the touch is part of it.
  EXPECT_EQ(pointer_due_us(p), 7000 + touch_hold_us);
  EXPECT_EQ(read_pointer(p, 7000 + touch_hold_us, true).buttons, 1);
  // The read above has already turned the hold into a press, so there is nothing left to wake for.
  EXPECT_EQ(pointer_due_us(p), 0u);
  feed_pointer(p, {pointer_phase::down, finger, 2, 9, 9, 0, 9000});
  // A second finger asks for a right click, which waits for no hold time, so it sets no new due
  // time.
  EXPECT_EQ(pointer_due_us(p), 0u);
}

// A wait that nobody's poll follows makes the finger the left button itself: it is
// new input once, and from then on due no more, so no wait wakes on it again.
TEST(PointerInterpreterDue, ASettledFingerIsTheLeftButtonAndDueNoMore) {
  pointer_interpreter p;
  reset_pointer(p, 0, 0);
  feed_pointer(p, {pointer_phase::down, finger, 1, 5, 5, 0, 0});
  // The boundary is exact: one microsecond early changes nothing, and the hold time itself already
  // counts.
  EXPECT_FALSE(settle_pointer(p, touch_hold_us - 1));
  EXPECT_TRUE(settle_pointer(p, touch_hold_us));
  EXPECT_EQ(pointer_due_us(p), 0u);
  EXPECT_FALSE(settle_pointer(p, touch_hold_us + 1));
  // Settling keeps the press for whoever reads later, here four hold times on; it is not used up
  // by having been reported as new input.
  EXPECT_EQ(read_pointer(p, 5 * touch_hold_us, true).buttons, 1);
  feed_pointer(p, {pointer_phase::up, finger, 1, 5, 5, 0, 6 * touch_hold_us});
  // A long hold in one place is still a tap once it lifts, even though it was the left button
  // meanwhile.
  EXPECT_TRUE(take_pointer_tap(p));
}

// gtest needs the generated names to be unique and made of letters, digits and underscores, so two
// sequences must not share a name.
INSTANTIATE_TEST_SUITE_P(Sequences, PointerInterpreterTest,
                         ::testing::ValuesIn(sequences), testing::named_by_print{});

}  // namespace
}  // namespace duvo
