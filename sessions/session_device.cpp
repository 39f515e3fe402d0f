// The session device: the kit's device, standing over the real one. Recording, it
// passes every call down and notes each answer; replaying, it answers from the
// record and only shows what the program draws; with neither (--no-record), every
// call goes straight down.
#include "devices/real_device.h"
#include "kit/device.h"
#include "sessions/recorder.h"
#include "sessions/replayer.h"

namespace duvo {

using session::replaying;

namespace {

// A replay without a window opens none.
bool windowless() { return session::replay_headless(); }

// A replay starting again for a seek back keeps its window open across the restart.
bool kept_open = false;

// Whether a replay in a window shows this frame: not while a seek runs unseen (the
// frame is kept for where it ends), nor after the record's end (its last frame
// stays).
bool shown(const std::uint8_t* pixels, const std::uint8_t* palette, bool cursor_shown) {
  if (!replaying()) return true;
  if (session::replay_shows_frames()) return true;
  session::replay_hold_frame(pixels, palette, cursor_shown);
  return false;
}

}  // namespace

// What only changes the window goes to it, when there is one; nothing is noted.
#define DEVICE_CALL(result, name, parameters, arguments)
#define DEVICE_WINDOW(name, parameters, arguments) \
  void name parameters {                           \
    if (!windowless()) real::name arguments;       \
  }
#include "kit/device_calls.h"

// The calls the run depends on, each recorded or replayed in its own way.
bool device_open() {
  if (windowless()) return true;
  if (kept_open) {
    kept_open = false;
    return true;
  }
  const bool opened = real::device_open();
  if (opened) session::record_display_opened();
  return opened;
}

void device_close() {
  if (windowless()) return;
  if (replaying()) {
    session::replay_hold_end();
    std::uint64_t to = 0;
    int speed = 1;
    kept_open = session::replay_restart(&to, &speed);
    if (kept_open) return;
  }
  real::device_close();
}

bool device_has_mouse() {
  if (replaying()) return session::replay_mouse();
  const bool present = real::device_has_mouse();
  session::record_mouse(present);
  return present;
}

void device_present(const std::uint8_t* pixels, const std::uint8_t* palette,
                    bool cursor_shown) {
  session::watch_frame();
  if (!windowless() && shown(pixels, palette, cursor_shown)) {
    real::device_present(pixels, palette, cursor_shown);
  }
}

// A replay's window keeps the run's last frame, not the erased pages of its way out.
void device_present_closing(const std::uint8_t* pixels, const std::uint8_t* palette,
                            bool cursor_shown) {
  if (!windowless() && !replaying()) {
    real::device_present_closing(pixels, palette, cursor_shown);
  }
}

void device_pointer(std::int16_t* x, std::int16_t* y, std::int16_t* buttons) {
  if (replaying()) {
    const session::pointer p = session::replay_pointer();
    *x = p.x;
    *y = p.y;
    *buttons = p.buttons;
    if (!windowless()) real::device_show_pointer_at(true, p.x, p.y);
    return;
  }
  real::device_pointer(x, y, buttons);
  session::record_pointer({*x, *y, *buttons});
}

// A replay leaves the user's pointer where the user has it.
void device_place_pointer(std::int16_t x, std::int16_t y) {
  if (!replaying()) real::device_place_pointer(x, y);
}

bool device_take_key(std::uint8_t* byte) {
  if (replaying()) return session::replay_key(byte);
  const bool taken = real::device_take_key(byte);
  session::record_key(taken, taken ? *byte : 0);
  return taken;
}

bool device_take_tap() {
  if (replaying()) return session::replay_tap();
  const bool tapped = real::device_take_tap();
  session::record_tap(tapped);
  return tapped;
}

bool device_poll_key(std::uint8_t* byte) {
  if (replaying()) return session::replay_key(byte);
  const bool taken = real::device_poll_key(byte);
  session::record_key(taken, taken ? *byte : 0);
  return taken;
}

std::uint64_t device_now_us() {
  if (replaying()) return session::replay_clock();
  const std::uint64_t now = real::device_now_us();
  session::record_clock(now);
  return now;
}

void device_wait(std::uint64_t until_us, bool input_wakes) {
  if (replaying()) {
    session::replay_wait(until_us, input_wakes);
    return;
  }
  session::record_wait(until_us, input_wakes);
  real::device_wait(until_us, input_wakes);
}

bool device_close_requested() {
  if (replaying()) return session::replay_close();
  return session::record_close(real::device_close_requested());
}

void device_wake_from_signal() {
  session::record_signal();
  if (!windowless()) real::device_wake_from_signal();
}

// A replay's window says where the replay is, not what the replayed program named.
void device_set_title(const char* title) {
  if (!replaying()) real::device_set_title(title);
}

bool device_take_dropped_file(char* path, std::size_t size) {
  if (replaying()) return session::replay_drop(path, size);
  const bool taken = real::device_take_dropped_file(path, size);
  session::record_drop(taken, path);
  return taken;
}

// A desktop window is never asked for a copy (only the page is), so none is recorded
// and a replay is asked for none.
bool device_take_copy_request(char* path, std::size_t size) {
  if (replaying()) return false;
  return real::device_take_copy_request(path, size);
}

// The pointer's targets and aids drive the user's keys as a pointer: a replay keeps
// them from the real device, so the user's keys stay the replay's controls.
void device_pointer_targets(const std::int16_t* xs, const std::int16_t* ys, int count) {
  if (!replaying()) real::device_pointer_targets(xs, ys, count);
}

void device_pointer_aids(bool sticky, std::uint32_t dwell_ms, std::uint32_t scan_ms,
                         int switch_key) {
  if (!replaying()) real::device_pointer_aids(sticky, dwell_ms, scan_ms, switch_key);
}

// A replay writes no file, so it has none to keep.
void device_keep_file(const char* path) {
  if (!replaying()) real::device_keep_file(path);
}

bool device_records() { return true; }

std::uint32_t device_seed(std::uint32_t seed) {
  if (replaying()) return session::replay_seed(seed);
  session::record_seed(seed);
  return seed;
}

bool device_replaying() { return replaying(); }

bool device_replay_load(std::int16_t* result, std::uint8_t* canvas) {
  if (replaying()) return session::replay_load(result, canvas);
  session::record_pause();
  return false;
}

void device_note_load(const char* name, std::int16_t result, const std::uint8_t* before,
                      const std::uint8_t* after) {
  session::record_load(name, result, before, after);
}

bool device_replay_save(std::int16_t* result) {
  if (replaying()) return session::replay_save(result);
  session::record_pause();
  return false;
}

void device_note_save(const char* name, std::int16_t result, std::uint64_t hash) {
  session::record_save(name, result, hash);
}

}  // namespace duvo
