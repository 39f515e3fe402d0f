// The scripted device, for tests: input from a script, a virtual clock, and a copy
// of the last frame presented.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "devices/hands_free_pointer.h"
#include "devices/pointer_interpreter.h"
#include "devices/real_device.h"
#include "devices/scripted.h"
#include "devices/shown_page.h"
#include "devices/wait_rule.h"
#include "kit/device.h"
#include "kit/kit.h"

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
// The last pointer was a finger of held input (the script's mouse steps are the
// mouse): a window draws no cursor then.
bool finger_last = false;
// The frame shown as the display closed, kept apart from the frames of the run.
std::array<std::uint8_t, page_size> closing_pixels;
bool closing_cursor = false;
bool closing_shown = false;

// Held input: events at times after the moment a script first ran out.
struct held_step {
  bool is_key;
  std::uint8_t byte;
  pointer_event e;  // its time_us counts from the moment held input began
  // A key's press or release for the hands-free pointer (-1: none), as a window
  // gives it: what the pointer does not take is typed as the key's bytes.
  int free_key = -1;
  bool free_down = false, free_shift = false;
};
constexpr int held_capacity = 4096;
std::array<held_step, held_capacity> held_steps;
int held_head = 0, held_count = 0;
bool held_began = false;
std::uint64_t held_start_us = 0;
pointer_interpreter held_pointer_state;
hands_free_pointer hands_free;
bool held_input_seen = false;
// The strip's buttons as the program last told them.
std::array<std::int16_t, strip_buttons_told> told_x{}, told_y{};
int told_count = 0;
// Keys of held input that came and are not yet read.
constexpr int held_key_capacity = 64;
std::array<std::uint8_t, held_key_capacity> held_keys;
int held_key_count = 0;
long calls_since_sleep = 0, longest_without_sleep = 0;
// Feeds of held events so far, and as the last wait ended: a wait that ends on
// input no newer than that, with the clock where it was, did not sleep.
long held_events_fed = 0, held_events_at_wait_end = 0;
bool spin_seen = false;

void add_key(std::uint8_t byte, bool arrived, int with_mouse_step = -1) {
  if (key_count == key_capacity) return;
  key_steps[key_count++] = {byte, arrived, with_mouse_step};
}

bool typed(const key_step& k) {
  return k.arrived || (k.with_mouse_step >= 0 && mouse_step_taken >= k.with_mouse_step);
}

// Held input begins the first time a script is found to have run out.
void begin_held_input() {
  if (held_began || held_count == 0) return;
  held_began = true;
  held_start_us = clock_us;
}

void add_held_key_byte(std::uint8_t byte) {
  if (held_key_count < held_key_capacity) held_keys[held_key_count++] = byte;
}

// A key's press the hands-free pointer does not take is typed, as the window types
// it: a plain key as its byte (Shift makes a letter a capital), an extended key as 0
// and its scan code.
void take_free_key(const held_step& h, std::uint64_t at_us) {
  if (feed_free_key(hands_free, h.free_key, h.free_down, false, h.free_shift, false,
                    at_us) ||
      !h.free_down) {
    return;
  }
  if (h.free_key >= extended_key) {
    add_held_key_byte(0);
    add_held_key_byte(static_cast<std::uint8_t>(h.free_key - extended_key));
    return;
  }
  int byte = h.free_key;
  if (h.free_shift && byte >= 'a' && byte <= 'z') byte = byte - 'a' + 'A';
  add_held_key_byte(static_cast<std::uint8_t>(byte));
}

// Feeds every held event whose time has come; true when any did.
bool feed_held_input() {
  bool fed = false;
  while (held_began && held_head < held_count &&
         held_start_us + held_steps[held_head].e.time_us <= clock_us) {
    const held_step& h = held_steps[held_head++];
    if (h.free_key >= 0) {
      take_free_key(h, held_start_us + h.e.time_us);
    } else if (h.is_key) {
      if (held_key_count < held_key_capacity) held_keys[held_key_count++] = h.byte;
    } else {
      pointer_event e = h.e;
      e.time_us += held_start_us;
      feed_pointer(held_pointer_state, e);
      finger_last = held_pointer_state.finger_last;
    }
    fed = true;
  }
  if (fed) {
    held_input_seen = true;
    ++held_events_fed;
  }
  return fed;
}

