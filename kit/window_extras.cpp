// What a window adds to the screen: its title, files dropped onto it, and a copy of
// the canvas asked for.
#include "kit/device.h"
#include "kit/kit.h"

namespace duvo {

void set_window_title(const char* title) { device_set_title(title); }

bool take_dropped_file(char* path, std::size_t size) {
  if (path == nullptr || size == 0) return false;
  return device_take_dropped_file(path, size);
}

bool take_copy_request(char* path, std::size_t size) {
  if (path == nullptr || size == 0) return false;
  return device_take_copy_request(path, size);
}

}  // namespace duvo
