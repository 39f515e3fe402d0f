// The device calls of a real device (the window, the page, the scripted device)
// under their second names, so that something can stand between the kit and the
// device: the session device, which records every answer or gives them from a
// record, or the direct device (direct_device.cpp), which passes every call straight
// through. Each call promises what its namesake in kit/device_calls.h promises; the
// record calls are not a real device's.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo::real {

#define DEVICE_CALL(result, name, parameters, arguments) result name parameters;
#include "kit/device_calls.h"

// During a replay the cursor is drawn at (x, y), where the record's pointer was,
// rather than at the user's pointer; show false goes back to the user's pointer.
void device_show_pointer_at(bool show, std::int16_t x, std::int16_t y);

}  // namespace duvo::real
