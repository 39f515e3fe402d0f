// Touch, pen and mouse as the kit's pointer: one finger or a pen's tip is the left
// button at its point, a second finger's tap or a pen's barrel button the right
// one, and an armed "next press is the right button". Pure code: fed with pointer
// events (the page's, or a window's touch events), it gives the point and button
// mask a poll reads. Both real devices hold one.
#pragma once

#include <array>
#include <cstdint>

namespace duvo {

enum class pointer_kind : std::uint8_t { mouse, finger, pen };
enum class pointer_phase : std::uint8_t { down, move, up, cancel };

struct pointer_event {
  pointer_phase phase;
  pointer_kind kind;
  int id;                 // tells the contacts of one gesture apart
  std::int16_t x, y;      // page pixels, clamped to the page by the feeder
  int buttons;            // mouse and pen: 1 left or tip, 2 right or barrel, 4 middle
  std::uint64_t time_us;  // on the device's clock
};

struct pointer_reading {
  std::int16_t x, y, buttons;
};

// One finger or pen on the screen: the first two are followed, a third is ignored.
struct pointer_contact {
  enum class role : std::uint8_t { waiting, left, spent };
  bool down = false;
  int id = 0;
  pointer_kind kind = pointer_kind::finger;
  role part = role::waiting;
  int buttons = 0;
  std::int16_t x = 0, y = 0, down_x = 0, down_y = 0;
  std::uint64_t down_us = 0;
};

// The interpreter's whole state, plain data: a device keeps one, a test many.
struct pointer_interpreter {
  std::array<pointer_contact, 2> contacts{};
  int mouse_buttons = 0;
  // The mouse press that the armed right button took: its buttons give nothing
  // until all are let go.
  bool mouse_taken = false;
  std::int16_t x = 0, y = 0;
  // A left press starts where its finger came down: that point is read until a
  // poll has taken it.
  bool anchored = false;
  std::int16_t anchor_x = 0, anchor_y = 0;
  int held = 0;
  // Buttons pressed since the last poll, so a press quicker than a poll is seen.
  int pressed = 0;
  bool right_armed = false;
  // Fingers or pens lifted since the last take_pointer_tap.
  int taps = 0;
  // Touch or pen came last (rather than the mouse): its point is the pointer's.
  bool touch_last = false;
  // A finger came last (not a pen, not the mouse): no cursor is drawn under it.
  bool finger_last = false;
};

// Forgets everything; the pointer stands at (x, y).
void reset_pointer(pointer_interpreter& p, std::int16_t x, std::int16_t y);
// Takes one event, in the order they came.
void feed_pointer(pointer_interpreter& p, const pointer_event& e);
// Lets go of every button and contact, as when the browser takes the pointers back.
void cancel_pointers(pointer_interpreter& p);
// Arms or disarms the right button: the next press of a finger, pen or the mouse's
// left button is then one right-button click at its point, and paints nothing.
void arm_right_button(pointer_interpreter& p, bool on);
// The point and buttons at now_us; a poll (take) also takes the presses since the
// last poll, a look leaves them.
pointer_reading read_pointer(pointer_interpreter& p, std::uint64_t now_us, bool take);
// When a finger waiting to be the left button becomes it (a device's wait for input
// ends then, as at any input); 0 when none waits.
std::uint64_t pointer_due_us(const pointer_interpreter& p);
// Makes the waiting finger whose hold time has come by now_us the left button, as a
// poll would; true when one did. A device's wait calls it before it sleeps, so the
// finger is new input once and then simply the left button, waking nothing again.
bool settle_pointer(pointer_interpreter& p, std::uint64_t now_us);
// Whether a finger or pen was lifted since the last call (a tap ends the title, as a
// key does); a tap taken is no click besides, so the presses not yet polled go.
bool take_pointer_tap(pointer_interpreter& p);

}  // namespace duvo
