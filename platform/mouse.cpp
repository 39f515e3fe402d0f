// The mouse: its cursor switch and its polls, paced at poll_rate a second.
#include "platform/device.h"
#include "platform/kit.h"
#include "platform/kit_input.h"
#include "platform/kit_state.h"

namespace duvo {

namespace {

constexpr std::uint64_t poll_period_us = (1000000 + poll_rate - 1) / poll_rate;

// The answer of the last poll, reported again after a close request.
std::int16_t last_x = 0, last_y = 0, last_buttons = 0;
// When the next poll may return: one period after the last one did.
std::uint64_t next_poll_us = 0;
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
    // A slow caller that is already past due gets its answer at once, and the
    // next period counts from now, so polls never bunch up.
    if (device_now_us() < next_poll_us) {
      kit::sleep_until(next_poll_us, false);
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
  if (quit_requested() || kit::announce_dropped_file()) nb = 2;
  idle = nx == last_x && ny == last_y && nb == last_buttons && nb != 1 && nb != 2;
  last_x = nx;
  last_y = ny;
  last_buttons = nb;
  next_poll_us = device_now_us() + poll_period_us;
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
  next_poll_us = 0;
  idle = false;
}

}  // namespace kit

}  // namespace duvo
