// The kit's input side as its own files share it: presenting before a wait, the
// close request, and each input file's way back to its state at program start.
#pragma once

#include <cstdint>

namespace duvo::kit {

// The longest a single sleep lasts. A closed window and a signal both wake a sleep
// at once; the cap only bounds how long the kit trusts that.
constexpr std::uint64_t wait_cap_us = 10000000;

// Whether the display of mode 22 is open (false headless or in a text mode).
bool display_open();
// Shows the shown page when something changed since it was last shown.
void present_if_needed();
// Presents if needed, then sleeps on the device until until_us, or until input
// arrives when input_wakes.
void sleep_until(std::uint64_t until_us, bool input_wakes);

// Catches SIGINT, SIGTERM and SIGHUP, so they end the program through its own quit,
// and ignores SIGXFSZ and SIGPIPE, so those writes fail as writes.
void catch_signals();

// Each input file's state back to program start (reset_kit in kit.h resets them all).
void reset_mouse();
void reset_quit();

}  // namespace duvo::kit
