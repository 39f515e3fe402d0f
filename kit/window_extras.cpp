// What a desktop window adds to the screen: its title, and files dropped onto it.
#include "kit/device.h"
#include "kit/kit.h"

namespace duvo {

void set_window_title(const char* title) { device_set_title(title); }

bool take_dropped_file(char* path, std::size_t size) {
  if (path == nullptr || size == 0) return false;
  return device_take_dropped_file(path, size);
}

}  // namespace duvo
