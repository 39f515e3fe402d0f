// A file dropped onto the window: held from the poll that announces it until the
// menu tree takes it.
#include <cstring>

#include "platform/device.h"
#include "platform/kit.h"
#include "platform/kit_input.h"

namespace duvo {

namespace {

char held_path[dropped_path_size];
bool held = false;
bool announced = false;

}  // namespace

namespace kit {

bool announce_dropped_file() {
  if (!held) {
    held = device_take_dropped_file(held_path, sizeof held_path);
    announced = false;
  }
  if (!held || announced) return false;
  announced = true;
  return true;
}

void reset_dropped_file() {
  held = false;
  announced = false;
}

}  // namespace kit

bool take_dropped_file(char (&path)[dropped_path_size]) {
  if (!held) return false;
  std::memcpy(path, held_path, sizeof held_path);
  held = false;
  announced = false;
  return true;
}

}  // namespace duvo
