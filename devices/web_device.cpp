// The web device: the page of a browser tab. The page's script (web/page.js and its
// modules) keeps the input that arrives between polls and draws what this file hands
// it; this file turns the page into colours with the kit's arrow cursor over it,
// reads the page's pointer events through the pointer interpreter, maps keys to the
// program's bytes, and sleeps by yielding to the browser until a deadline or input.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "devices/hands_free_pointer.h"
#include "devices/pointer_interpreter.h"
#include "devices/real_device.h"
#include "devices/shown_page.h"
#include "devices/switch_scan.h"
#include "devices/wait_rule.h"
#include "devices/web_keys.h"
#include "kit/device.h"
#include "kit/kit.h"
#include "state/budgets.h"

// --- The page's side ----------------------------------------------------------------
// Each call goes to web/page.js through Module.duvoWeb, which exists before main.
// The bodies are JavaScript, which the C++ formatter would take apart.
// clang-format off

EM_JS(int, web_open,
      (const std::uint8_t* frame, const std::uint8_t* indices,
       const std::uint8_t* palette),
      { return Module.duvoWeb.open(frame, indices, palette) ? 1 : 0; });
EM_JS(void, web_close, (), { Module.duvoWeb.close(); });
EM_JS(void, web_show, (int x, int y, int w, int h),
      { Module.duvoWeb.show(x, y, w, h); });
// Copies the pointer events that came since the last call, at most capacity, into
// out (web_event_fields ints each: phase, kind, id, x, y, buttons) and times (ms on
// the clock of emscripten_get_now); returns how many. poll: the program polls now
// (else it only looks, for the cursor).
EM_JS(int, web_take_pointer_events, (int* out, double* times, int capacity, int poll), {
  var events = Module.duvoWeb.takePointerEvents(poll != 0);
  var n = Math.min(events.length / 7, capacity);
  for (var i = 0; i < n; ++i) {
    for (var k = 0; k < 6; ++k) HEAP32[(out >> 2) + 6 * i + k] = events[7 * i + k];
    HEAPF64[(times >> 3) + i] = events[7 * i + 6];
  }
  return n;
});
// The bar's "Right button" shows whether the next press is the right button.
EM_JS(void, web_show_right_armed, (int on), { Module.duvoWeb.showRightArmed(on != 0); });
// Writes the next key's DOM name into name (size bytes) and returns its modifier
// bits, or -1 when no key waits.
EM_JS(int, web_take_key, (char* name, int size), {
  var key = Module.duvoWeb.takeKey();
  if (key == null) return -1;
  stringToUTF8(key.name, name, size);
  return key.mods;
});
// Copies the gamepad's changes since the last call, at most capacity, into out (two
// ints each: what changed, 0 the stick's x, 1 its y, 2 south, 3 east, 4 the left
// shoulder, 5 the right; and its value, -32767..32767 or 1 down, 0 up); returns how
// many.
EM_JS(int, web_take_pad_events, (int* out, int capacity), {
  var events = Module.duvoWeb.takePadEvents();
  var n = Math.min(events.length / 2, capacity);
  for (var i = 0; i < 2 * n; ++i) HEAP32[(out >> 2) + i] = events[i];
  return n;
});
// The bar's sticky press, dwell and scanning (ms, 0 off), when changed since the
// last call: returns 1 and writes them, else 0.
EM_JS(int, web_take_aids, (int* sticky, int* dwell_ms, int* scan_ms), {
  var aids = Module.duvoWeb.takeAids();
  if (aids == null) return 0;
  HEAP32[sticky >> 2] = aids.sticky ? 1 : 0;
  HEAP32[dwell_ms >> 2] = aids.dwell;
  HEAP32[scan_ms >> 2] = aids.scan;
  return 1;
});
// The bar shows how much of a dwell is left, 0..1000, or none (-1).
EM_JS(void, web_show_dwell, (int permille), { Module.duvoWeb.showDwell(permille); });
// Whether input arrived since the last call; clears it.
EM_JS(int, web_take_input_seen, (), { return Module.duvoWeb.takeInputSeen() ? 1 : 0; });
EM_JS(int, web_close_requested, (), { return Module.duvoWeb.closeRequested ? 1 : 0; });
// The bar's status: the colour in use, its number and colour (0xRRGGBB), and a name.
EM_JS(void, web_show_status, (int color, int rgb, const char* name),
      { Module.duvoWeb.showStatus(color, rgb, UTF8ToString(name)); });
