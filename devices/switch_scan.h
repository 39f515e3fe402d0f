// One-switch scanning, for the hands-free pointer: the pointer steps by itself over
// the buttons of the strip shown, or over a coarse and then a fine grid of the
// canvas in a tool; the switch picks where it stands. Pure code.
#pragma once

#include <cstdint>

#include "devices/hands_free_state.h"

namespace duvo {

// The scan begins again for the scene just set: at the first button, or the first
// coarse cell, its next step scan_ms later.
void start_scan(hands_free_pointer& h, std::uint64_t now_us);
// Takes the steps due by now_us; true when the pointer moved.
bool step_scan(hands_free_pointer& h, std::uint64_t now_us);
// The switch was let go before its hold time: in a strip, or at a fine point, a
// click there (true); at a coarse cell, the fine grid of that cell begins (false).
bool scan_pick(hands_free_pointer& h, std::uint64_t now_us);

}  // namespace duvo
