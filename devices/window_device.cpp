// The window device: an SDL2 window that shows the page scaled and letterboxed,
// and feeds the kit the pointer, the keys and the files dropped onto it. Its
// drawing, its waits, its full screen and its title are files of their own
// (window_parts.h).
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "devices/pointer_interpreter.h"
#include "devices/real_device.h"
#include "devices/shown_page.h"
#include "devices/window_keys.h"
#include "devices/window_layout.h"
#include "devices/window_parts.h"
#include "kit/kit.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The display's libraries keep a little memory from setting up until the process
// ends; the kit allocates nothing, so their setup is left out of the leak check.
#define DUVO_OUTSIDE_LEAK_CHECK __lsan::ScopedDisabler outside_leak_check
#else
#define DUVO_OUTSIDE_LEAK_CHECK
#endif

namespace duvo {

namespace desk {

SDL_Window* window = nullptr;
Display* x_display = nullptr;
Display* title_display = nullptr;
Window title_window = 0;
bool close_requested = false;
bool input_seen = false;
pointer_interpreter touch;
shown_page shown;
bool pointer_shown_at = false;
std::int16_t shown_at_x = 0, shown_at_y = 0;

namespace {

// Buttons pressed since the last poll: a click quicker than a poll period still
// reaches the program, as the button held for that one poll.
std::uint32_t pressed_since_poll = 0;

// Key bytes not yet read. When it is full a new key is dropped, never an old one.
constexpr int key_capacity = 64;
std::array<std::uint8_t, key_capacity> keys;
int key_head = 0, key_count = 0;

// The first file of the last drop onto the window, until it is taken. Files after
// the first of the same drop are ignored; a path too long for the buffer drops
// nothing.
std::array<char, 4096> dropped_path;
bool drop_waiting = false;
bool in_drop = false;        // between a drop's begin and its end
bool drop_has_file = false;  // the drop in progress already gave its first file

void take_dropped_file(char* file) {
  if (file == nullptr) return;
  if (!(in_drop && drop_has_file)) {
    const std::size_t length = std::strlen(file);
    drop_waiting = length < dropped_path.size();
    if (drop_waiting) std::memcpy(dropped_path.data(), file, length + 1);
    drop_has_file = true;
  }
  SDL_free(file);
}

void push_keys(const std::uint8_t* bytes, int n) {
  // An extended key's two bytes go in together or not at all.
  if (key_count + n > key_capacity) return;
  for (int i = 0; i < n; ++i) keys[(key_head + key_count++) % key_capacity] = bytes[i];
}

// A finger on the touch screen, its place given as a fraction of the window.
void take_finger(const SDL_TouchFingerEvent& f, pointer_phase phase) {
  int ow = 1, oh = 1;
  output_size(&ow, &oh);
  pointer_event e{phase,   pointer_kind::finger, static_cast<int>(f.fingerId), 0, 0, 0,
                  now_us()};
  window_to_page(fit_page(ow, oh), static_cast<int>(f.x * static_cast<float>(ow)),
                 static_cast<int>(f.y * static_cast<float>(oh)), &e.x, &e.y);
  feed_pointer(touch, e);
}

void take_key_down(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  if (toggles_full_screen(sym, key.keysym.mod)) {
    if (key.repeat == 0) toggle_full_screen();
    return;
  }
  int control = command_key_byte(sym, key.keysym.mod);
  if (control < 0) control = control_key_byte(sym);
  if (control >= 0) {
    const std::uint8_t byte = static_cast<std::uint8_t>(control);
    push_keys(&byte, 1);
    return;
  }
  const int code = extended_scan_code(sym);
  if (code >= 0) {
    const std::uint8_t bytes[2] = {0, static_cast<std::uint8_t>(code)};
    push_keys(bytes, 2);
  }
}

void take_text(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (is_typed_byte(c)) push_keys(&c, 1);
  }
}

// SDL falls back to drivers that show nothing when it cannot reach a display; a
// window nobody can see is no display at all, unless they were asked for by name.
bool shows_a_window() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  const bool invisible =
      SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return !invisible || (asked != nullptr && SDL_strcasecmp(asked, driver) == 0);
}

}  // namespace

std::uint64_t now_us() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// The window's size in pixels, which differs from its size in points on
// high-density screens.
void output_size(int* w, int* h) {
  *w = 1;
  *h = 1;
  SDL_GetWindowSizeInPixels(window, w, h);
}

