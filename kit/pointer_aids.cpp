// A pointer without a mouse: what the device is told so that keys, a switch or a pad
// can drive it (the strip's buttons, and the aids asked for at start).
#include "kit/device.h"
#include "kit/kit.h"
#include "state/budgets.h"

namespace duvo {

void show_pointer_targets(const std::int16_t* xs, const std::int16_t* ys, int count) {
  if (count < 0 || xs == nullptr || ys == nullptr) count = 0;
  if (count > strip_buttons_told) count = strip_buttons_told;
  device_pointer_targets(xs, ys, count);
}

void set_pointer_aids(bool sticky, std::uint32_t dwell_ms, std::uint32_t scan_ms,
                      int switch_key) {
  device_pointer_aids(sticky, dwell_ms, scan_ms, switch_key);
}

}  // namespace duvo
