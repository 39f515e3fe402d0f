// The scripted device, for tests: input from a script, a virtual clock, and a copy
// of the last frame presented.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "devices/real_device.h"
#include "devices/scripted.h"
#include "kit/device.h"
#include "kit/kit.h"
#include "kit/kit_input.h"

namespace duvo {

namespace {

struct mouse_step {
  std::int16_t x, y, buttons;
  int polls;
};

struct key_step {
  std::uint8_t byte;
  // Typed already: a key from key_waiting, or one the program has waited for.
  bool arrived;
  // Typed once the mouse step of this index is first taken (-1: no such step).
  int with_mouse_step;
};

// A dropped file, arriving as a key_during key does.
struct drop_step {
  char path[4096];
  int with_mouse_step;
};

// Enough for the longest scripted session; steps beyond are dropped.
constexpr int mouse_capacity = 16384;
constexpr int key_capacity = 1024;

std::array<mouse_step, mouse_capacity> mouse_steps;
int mouse_head = 0, mouse_count = 0;
std::array<key_step, key_capacity> key_steps;
int key_head = 0, key_count = 0;
// A read found no key typed yet: the next wait for input types the next one.
bool key_awaited = false;
// Taps scripted and not yet made; one is made when a wait for input comes after a
// look found none, and waits to be taken.
int taps_scripted = 0;
bool tap_awaited = false, tap_made = false;
// The last mouse step that a poll took from (-1: none yet).
int mouse_step_taken = -1;

constexpr int drop_capacity = 4;
std::array<drop_step, drop_capacity> drop_steps;
int drop_head = 0, drop_count = 0;

// Whether typed text is waited for, and how often that was said, either way.
bool text_entry = false;
int text_entry_calls = 0;
bool key_with_text_entry = false;
// The last status shown beside the screen, and how many times one was.
int status_color = -1;
std::array<char, 64> status_name{};
int status_calls = 0;

// The last title the program gave the window.
std::array<char, 512> window_title{};
// A copy of the canvas asked for, with the mouse step it comes with ("" when none).
std::array<char, 4096> copy_path{};
int copy_with_mouse_step = 0;
// What keep_file told the device since reset.
long files_kept_count = 0;
std::array<char, 4096> last_file_kept{};

bool mouse_present = true;
bool display_present = true;
bool display_open = false;
bool close_requested = false;

std::uint64_t clock_us = 0;
long poll_count = 0;
long frame_count = 0;
long input_wait_count = 0;

// Called at every poll, for tests that watch the pages throughout a run, and when
// the display closes.
void (*poll_observer)() = nullptr;
void (*close_observer)() = nullptr;

// Where the pointer rests when the script has nothing more to say.
std::int16_t pointer_x = 0, pointer_y = 0;

std::array<std::uint8_t, page_size> frame_pixels;
std::array<std::uint8_t, 768> frame_palette;
bool frame_cursor = false;
// The frame shown as the display closed, kept apart from the frames of the run.
std::array<std::uint8_t, page_size> closing_pixels;
bool closing_cursor = false;
bool closing_shown = false;

void add_key(std::uint8_t byte, bool arrived, int with_mouse_step = -1) {
  if (key_count == key_capacity) return;
  key_steps[key_count++] = {byte, arrived, with_mouse_step};
}

bool typed(const key_step& k) {
  return k.arrived || (k.with_mouse_step >= 0 && mouse_step_taken >= k.with_mouse_step);
}

}  // namespace

bool real::device_open() {
  display_open = display_present;
  return display_open;
}

void real::device_close() {
  if (display_open && close_observer != nullptr) close_observer();
  display_open = false;
}

bool real::device_has_mouse() { return mouse_present; }

void real::device_present(const std::uint8_t* pixels, const std::uint8_t* palette,
                          bool cursor_shown) {
  std::memcpy(frame_pixels.data(), pixels, frame_pixels.size());
  std::memcpy(frame_palette.data(), palette, frame_palette.size());
  frame_cursor = cursor_shown;
  ++frame_count;
}

void real::device_present_closing(const std::uint8_t* pixels,
                                  const std::uint8_t* palette, bool cursor_shown) {
  std::memcpy(closing_pixels.data(), pixels, closing_pixels.size());
  closing_cursor = cursor_shown;
  closing_shown = true;
  (void)palette;
}

void real::device_pointer(std::int16_t* x, std::int16_t* y, std::int16_t* buttons) {
  ++poll_count;
  if (poll_observer != nullptr) poll_observer();
  std::int16_t b = 0;
  if (mouse_head < mouse_count) {
    mouse_step& step = mouse_steps[mouse_head];
    pointer_x = std::clamp<std::int16_t>(step.x, 0, screen_width - 1);
    pointer_y = std::clamp<std::int16_t>(step.y, 0, screen_height - 1);
    b = step.buttons;
    mouse_step_taken = mouse_head;
    if (--step.polls <= 0) ++mouse_head;
  } else {
    close_requested = true;
  }
  *x = pointer_x;
  *y = pointer_y;
  *buttons = b;
}

void real::device_place_pointer(std::int16_t x, std::int16_t y) {
  pointer_x = x;
  pointer_y = y;
}

bool real::device_take_key(std::uint8_t* byte) {
  if (key_head == key_count) {
    close_requested = true;
    return false;
  }
  if (!typed(key_steps[key_head])) {
    key_awaited = true;
    return false;
  }
  *byte = key_steps[key_head++].byte;
  key_with_text_entry = text_entry;
  return true;
}

bool real::device_take_tap() {
  if (tap_made) {
    tap_made = false;
    return true;
  }
  tap_awaited = taps_scripted > 0;
  return false;
}

// A glance at the keys neither types the next one nor ends the script.
bool real::device_poll_key(std::uint8_t* byte) {
  if (key_head == key_count || !typed(key_steps[key_head])) return false;
  *byte = key_steps[key_head++].byte;
  return true;
}

std::uint64_t real::device_now_us() { return clock_us; }

// No wait costs real time: the clock jumps to the deadline, and a wait for input
// ends at once, with the next scripted key typed when a read is waiting for one.
void real::device_wait(std::uint64_t until_us, bool input_wakes) {
  if (input_wakes) {
    ++input_wait_count;
    if (key_awaited && key_head < key_count) key_steps[key_head].arrived = true;
    key_awaited = false;
    if (tap_awaited && taps_scripted > 0) {
      --taps_scripted;
      tap_made = true;
    }
    tap_awaited = false;
    return;
  }
  clock_us = std::max(clock_us, until_us);
}

bool real::device_close_requested() { return close_requested; }

// The virtual clock never sleeps, so there is nothing to wake.
void real::device_wake_from_signal() {}

namespace script {

void reset() {
  mouse_head = mouse_count = 0;
  key_head = key_count = 0;
  key_awaited = false;
  taps_scripted = 0;
  tap_awaited = tap_made = false;
  mouse_step_taken = -1;
  drop_head = drop_count = 0;
  files_kept_count = 0;
  copy_path[0] = '\0';
  last_file_kept[0] = '\0';
  window_title[0] = '\0';
  text_entry = false;
  text_entry_calls = 0;
  key_with_text_entry = false;
  status_color = -1;
  status_name[0] = '\0';
  status_calls = 0;
  mouse_present = true;
  display_present = true;
  close_requested = false;
  clock_us = 0;
  poll_count = frame_count = input_wait_count = 0;
  pointer_x = pointer_y = 0;
  frame_pixels.fill(0);
  frame_palette.fill(0);
  frame_cursor = false;
  closing_shown = false;
  kit::reset_session();
  display_open = false;
}

void mouse(std::int16_t x, std::int16_t y, std::int16_t buttons, int polls) {
  if (polls <= 0 || mouse_count == mouse_capacity) return;
  mouse_steps[mouse_count++] = {x, y, buttons, polls};
}

void key(std::uint8_t byte) { add_key(byte, false); }

void key_waiting(std::uint8_t byte) { add_key(byte, true); }

void key_during(std::uint8_t byte) { add_key(byte, false, mouse_count); }

void drop(const char* path) {
  if (drop_count == drop_capacity) return;
  drop_step& d = drop_steps[drop_count++];
  std::snprintf(d.path, sizeof d.path, "%s", path);
  d.with_mouse_step = mouse_count;
}

void ask_copy(const char* path) {
  std::snprintf(copy_path.data(), copy_path.size(), "%s", path);
  copy_with_mouse_step = mouse_count;
}

void tap() { ++taps_scripted; }

void type(const char* text) {
  for (; *text != '\0'; ++text) key(static_cast<std::uint8_t>(*text));
}

void set_mouse_present(bool present) { mouse_present = present; }

void set_display_present(bool present) { display_present = present; }

void request_close() { close_requested = true; }

void set_poll_observer(void (*fn)()) { poll_observer = fn; }

void set_close_observer(void (*fn)()) { close_observer = fn; }

void advance_clock(std::uint64_t us) { clock_us += us; }

std::uint64_t now_us() { return clock_us; }
long polls() { return poll_count; }
long frames() { return frame_count; }
long input_waits() { return input_wait_count; }

int mouse_left() {
  int left = 0;
  for (int i = mouse_head; i < mouse_count; ++i) left += mouse_steps[i].polls;
  return left;
}

int keys_left() { return key_count - key_head; }

const std::uint8_t* shown_pixels() { return frame_pixels.data(); }
const std::uint8_t* shown_palette() { return frame_palette.data(); }
bool shown_cursor() { return frame_cursor; }
const char* shown_title() { return window_title.data(); }
bool text_entry_on() { return text_entry; }
int text_entry_changes() { return text_entry_calls; }
bool last_key_with_text_entry() { return key_with_text_entry; }
int status_colour() { return status_color; }
const char* status_text() { return status_name.data(); }
int status_changes() { return status_calls; }

const std::uint8_t* closing_frame() {
  return closing_shown ? closing_pixels.data() : nullptr;
}
bool closing_frame_cursor() { return closing_cursor; }

long files_kept() { return files_kept_count; }
const char* file_kept_last() { return last_file_kept.data(); }

}  // namespace script

void real::device_set_title(const char* title) {
  std::snprintf(window_title.data(), window_title.size(), "%s", title);
}

// A copy is asked for once its mouse step has come; one too long for size is lost.
bool real::device_take_copy_request(char* path, std::size_t size) {
  if (copy_path[0] == '\0' || mouse_step_taken < copy_with_mouse_step) return false;
  const std::size_t length = std::strlen(copy_path.data());
  const bool fits = length < size;
  if (fits) std::memcpy(path, copy_path.data(), length + 1);
  copy_path[0] = '\0';
  return fits;
}

void real::device_keep_file(const char* path) {
  ++files_kept_count;
  std::snprintf(last_file_kept.data(), last_file_kept.size(), "%s", path);
}

void real::device_show_status(std::uint8_t color, const char* name) {
  status_color = color;
  std::snprintf(status_name.data(), status_name.size(), "%s", name);
  ++status_calls;
}

void real::device_text_entry(bool on) {
  text_entry = on;
  ++text_entry_calls;
}

// A drop is taken once its mouse step has come; one too long for size is lost.
bool real::device_take_dropped_file(char* path, std::size_t size) {
  if (drop_head == drop_count ||
      mouse_step_taken < drop_steps[drop_head].with_mouse_step) {
    return false;
  }
  const drop_step& d = drop_steps[drop_head++];
  if (std::strlen(d.path) >= size) return false;
  std::memcpy(path, d.path, std::strlen(d.path) + 1);
  return true;
}

// Nothing is drawn, so the cursor's place is only what the frames say it is.
void real::device_show_pointer_at(bool, std::int16_t, std::int16_t) {}

}  // namespace duvo
