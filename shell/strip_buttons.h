// The buttons of the strip shown, as a pointer driven by keys, a switch or a pad
// walks them: found in the hit map, told to the device left to right.
#pragma once

namespace duvo {

// With the strip's hit map on the overlay page (the active page): tells the device
// the middle of each button, in the order of the hit map from left to right.
void tell_strip_buttons();
// No strip is shown (a tool or the colour picker runs).
void tell_no_strip();

}  // namespace duvo
