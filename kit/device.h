// The narrow boundary between the kit and whatever shows its pages and feeds it
// input. The devices in devices/ provide it, one linked into each program: the SDL2
// window for the desktop, the browser tab's page for the web build, and a script
// with a virtual clock for tests. The calls and their contracts are listed once, in
// device_calls.h; this header declares every one of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo {

#define DEVICE_CALL(result, name, parameters, arguments) result name parameters;
#define DEVICE_RECORD(result, name, parameters, arguments) \
  DEVICE_CALL(result, name, parameters, arguments)
#include "kit/device_calls.h"

}  // namespace duvo
