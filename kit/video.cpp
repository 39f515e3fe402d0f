// Video modes: the text mode found at start, and mode 22, which opens the display.
#include <cstdio>

#include "kit/device.h"
#include "kit/kit.h"
#include "kit/kit_input.h"
#include "kit/kit_state.h"

namespace duvo {

namespace {

std::int16_t mode_in_force = text_mode;
bool display_is_open = false;
bool open_failed = false;

}  // namespace

std::int16_t get_video_mode() { return mode_in_force; }

void set_video_mode(std::int16_t mode) {
  if (mode == graphics_mode) {
    display_is_open = device_open();
    open_failed = !display_is_open;
    // After the device is up, so nothing it sets up replaces our handlers.
    kit::catch_signals();
    kit::reset_pages();
    kit::mouse_shown = false;
    kit::needs_present = true;
  } else {
    // The last frame is what the pages hold now (the quit sequence has erased
    // them), not whatever the last wait showed.
    if (display_is_open) {
      device_present_closing(kit::pages[kit::visual].data(), kit::palette.data(),
                             kit::mouse_shown);
      kit::needs_present = false;
      device_close();
    }
    display_is_open = false;
  }
  mode_in_force = mode;
}

// The terminal never left its text mode, so there is nothing to clear: only make
// sure what was written reaches it before anything else does.
void reset_screen() { std::fflush(stdout); }

bool display_failed() { return open_failed; }

namespace kit {

bool display_open() { return display_is_open; }

}  // namespace kit

void reset_kit() {
  if (display_is_open) device_close();
  display_is_open = false;
  open_failed = false;
  mode_in_force = text_mode;
  kit::mouse_shown = false;
  kit::reset_mouse();
  kit::reset_quit();
}

}  // namespace duvo