// The page's text field, which brings up a phone's keyboard, takes focus or lets go.
EM_JS(void, web_text_entry, (int on), { Module.duvoWeb.textEntry(on != 0); });
EM_JS(void, web_set_title, (const char* title),
      { document.title = UTF8ToString(title); });
// The path of the next file brought in (copied into storage), when it fits.
EM_JS(int, web_take_dropped_file, (char* path, int size), {
  var name = Module.duvoWeb.takeDroppedFile();
  if (name == null || lengthBytesUTF8(name) + 1 > size) return 0;
  stringToUTF8(name, path, size);
  return 1;
});
// The file at path was written or removed: the page writes its storage out to
// IndexedDB within ms milliseconds.
EM_JS(void, web_keep_file, (const char* path, int ms),
      { Module.duvoWeb.keepFile(UTF8ToString(path), ms); });
// The path the page's Copy asks the canvas to be written to, when it fits.
EM_JS(int, web_take_copy_request, (char* path, int size), {
  var name = Module.duvoWeb.takeCopyRequest();
  if (name == null || lengthBytesUTF8(name) + 1 > size) return 0;
  stringToUTF8(name, path, size);
  return 1;
});
// The page's budgets for its storage, set once at open.
EM_JS(void, web_storage_budgets, (double reserve, double file_limit),
      { Module.duvoWeb.storageBudgets(reserve, file_limit); });
// Nothing; its place in web/library.js brings in the environment the page sets.
extern "C" void web_environment();
// Yields to the browser for up to ms milliseconds. Input ends it sooner when
// input_wakes; otherwise only a pointer move does, once follow_ms (when not
// negative) have passed, so the cursor can follow it.
EM_ASYNC_JS(void, web_sleep, (double ms, int input_wakes, double follow_ms), {
  await new Promise(function(wake) {
    Module.duvoWeb.sleep(ms, wake, input_wakes != 0, follow_ms);
  });
});
// clang-format on

