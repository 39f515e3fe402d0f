// The clock: tick waits and the wait for a key, both sleeping on the device.
#include <algorithm>

#include "kit/device.h"
#include "kit/kit.h"
#include "kit/kit_input.h"

namespace duvo {

void wait_ticks(std::int16_t n) {
  if (n <= 0) return;
  const std::uint64_t until =
      device_now_us() + static_cast<std::uint64_t>(n * 1e6 / ticks_per_second);
  while (!quit_requested()) {
    const std::uint64_t now = device_now_us();
    if (now >= until) return;
    kit::sleep_until(std::min(until, now + kit::wait_cap_us), false);
  }
}

void wait_key() {
  std::uint8_t byte = 0;
  while (device_take_key(&byte)) {
  }
  device_take_tap();
  // A tap ends it as a key does: a touch screen has no key to press. Nowhere else
  // is a tap a key.
  while (!quit_requested()) {
    if (device_take_tap() || device_take_key(&byte)) return;
    kit::sleep_until(device_now_us() + kit::wait_cap_us, true);
  }
}

}  // namespace duvo
