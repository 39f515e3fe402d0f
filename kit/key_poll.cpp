// Keys taken without waiting: a menu glances at them between polls of the mouse.
#include "kit/device.h"
#include "kit/kit.h"

namespace duvo {

std::int16_t poll_key() {
  std::uint8_t byte = 0;
  if (quit_requested() || !device_poll_key(&byte)) return -1;
  return byte;
}

void discard_keys() {
  std::uint8_t byte = 0;
  while (device_poll_key(&byte)) {
  }
}

}  // namespace duvo