// Window coordinates are scaled to pixels first. This is the one place where the
// finger's point stands in for the mouse's.
void pointer_now(std::int16_t finger_x, std::int16_t finger_y, std::int16_t* x,
                 std::int16_t* y, std::uint32_t* state) {
  int wx = 0, wy = 0, ww = 1, wh = 1, ow = 1, oh = 1;
  *state = SDL_GetMouseState(&wx, &wy);
  SDL_GetWindowSize(window, &ww, &wh);
  output_size(&ow, &oh);
  if (ww > 0 && wh > 0) {
    wx = wx * ow / ww;
    wy = wy * oh / wh;
  }
  window_to_page(fit_page(ow, oh), wx, wy, x, y);
  if (touch.touch_last) {
    *x = finger_x;
    *y = finger_y;
  }
}

// Handles one event; returns whether the window must be drawn again.
bool handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      close_requested = true;
      return false;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          close_requested = true;
          return false;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          shown.repaint_due = true;
          return true;
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_ENTER:
          input_seen = true;
          cursor_moved(shown);
          return false;
        default:
          return false;
      }
    case SDL_MOUSEMOTION:
      // A touch comes as finger events; the mouse SDL would make of it is not a
      // second input (SDL is also asked not to make one).
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      touch.touch_last = touch.finger_last = false;
      input_seen = true;
      cursor_moved(shown);
      return false;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      pressed_since_poll |= SDL_BUTTON(e.button.button);
      input_seen = true;
      return false;
    case SDL_MOUSEBUTTONUP:
      input_seen = true;
      return false;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      take_finger(e.tfinger, e.type == SDL_FINGERDOWN ? pointer_phase::down
                             : e.type == SDL_FINGERUP ? pointer_phase::up
                                                      : pointer_phase::move);
      input_seen = true;
      cursor_moved(shown);
      return false;
    case SDL_KEYDOWN:
      input_seen = true;
      take_key_down(e.key);
      return false;
    case SDL_TEXTINPUT:
      input_seen = true;
      take_text(e.text.text);
      return false;
    case SDL_DROPBEGIN:
      in_drop = true;
      drop_has_file = false;
      return false;
    case SDL_DROPFILE:
      input_seen = true;
      take_dropped_file(e.drop.file);
      return false;
    case SDL_DROPTEXT:
      SDL_free(e.drop.file);
      return false;
    case SDL_DROPCOMPLETE:
      in_drop = false;
      drop_has_file = false;
      return false;
    default:
      return false;
  }
}

// When events were last handled; a close request is looked for at least this often.
std::uint64_t last_pump_us = 0;
constexpr std::uint64_t close_check_period_us = 20000;

// Handles every event already waiting, drawing again at most once.
void pump() {
  if (window == nullptr) return;
  last_pump_us = now_us();
  bool redraw = false;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) redraw = handle(e) || redraw;
  if (redraw || (shown.cursor_pending && cursor_due_in_us(shown, now_us()) == 0)) {
    render();
  }
}

}  // namespace desk

using namespace desk;

