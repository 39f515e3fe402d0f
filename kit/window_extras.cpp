// What a window adds to the screen: its title, files dropped onto it, a copy of the
// canvas asked for, and the keyboard a touch screen shows while a name is typed.
#include "kit/device.h"
#include "kit/kit.h"

namespace duvo {

void set_window_title(const char* title) { device_set_title(title); }

void set_text_entry(std::int16_t on) { device_text_entry(on != 0); }

void show_status(std::int16_t color, const char* name) {
  device_show_status(static_cast<std::uint8_t>(color), name != nullptr ? name : "");
}

bool take_dropped_file(char* path, std::size_t size) {
  if (path == nullptr || size == 0) return false;
  return device_take_dropped_file(path, size);
}

bool take_copy_request(char* path, std::size_t size) {
  if (path == nullptr || size == 0) return false;
  return device_take_copy_request(path, size);
}

}  // namespace duvo