namespace duvo {

namespace {

// --- Our side -----------------------------------------------------------------------

bool open = false;
// Input arrived since the pointer was last read: a wait for input ends.
bool input_seen = false;

// What the tab shows: the last page presented, its palette as colours (RGBA bytes,
// read as little-endian words), the cursor, and the frame composed from them (RGBA
// in memory order, as the canvas takes it).
shown_page shown;
std::array<std::uint32_t, page_size> frame;

std::int16_t pointer_x = screen_width / 2, pointer_y = screen_height / 2;
// Where a replay's record puts the pointer (the player's): the cursor shows there.
bool pointer_shown_at = false;
std::int16_t shown_at_x = 0, shown_at_y = 0;
std::int16_t pointer_buttons = 0;

// The page's pointer events, read as the desktop reads a touch screen.
pointer_interpreter pointer;
// Keys and the gamepad as the pointer, with the aids of the bar (and the program's).
hands_free_pointer hands_free;
// The dwell's countdown as the bar last showed it (-1: none).
int countdown_told = -1;
bool right_armed_shown = false;

// The bar's status, told again when the palette changes its colour.
bool status_told = false;
std::uint8_t status_color = 0;
std::array<char, 64> status_name{};

void tell_status() {
  const std::uint32_t c = shown.colors[status_color];  // RGBA bytes in memory order
  const int rgb =
      static_cast<int>((c & 0xffu) << 16 | (c & 0xff00u) | (c >> 16 & 0xffu));
  web_show_status(status_color, rgb, status_name.data());
}

// An event's fields from the page, and the page's phases beyond the pointer's own:
// every button let go (the page lost the pointers), and the "Right button" toggle.
constexpr int web_event_fields = 6;
constexpr int web_phase_release = 4, web_phase_arm = 5;
std::array<int, web_event_fields * web_pointer_event_capacity> event_fields;
std::array<double, web_pointer_event_capacity> event_times;

// Feeds the interpreter what the page gathered, in order.
void take_pointer_events(bool poll) {
  const int n = web_take_pointer_events(event_fields.data(), event_times.data(),
                                        web_pointer_event_capacity, poll ? 1 : 0);
  for (int i = 0; i < n; ++i) {
    const int* f = event_fields.data() + web_event_fields * i;
    if (f[0] == web_phase_release) {
      cancel_pointers(pointer);
      continue;
    }
    if (f[0] == web_phase_arm) {
      arm_right_button(pointer, f[5] != 0);
      continue;
    }
    if (f[0] < 0 || f[0] > 3 || f[1] < 0 || f[1] > 2) continue;
    pointer_event e{static_cast<pointer_phase>(f[0]),
                    static_cast<pointer_kind>(f[1]),
                    f[2],
                    static_cast<std::int16_t>(std::clamp(f[3], 0, screen_width - 1)),
                    static_cast<std::int16_t>(std::clamp(f[4], 0, screen_height - 1)),
                    f[5],
                    static_cast<std::uint64_t>(std::max(0.0, event_times[i]) * 1000.0)};
    feed_pointer(pointer, e);
    // The mouse, a pen or a finger takes the pointer back from the keys.
    hands_free.leads = false;
  }
  if (pointer.right_armed != right_armed_shown) {
    right_armed_shown = pointer.right_armed;
    web_show_right_armed(right_armed_shown ? 1 : 0);
  }
}

std::uint64_t now_us() {
  return static_cast<std::uint64_t>(emscripten_get_now() * 1000.0);
}

void take_free_input();

// Reads the pointer from the page into pointer_x, pointer_y, pointer_buttons; a
// poll takes the presses that came and went since the last poll. The page's point,
// unless keys or the pad moved the pointer last; a pointer resting there clicks with
// dwell either way.
void read_page_pointer(bool poll) {
  take_pointer_events(poll);
  take_free_input();
  const std::uint64_t now = now_us();
  const pointer_reading r = read_pointer(pointer, now, poll);
  if (!hands_free.leads) follow_pointer(hands_free, r.x, r.y, now);
  const pointer_reading freed = read_hands_free(hands_free, now, poll);
  pointer_x = freed.x;
  pointer_y = freed.y;
  pointer_buttons = static_cast<std::int16_t>((r.buttons | freed.buttons) & 7);
}

// The dwell's countdown, on the cursor and in the bar.
void show_countdown() {
  const int left = dwell_left_permille(hands_free, now_us());
  set_cursor_countdown(shown, left);
  if (shown.countdown != countdown_told) {
    countdown_told = shown.countdown;
    web_show_dwell(countdown_told);
  }
}

// Brings the canvas up to date: the page where it changed, the cursor at the
// pointer now, each rectangle due composed into the frame and then sent. Nothing is
// drawn when nothing changed.
void render() {
  if (!open) {
    shown.cursor_pending = false;
    return;
  }
  show_countdown();
  const frame_due due =
      pointer_shown_at
          ? take_frame_due(shown, shown_at_x, shown_at_y, false, now_us())
          : take_frame_due(shown, pointer_x, pointer_y, pointer.finger_last, now_us());
  for (int i = 0; i < due.count; ++i) {
    const page_rect& r = due.rects[i];
    for (int y = r.y0; y <= r.y1; ++y) {
      compose_row(shown, y, r.x0, r.x1, frame.data() + y * screen_width + r.x0);
    }
  }
  for (int i = 0; i < due.count; ++i) {
    const page_rect& r = due.rects[i];
    web_show(r.x0, r.y0, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1);
  }
}

// Whole milliseconds, rounded up: a browser timer keeps only those, and one that
// fires early is followed by a short timer the browser stretches to 4 ms.
double whole_ms(std::uint64_t us) { return static_cast<double>((us + 999) / 1000); }

// Takes what the page gathered since the last look: whether input came, and where
// the pointer is, so the cursor can follow it.
void take_input() {
  if (web_take_input_seen() == 0) return;
  input_seen = true;
  const std::int16_t old_x = pointer_x, old_y = pointer_y;
  const bool was_finger = pointer.finger_last;
  read_page_pointer(false);
  // A finger hides the cursor, and the mouse or a pen brings it back, where it is.
  if (pointer_x != old_x || pointer_y != old_y || pointer.finger_last != was_finger) {
    cursor_moved(shown);
  }
}

// Key bytes not yet read. When it is full a new key is dropped, never an old one.
constexpr int key_capacity = 64;
std::array<std::uint8_t, key_capacity> keys;
int key_count = 0;

// Takes every key the page kept: the hands-free pointer's first, the rest turned
// into bytes. A key let go gives no bytes.
void take_page_keys() {
  static char name[web_key_name_size];
  for (;;) {
    const int mods = web_take_key(name, sizeof name);
    if (mods < 0) return;
    const bool down = (mods & web_release) == 0;
    const int k = web_free_key(name);
    if (k >= 0) {
      const std::int16_t was_x = hands_free.x, was_y = hands_free.y;
      const bool taken = feed_free_key(
          hands_free, k, down, (mods & web_repeat) != 0, (mods & web_shift) != 0,
          (mods & (web_control | web_alt | web_meta)) != 0, now_us());
      if (hands_free.x != was_x || hands_free.y != was_y) cursor_moved(shown);
      if (taken) continue;
    }
    if (!down) continue;
    std::uint8_t bytes[2];
    const int n = web_key_bytes(name, mods & ~web_repeat, bytes);
    if (n > 0 && key_count + n <= key_capacity) {
      for (int i = 0; i < n; ++i) keys[key_count++] = bytes[i];
    }
  }
}

// The gamepad's changes, as the desktop's SDL game controller gives them.
void take_pad_events() {
  static std::array<int, 2 * 32> events;
  const int n = web_take_pad_events(events.data(), 32);
  const std::uint64_t now = now_us();
  for (int i = 0; i < n; ++i) {
    const int what = events[2 * i], value = events[2 * i + 1];
    if (what == 0 || what == 1) {
      feed_pad_axis(hands_free, what == 0 ? pad_axis::x : pad_axis::y, value, now);
    } else if (what >= 2 && what <= 5) {
      const std::int16_t was_x = hands_free.x, was_y = hands_free.y;
      feed_pad_button(hands_free, static_cast<pad_button>(what - 2), value != 0, now);
      if (hands_free.x != was_x || hands_free.y != was_y) cursor_moved(shown);
    }
  }
}

// The bar's aids, then the keys and the pad, for the hands-free pointer: a key
// pressed after the aids changed is taken by the aids it came after.
void take_free_input() {
  int sticky = 0, dwell_ms = 0, scan_ms = 0;
  if (web_take_aids(&sticky, &dwell_ms, &scan_ms) != 0) {
    const std::uint32_t scan_was = hands_free.settings.scan_ms;
    hands_free.settings.sticky = sticky != 0;
    hands_free.settings.dwell_ms = static_cast<std::uint32_t>(dwell_ms);
    hands_free.settings.scan_ms = static_cast<std::uint32_t>(scan_ms);
    // Scanning turned on or off begins again in the scene shown.
    if (scan_was != hands_free.settings.scan_ms) start_scan(hands_free, now_us());
  }
  take_page_keys();
  take_pad_events();
}

}  // namespace

// The page's calls under their second names: the session device stands over them.
namespace real {

bool device_open() {
  if (open) return true;
  web_environment();
  // A tab has no umask of its own, and emscripten's 0777 would leave every saved
  // picture unreadable, to the program's LOAD and to the page's download alike.
  ::umask(022);
  if (web_open(reinterpret_cast<const std::uint8_t*>(frame.data()), shown.pixels.data(),
               shown.palette.data()) == 0) {
    return false;
  }
  web_storage_budgets(static_cast<double>(web_storage_reserve_bytes),
                      static_cast<double>(web_file_limit_bytes));
  open = true;
  input_seen = false;
  key_count = 0;
  reset_pointer(pointer, screen_width / 2, screen_height / 2);
  reset_hands_free(hands_free, screen_width / 2, screen_height / 2,
                   hands_free.settings);
  countdown_told = -1;
  right_armed_shown = false;
  status_told = false;
  clear_shown_page(shown);
  read_page_pointer(false);
  render();
  return true;
}

void device_close() {
  if (!open) return;
  open = false;
  web_close();
}

bool device_has_mouse() { return open; }

void device_present(const std::uint8_t* pixels, const std::uint8_t* palette,
                    bool cursor_shown) {
  if (take_shown_palette(shown, palette, color_order::rgba_bytes) && status_told) {
    tell_status();
  }
  take_shown_pixels(shown, pixels);
  shown.cursor_on = cursor_shown;
  render();
}

void device_present_closing(const std::uint8_t* pixels, const std::uint8_t* palette,
                            bool cursor_shown) {
  device_present(pixels, palette, cursor_shown);
}

void device_pointer(std::int16_t* x, std::int16_t* y, std::int16_t* buttons) {
  *x = screen_width / 2;
  *y = screen_height / 2;
  *buttons = 0;
  if (!open) return;
  web_take_input_seen();
  read_page_pointer(true);
  input_seen = false;
  *x = pointer_x;
  *y = pointer_y;
  *buttons = pointer_buttons;
}

void device_place_pointer(std::int16_t x, std::int16_t y) {
  // A page cannot move the system pointer; the kit's pointer starts there until the
  // real one moves.
  if (!open) return;
  take_pointer_events(false);
  pointer.x = x;
  pointer.y = y;
  hands_free.x = x;
  hands_free.y = y;
}

bool device_take_key(std::uint8_t* byte) {
  if (!open) return false;
  take_free_input();
  if (key_count == 0) return false;
  *byte = keys[0];
  std::memmove(keys.data(), keys.data() + 1, key_count - 1);
  --key_count;
  return true;
}

bool device_poll_key(std::uint8_t* byte) { return device_take_key(byte); }

bool device_take_tap() {
  if (!open) return false;
  take_pointer_events(false);
  return take_pointer_tap(pointer);
}

std::uint64_t device_now_us() { return now_us(); }

void device_wait(std::uint64_t until_us, bool input_wakes) {
  for (;;) {
    take_input();
    if (device_close_requested()) return;
    if (shown.cursor_pending && cursor_due_in_us(shown, now_us()) == 0) render();
    const std::uint64_t now = now_us();
    const std::int16_t was_x = hands_free.x, was_y = hands_free.y;
    const wait_step step =
        next_wait_step(pointer, hands_free, input_seen, now, until_us, input_wakes);
    if (hands_free.x != was_x || hands_free.y != was_y) {
      pointer_x = hands_free.x;
      pointer_y = hands_free.y;
      cursor_moved(shown);
    }
    show_countdown();
    if (step.ends) return;
    std::uint64_t us = step.until - now;
    if (shown.cursor_pending) us = std::min(us, cursor_due_in_us(shown, now));
    // The countdown shrinks by fifths: the wait looks again at the next.
    if (shown.countdown >= 0) {
      us = std::min<std::uint64_t>(us,
                                   std::uint64_t{hands_free.settings.dwell_ms} * 200);
    }
    // A move during a timed wait matters only for the cursor, and only once it
    // may be drawn again; waking for each one would cost a resume per event.
    const double follow_ms = shown.cursor_on && !shown.cursor_pending
                                 ? whole_ms(cursor_due_in_us(shown, now))
                                 : -1.0;
    web_sleep(whole_ms(us), input_wakes ? 1 : 0, follow_ms);
  }
}

bool device_close_requested() { return web_close_requested() != 0; }

// There are no signals in a tab: closing it is the page's close request.
void device_wake_from_signal() {}

void device_set_title(const char* title) { web_set_title(title); }

bool device_take_copy_request(char* path, std::size_t size) {
  if (size == 0) return false;
  return web_take_copy_request(
             path, static_cast<int>(std::min<std::size_t>(size, 1u << 20))) != 0;
}

void device_keep_file(const char* path) { web_keep_file(path, kept_canvas_sync_ms); }

void device_text_entry(bool on) {
  set_free_text_entry(hands_free, on);
  if (open) web_text_entry(on ? 1 : 0);
}

void device_pointer_targets(const std::int16_t* xs, const std::int16_t* ys, int count) {
  set_free_scene(hands_free, count > 0 ? free_scene::strip : free_scene::tool, xs, ys,
                 count, now_us());
  if (hands_free.leads) cursor_moved(shown);
}

// The page has no command line: what the program asks is what the bar then changes.
void device_pointer_aids(bool sticky, std::uint32_t dwell_ms, std::uint32_t scan_ms,
                         int switch_key) {
  hands_free.settings = {sticky, dwell_ms, scan_ms, switch_key};
}

void device_show_status(std::uint8_t color, const char* name) {
  if (!open) return;
  status_told = true;
  status_color = color;
  std::snprintf(status_name.data(), status_name.size(), "%s", name);
  tell_status();
}

bool device_take_dropped_file(char* path, std::size_t size) {
  if (size == 0) return false;
  return web_take_dropped_file(
             path, static_cast<int>(std::min<std::size_t>(size, 1u << 20))) != 0;
}

// The page replays only without a window (the time-lapse, in a worker of its own),
// so it never draws a replay's cursor.
void device_show_pointer_at(bool show, std::int16_t x, std::int16_t y) {
  const bool moved = show != pointer_shown_at || x != shown_at_x || y != shown_at_y;
  pointer_shown_at = show;
  shown_at_x = x;
  shown_at_y = y;
  if (moved) cursor_moved(shown);
}

}  // namespace real

}  // namespace duvo

// The page's keyboard asks, as a Tab is pressed, whether the program's pointer takes
// it (else the focus moves on from the canvas).
extern "C" EMSCRIPTEN_KEEPALIVE int duvo_tab_walks_strip(int back) {
  return duvo::tab_walks_strip(duvo::hands_free, back != 0) ? 1 : 0;
}
