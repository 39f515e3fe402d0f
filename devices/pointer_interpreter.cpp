// The pointer interpreter's rules, one event at a time.
#include "devices/pointer_interpreter.h"

#include <cstdlib>

#include "state/budgets.h"

namespace duvo {
namespace {

constexpr int left = 1, right = 2;

using role = pointer_contact::role;

// The buttons the contacts and the mouse hold now.
int holding(const pointer_interpreter& p) {
  int b = p.mouse_taken ? 0 : p.mouse_buttons & 7;
  const pointer_contact& c = p.contacts[0];
  if (c.down && c.part == role::left) {
    if (c.kind != pointer_kind::pen) {
      b |= left;
    } else if ((c.buttons & right) != 0) {
      b |= right;  // the barrel button, tip down or not
    } else if ((c.buttons & left) != 0) {
      b |= left;
    }
  }
  return b;
}

// The held buttons brought up to date; a button newly held counts as pressed.
void update(pointer_interpreter& p) {
  const int now = holding(p);
  p.pressed |= now & ~p.held;
  p.held = now;
}

// One right-button click at (x, y), seen by the next poll; a left press not yet
// seen by a poll never is.
void right_click(pointer_interpreter& p, std::int16_t x, std::int16_t y) {
  update(p);
  p.pressed = (p.pressed & ~left) | right;
  p.anchored = false;
  p.x = x;
  p.y = y;
}

// A waiting finger becomes the left button, starting where it came down.
void begin_left(pointer_interpreter& p) {
  pointer_contact& c = p.contacts[0];
  c.part = role::left;
  p.anchored = true;
  p.anchor_x = c.down_x;
  p.anchor_y = c.down_y;
  update(p);
}

int find_contact(const pointer_interpreter& p, int id) {
  for (int i = 0; i < 2; ++i) {
    if (p.contacts[i].down && p.contacts[i].id == id) return i;
  }
  return -1;
}

void contact_down(pointer_interpreter& p, const pointer_event& e) {
  if (find_contact(p, e.id) >= 0) return;
  pointer_contact& first = p.contacts[0];
  if (!first.down) {
    first = {true, e.id, e.kind, role::waiting, e.buttons,
             e.x,  e.y,  e.x,    e.y,           e.time_us};
    p.x = e.x;
    p.y = e.y;
    if (p.right_armed) {
      p.right_armed = false;
      first.part = role::spent;
      right_click(p, e.x, e.y);
    } else if (e.kind == pointer_kind::pen) {
      // A pen cannot land with a second finger: its tip is the left button at once.
      first.part = role::left;
      update(p);
    }
    return;
  }
  pointer_contact& second = p.contacts[1];
  // A third contact, or any beside a pen (a resting hand), is ignored.
  if (second.down || first.kind == pointer_kind::pen) return;
  second = {true, e.id, e.kind, role::spent, e.buttons, e.x, e.y, e.x, e.y, e.time_us};
  // A second finger: one right-button click where the first is, and the first
  // paints no more until it is lifted.
  first.part = role::spent;
  right_click(p, first.x, first.y);
}

void contact_move(pointer_interpreter& p, const pointer_event& e) {
  const int i = find_contact(p, e.id);
  if (i < 0) {
    // A pen hovering moves the cursor, unless a contact is down.
    if (e.kind == pointer_kind::pen && !p.contacts[0].down) {
      p.x = e.x;
      p.y = e.y;
    }
    return;
  }
  pointer_contact& c = p.contacts[i];
  c.x = e.x;
  c.y = e.y;
  c.buttons = e.buttons;
  if (i != 0) return;
  p.x = e.x;
  p.y = e.y;
  if (c.part == role::waiting && (std::abs(c.x - c.down_x) > touch_slop ||
                                  std::abs(c.y - c.down_y) > touch_slop)) {
    begin_left(p);
  } else {
    update(p);
  }
}

void contact_up(pointer_interpreter& p, const pointer_event& e) {
  const int i = find_contact(p, e.id);
  if (i < 0) return;
  pointer_contact& c = p.contacts[i];
  ++p.taps;
  if (i == 0) {
    p.x = e.x;
    p.y = e.y;
    // A tap quicker than the wait is a left click where it came down.
    if (c.part == role::waiting) begin_left(p);
  }
  c.down = false;
  update(p);
  // The contact left behind is the first now; it stays spent.
  if (i == 0 && p.contacts[1].down) {
    p.contacts[0] = p.contacts[1];
    p.contacts[1].down = false;
  }
}

void mouse_event(pointer_interpreter& p, const pointer_event& e) {
  p.x = e.x;
  p.y = e.y;
  const int was = p.mouse_buttons;
  p.mouse_buttons = e.phase == pointer_phase::cancel ? 0 : e.buttons & 7;
  if (p.right_armed && (p.mouse_buttons & ~was & left) != 0) {
    p.right_armed = false;
    p.mouse_taken = true;
    right_click(p, e.x, e.y);
  }
  if (p.mouse_buttons == 0) p.mouse_taken = false;
  update(p);
}

}  // namespace

void reset_pointer(pointer_interpreter& p, std::int16_t x, std::int16_t y) {
  p = pointer_interpreter{};
  p.x = x;
  p.y = y;
}

void feed_pointer(pointer_interpreter& p, const pointer_event& e) {
  p.touch_last = e.kind != pointer_kind::mouse;
  p.finger_last = e.kind == pointer_kind::finger;
  if (e.phase == pointer_phase::cancel) {
    cancel_pointers(p);
    return;
  }
  if (e.kind == pointer_kind::mouse) {
    mouse_event(p, e);
    return;
  }
  switch (e.phase) {
    case pointer_phase::down:
      contact_down(p, e);
      break;
    case pointer_phase::move:
      contact_move(p, e);
      break;
    case pointer_phase::up:
      contact_up(p, e);
      break;
    case pointer_phase::cancel:
      break;
  }
}

void cancel_pointers(pointer_interpreter& p) {
  for (pointer_contact& c : p.contacts) c.down = false;
  p.mouse_buttons = 0;
  p.mouse_taken = false;
  p.anchored = false;
  p.held = 0;
  p.pressed = 0;
}

void arm_right_button(pointer_interpreter& p, bool on) { p.right_armed = on; }

bool settle_pointer(pointer_interpreter& p, std::uint64_t now_us) {
  const std::uint64_t due = pointer_due_us(p);
  if (due == 0 || now_us < due) return false;
  begin_left(p);
  return true;
}

pointer_reading read_pointer(pointer_interpreter& p, std::uint64_t now_us, bool take) {
  settle_pointer(p, now_us);
  pointer_reading r{p.anchored ? p.anchor_x : p.x, p.anchored ? p.anchor_y : p.y,
                    static_cast<std::int16_t>(p.held | p.pressed)};
  if (take) {
    p.pressed = 0;
    p.anchored = false;
  }
  return r;
}

std::uint64_t pointer_due_us(const pointer_interpreter& p) {
  const pointer_contact& c = p.contacts[0];
  return c.down && c.part == role::waiting ? c.down_us + touch_hold_us : 0;
}

bool take_pointer_tap(pointer_interpreter& p) {
  if (p.taps == 0) return false;
  p.taps = 0;
  p.pressed = 0;
  p.anchored = false;
  return true;
}

}  // namespace duvo
