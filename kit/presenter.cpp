// Presenting the shown page before the kit sleeps, only when something changed.
#include "kit/device.h"
#include "kit/kit_input.h"
#include "kit/kit_state.h"

namespace duvo::kit {

void present_if_needed() {
  if (!needs_present || !display_open()) return;
  device_present(pages[visual].data(), palette.data(), mouse_shown);
  needs_present = false;
}

void sleep_until(std::uint64_t until_us, bool input_wakes) {
  present_if_needed();
  device_wait(until_us, input_wakes);
}

}  // namespace duvo::kit