bool contact_or_button_held(const pointer_interpreter& p) {
  return p.contacts[0].down || p.contacts[1].down || p.mouse_buttons != 0;
}

// Held input still to come or still held: running out of script does not close.
// Keys that came and were never read hold nothing up (a tool reads no keys).
bool held_input_going() {
  return held_began &&
         (held_head < held_count || contact_or_button_held(held_pointer_state) ||
          hands_free.taken_count > 0 || hands_free.latched);
}

// One device call made while held input goes on; a run of them with no sleep
// between is a spin, which ends the run rather than hanging the test.
void count_call() {
  if (!held_began && mouse_head == mouse_count && key_head == key_count) {
    begin_held_input();
  }
  if (!held_began) return;
  if (++calls_since_sleep > script::spin_call_limit) {
    spin_seen = true;
    close_requested = true;
  }
}

void count_sleep() {
  longest_without_sleep = std::max(longest_without_sleep, calls_since_sleep);
  calls_since_sleep = 0;
}

// A held key read from the keys of held input that came.
bool take_held_key(std::uint8_t* byte) {
  feed_held_input();
  if (held_key_count == 0) return false;
  *byte = held_keys[0];
  std::memmove(held_keys.data(), held_keys.data() + 1, held_key_count - 1);
  --held_key_count;
  return true;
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
  count_call();
  std::int16_t b = 0;
  if (mouse_head == mouse_count && held_began) {
    feed_held_input();
    const pointer_reading r = read_pointer(held_pointer_state, clock_us, true);
    // The hands-free pointer's point is the pointer's once it moved it last.
    if (!hands_free.leads) follow_pointer(hands_free, r.x, r.y, clock_us);
    const pointer_reading f = read_hands_free(hands_free, clock_us, true);
    pointer_x = f.x;
    pointer_y = f.y;
    b = static_cast<std::int16_t>(r.buttons | f.buttons);
    if (!held_input_going()) close_requested = true;
  } else if (mouse_head < mouse_count) {
    mouse_step& step = mouse_steps[mouse_head];
    pointer_x = std::clamp<std::int16_t>(step.x, 0, screen_width - 1);
    pointer_y = std::clamp<std::int16_t>(step.y, 0, screen_height - 1);
    b = step.buttons;
    mouse_step_taken = mouse_head;
    finger_last = false;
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
  count_call();
  if (key_head == key_count && held_began) {
    if (take_held_key(byte)) {
      key_with_text_entry = text_entry;
      return true;
    }
    if (!held_input_going()) close_requested = true;
    return false;
  }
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
  count_call();
  if (held_began) {
    feed_held_input();
    if (take_pointer_tap(held_pointer_state)) return true;
  }
  if (tap_made) {
    tap_made = false;
    return true;
  }
  tap_awaited = taps_scripted > 0;
  return false;
}

// A glance at the keys neither types the next one nor ends the script.
bool real::device_poll_key(std::uint8_t* byte) {
  count_call();
  if (key_head == key_count && held_began) return take_held_key(byte);
  if (key_head == key_count || !typed(key_steps[key_head])) return false;
  *byte = key_steps[key_head++].byte;
  return true;
}

std::uint64_t real::device_now_us() {
  count_call();
  return clock_us;
}

namespace {

// A wait while held input goes on, as a real device waits: on the shared rule,
// the clock running on to the next held event when nothing else ends it first.
void wait_on_held_input(std::uint64_t until_us, bool input_wakes) {
  const std::uint64_t began = clock_us;
  for (;;) {
    feed_held_input();
    if (close_requested) return;
    const wait_step step =
        next_wait_step(held_pointer_state, hands_free, held_input_seen, clock_us,
                       until_us, input_wakes);
    if (step.ends) {
      if (clock_us > began || held_events_fed != held_events_at_wait_end) count_sleep();
      held_events_at_wait_end = held_events_fed;
      return;
    }
    std::uint64_t next = step.until;
    if (held_head < held_count) {
      next = std::min(next, held_start_us + held_steps[held_head].e.time_us);
    }
    // A sleep until now (or before) would loop here for ever: a wait rule that spins.
    if (next <= clock_us) {
      spin_seen = true;
      close_requested = true;
      return;
    }
    clock_us = next;
  }
}

}  // namespace

// No wait costs real time: the clock jumps to the deadline, and a wait for input
// ends at once, with the next scripted key typed when a read is waiting for one.
void real::device_wait(std::uint64_t until_us, bool input_wakes) {
  count_call();
  if (held_input_going()) {
    wait_on_held_input(until_us, input_wakes);
    return;
  }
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

bool real::device_close_requested() {
  count_call();
  return close_requested;
}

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
  held_head = held_count = 0;
  held_began = false;
  held_start_us = 0;
  reset_pointer(held_pointer_state, 0, 0);
  reset_hands_free(hands_free, 0, 0, {});
  told_count = 0;
  held_input_seen = false;
  held_key_count = 0;
  calls_since_sleep = longest_without_sleep = 0;
  held_events_fed = held_events_at_wait_end = 0;
  spin_seen = false;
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
  finger_last = false;
  closing_shown = false;
  reset_kit();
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

void held_pointer(pointer_phase phase, pointer_kind kind, int id, std::int16_t x,
                  std::int16_t y, int buttons, std::uint64_t at_us) {
  if (held_count == held_capacity) return;
  held_steps[held_count++] = {false, 0, {phase, kind, id, x, y, buttons, at_us}};
}

void held_key(std::uint8_t byte, std::uint64_t at_us) {
  if (held_count == held_capacity) return;
  pointer_event e{};
  e.time_us = at_us;
  held_steps[held_count++] = {true, byte, e};
}

void held_free_key(int key, bool down, bool shift, std::uint64_t at_us) {
  if (held_count == held_capacity) return;
  pointer_event e{};
  e.time_us = at_us;
  held_steps[held_count++] = {false, 0, e, key, down, shift};
}

long longest_calls_without_sleep() {
  return std::max(longest_without_sleep, calls_since_sleep);
}
bool spun() { return spin_seen; }
bool held_input_began() { return held_began; }
std::uint64_t held_input_began_us() { return held_start_us; }
bool held_input_done() { return held_began && held_head == held_count; }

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
bool cursor_drawn() { return cursor_drawn_over(frame_cursor, finger_last); }
const char* shown_title() { return window_title.data(); }
bool text_entry_on() { return text_entry; }
int text_entry_changes() { return text_entry_calls; }
bool last_key_with_text_entry() { return key_with_text_entry; }
int status_colour() { return status_color; }
const char* status_text() { return status_name.data(); }
int status_changes() { return status_calls; }
int targets_told() { return told_count; }
std::int16_t target_x(int i) { return i >= 0 && i < told_count ? told_x[i] : -1; }
std::int16_t target_y(int i) { return i >= 0 && i < told_count ? told_y[i] : -1; }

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
  set_free_text_entry(hands_free, on);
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

void real::device_pointer_targets(const std::int16_t* xs, const std::int16_t* ys,
                                  int count) {
  set_free_scene(hands_free, count > 0 ? free_scene::strip : free_scene::tool, xs, ys,
                 count, clock_us);
  told_count = std::clamp(count, 0, strip_buttons_told);
  for (int i = 0; i < told_count; ++i) {
    told_x[i] = xs[i];
    told_y[i] = ys[i];
  }
}

void real::device_pointer_aids(bool sticky, std::uint32_t dwell_ms,
                               std::uint32_t scan_ms, int switch_key) {
  hands_free.settings = {sticky, dwell_ms, scan_ms, switch_key};
}

// Nothing is drawn, so the cursor's place is only what the frames say it is.
void real::device_show_pointer_at(bool, std::int16_t, std::int16_t) {}

}  // namespace duvo
