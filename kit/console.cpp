// The console: one byte of keyboard input per read.
#include <cstdio>

#include "kit/device.h"
#include "kit/kit.h"
#include "kit/kit_input.h"

namespace duvo {

// The device hands over an extended key as its two bytes, 0 and then the scan
// code, so the second is simply the next byte read.
std::int16_t read_key() {
  std::fflush(stdout);
  std::uint8_t byte = 0;
  while (!quit_requested()) {
    if (device_take_key(&byte)) return byte;
    kit::sleep_until(device_now_us() + kit::wait_cap_us, true);
  }
  return 27;
}

}  // namespace duvo