bool real::device_open() {
  if (window != nullptr) return true;
  DUVO_OUTSIDE_LEAK_CHECK;
  pressed_since_poll = 0;
  reset_pointer(touch, screen_width / 2, screen_height / 2);
  // The kit catches SIGINT and SIGTERM itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own surface, without a trial of OpenGL first: the page is drawn
  // into it by hand, so a hardware path would add start-up time and memory and save
  // nothing. The variable SDL_FRAMEBUFFER_ACCELERATION still overrides this.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Fingers are read as fingers (the pointer interpreter), never also as a mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // With no display named there is nothing to open, and trying would only make the
  // window system's libraries complain on the way.
  if (SDL_getenv("DISPLAY") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr &&
      SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    return false;
  }
  // Only the kind of display that is named is tried: falling through to another
  // kind would end in a window that shows nothing, after the libraries complain.
  if (SDL_getenv("WAYLAND_DISPLAY") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  } else if (SDL_getenv("DISPLAY") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  }
  // A display that is there can still refuse a connection for a moment (a busy
  // server with its queue of new clients full), so a few tries are made.
  bool video = false;
  for (int attempt = 0; attempt < 5 && !video; ++attempt) {
    if (attempt > 0) SDL_Delay(200);
    video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 && shows_a_window();
    if (!video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  if (!video) {
    SDL_Quit();
    return false;
  }
  SDL_Rect desktop = {0, 0, screen_width, screen_height};
  if (SDL_GetDisplayUsableBounds(0, &desktop) != 0) {
    desktop = {0, 0, screen_width * 5 / 4, screen_height * 5 / 4};
  }
  const int scale = starting_scale(desktop.w, desktop.h);
  window = SDL_CreateWindow("duvo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            screen_width * scale, screen_height * scale,
                            SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
    device_close();
    return false;
  }
  // Waiting on the X connection ourselves also spares SDL's own waits, which wake
  // through a second connection whose messages can reach a window already gone.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  x_display = SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11
                  ? info.info.x11.display
                  : nullptr;
  title_display = x_display;
  title_window = x_display != nullptr ? info.info.x11.window : 0;
  if (!open_signal_pipe()) x_display = nullptr;
  reset_full_screen();
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  // Files dropped onto the window come in; dropped text does not.
  SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
  SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
  drop_waiting = in_drop = drop_has_file = false;
  close_requested = false;
  input_seen = false;
  key_head = key_count = 0;
  clear_shown_page(shown);
  render();
  return true;
}

void real::device_close() {
  DUVO_OUTSIDE_LEAK_CHECK;
  if (window != nullptr) SDL_DestroyWindow(window);
  window = nullptr;
  x_display = nullptr;
  title_display = nullptr;
  title_window = 0;
  // SDL serves only the display, so all of it goes.
  SDL_Quit();
}

bool real::device_has_mouse() { return window != nullptr; }

void real::device_present(const std::uint8_t* pixels, const std::uint8_t* palette,
                          bool cursor_shown) {
  take_shown_palette(shown, palette, color_order::argb);
  take_shown_pixels(shown, pixels);
  shown.cursor_on = cursor_shown;
  render();
}

void real::device_present_closing(const std::uint8_t* pixels,
                                  const std::uint8_t* palette, bool cursor_shown) {
  device_present(pixels, palette, cursor_shown);
}

void real::device_pointer(std::int16_t* x, std::int16_t* y, std::int16_t* buttons) {
  *x = screen_width / 2;
  *y = screen_height / 2;
  *buttons = 0;
  if (window == nullptr) return;
  // Events first, so the state read is the pointer now.
  pump();
  const pointer_reading fingers = read_pointer(touch, now_us(), true);
  std::uint32_t state = 0;
  pointer_now(fingers.x, fingers.y, x, y, &state);
  state |= pressed_since_poll;
  pressed_since_poll = 0;
  *buttons = static_cast<std::int16_t>(
      ((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0) |
      ((state & SDL_BUTTON_MMASK) ? 4 : 0) | fingers.buttons);
  input_seen = false;
}

void real::device_place_pointer(std::int16_t x, std::int16_t y) {
  // Moving the pointer of a window the user is not in would be rude (and fails).
  if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) == 0) {
    return;
  }
  int ow = 1, oh = 1, ww = 1, wh = 1, wx = 0, wy = 0;
  output_size(&ow, &oh);
  SDL_GetWindowSize(window, &ww, &wh);
  page_to_window(fit_page(ow, oh), x, y, &wx, &wy);
  if (ow > 0 && oh > 0) SDL_WarpMouseInWindow(window, wx * ww / ow, wy * wh / oh);
}

bool real::device_take_key(std::uint8_t* byte) {
  pump();
  if (key_count == 0) return false;
  *byte = keys[key_head];
  key_head = (key_head + 1) % key_capacity;
  --key_count;
  return true;
}

bool real::device_poll_key(std::uint8_t* byte) { return device_take_key(byte); }

bool real::device_take_tap() {
  pump();
  return take_pointer_tap(touch);
}

std::uint64_t real::device_now_us() { return now_us(); }

// Looks at the window's events when they were last looked at a while ago, so a
// long piece of work that asks between its steps still sees the close button.
bool real::device_close_requested() {
  if (window != nullptr && now_us() - last_pump_us >= close_check_period_us) pump();
  return close_requested;
}

// The desktop's clipboard is not the program's: no copy is ever asked for.
bool real::device_take_copy_request(char*, std::size_t) { return false; }

// Files on a desktop last as they are written.
void real::device_keep_file(const char*) {}

// The desktop's keyboard is always there, and its window has no bar.
void real::device_text_entry(bool on) { (void)on; }
void real::device_show_status(std::uint8_t color, const char* name) {
  (void)color;
  (void)name;
}

bool real::device_take_dropped_file(char* path, std::size_t size) {
  pump();
  if (!drop_waiting) return false;
  drop_waiting = false;
  const std::size_t length = std::strlen(dropped_path.data());
  if (path == nullptr || length >= size) return false;
  std::memcpy(path, dropped_path.data(), length + 1);
  return true;
}

void real::device_show_pointer_at(bool show, std::int16_t x, std::int16_t y) {
  const bool moved = show != pointer_shown_at || x != shown_at_x || y != shown_at_y;
  pointer_shown_at = show;
  shown_at_x = x;
  shown_at_y = y;
  if (moved) cursor_moved(shown);
}

}  // namespace duvo
