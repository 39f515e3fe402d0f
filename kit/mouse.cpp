// The mouse: its cursor switch and its polls, paced at poll_rate a second.
#include <algorithm>

#include "kit/device.h"
#include "kit/kit.h"
#include "kit/kit_input.h"
#include "kit/kit_state.h"

namespace duvo {

namespace {

// Polls are due on a fixed grid of slots, slot k at k / poll_rate seconds, so the
// rate holds exactly whatever each poll and each wake-up costs.
std::uint64_t slot_time_us(std::uint64_t slot) { return slot * 1000000 / poll_rate; }
// The first slot after the time t.
std::uint64_t slot_after_us(std::uint64_t t) { return t * poll_rate / 1000000 + 1; }

// The answer of the last poll, reported again after a close request.
std::int16_t last_x = 0, last_y = 0, last_buttons = 0;
// The slot at which the next poll is due: one after the last poll's own slot.
std::uint64_t next_slot = 0;
// The last poll repeated the one before it with neither button alone held, so
// nothing is happening and the next may wait for input instead of the clock.
bool idle = false;

void show_cursor(bool on) {
  if (kit::mouse_shown == on) return;
  kit::mouse_shown = on;
  kit::needs_present = true;
}

}  // namespace

std::int16_t mouse_init() {
  if (!device_has_mouse()) return -1;
  show_cursor(false);
  device_place_pointer(screen_width / 2, screen_height / 2);
  last_x = screen_width / 2;
  last_y = screen_height / 2;
  last_buttons = 0;
  idle = false;
  return 3;
}

void mouse_visible(std::int16_t on) { show_cursor(on != 0); }

void mouse_state(std::int16_t* x, std::int16_t* y, std::int16_t* buttons) {
  if (!quit_requested()) {
    // A caller that is already past due gets its answer at once.
    const std::uint64_t due = slot_time_us(next_slot);
    if (device_now_us() < due) {
      kit::sleep_until(due, false);
    } else {
      kit::present_if_needed();
    }
    if (idle && !quit_requested()) {
      kit::sleep_until(device_now_us() + kit::wait_cap_us, true);
    }
  }
  if (quit_requested()) {
    *x = last_x;
    *y = last_y;
    *buttons = 2;
    return;
  }
  std::int16_t nx = 0, ny = 0, nb = 0;
  device_pointer(&nx, &ny, &nb);
  if (quit_requested()) nb = 2;
  idle = nx == last_x && ny == last_y && nb == last_buttons && nb != 1 && nb != 2;
  last_x = nx;
  last_y = ny;
  last_buttons = nb;
  // One period after this poll was due, not after it returned; slots a stall let
  // pass are skipped rather than caught up in a burst.
  next_slot = std::max(next_slot + 1, slot_after_us(device_now_us()));
  *x = nx;
  *y = ny;
  *buttons = nb;
}

void mouse_release() { show_cursor(false); }

namespace kit {

void reset_mouse() {
  last_x = 0;
  last_y = 0;
  last_buttons = 0;
  next_slot = 0;
  idle = false;
}

}  // namespace kit

}  // namespace duvo
