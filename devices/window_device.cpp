// The window device: an SDL2 window that shows the page scaled and letterboxed.
// This file opens and closes it and reads the pointer; its events, its drawing,
// its waits, its full screen and its title are files of their own (window_parts.h).
#include <SDL.h>
#include <SDL_syswm.h>

#include <chrono>

#include "devices/pointer_interpreter.h"
#include "devices/real_device.h"
#include "devices/shown_page.h"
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
hands_free_pointer hands_free;
free_settings aids;
SDL_GameController* pad = nullptr;
shown_page shown;
bool pointer_shown_at = false;
std::int16_t shown_at_x = 0, shown_at_y = 0;

namespace {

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
  if (hands_free.leads) {
    *x = hands_free.x;
    *y = hands_free.y;
  }
}

}  // namespace desk

using namespace desk;

bool real::device_open() {
  if (window != nullptr) return true;
  DUVO_OUTSIDE_LEAK_CHECK;
  reset_events();
  reset_pointer(touch, screen_width / 2, screen_height / 2);
  reset_hands_free(hands_free, screen_width / 2, screen_height / 2, aids);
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
  // A gamepad is a pointer too; a machine without the subsystem simply has none.
  pad = nullptr;
  start_pad_watch();
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  // Files dropped onto the window come in; dropped text does not.
  SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
  SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
  close_requested = false;
  input_seen = false;
  clear_shown_page(shown);
  render();
  return true;
}

void real::device_close() {
  DUVO_OUTSIDE_LEAK_CHECK;
  if (pad != nullptr) SDL_GameControllerClose(pad);
  pad = nullptr;
  stop_pad_watch();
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
  const std::uint64_t now = now_us();
  const pointer_reading fingers = read_pointer(touch, now, true);
  std::uint32_t state = 0;
  pointer_now(fingers.x, fingers.y, x, y, &state);
  state |= take_pressed_since_poll();
  // A pointer resting where the mouse or a finger left it clicks with dwell too.
  if (!hands_free.leads) follow_pointer(hands_free, *x, *y, now);
  const pointer_reading freed = read_hands_free(hands_free, now, true);
  *x = freed.x;
  *y = freed.y;
  *buttons = static_cast<std::int16_t>(
      ((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0) |
      ((state & SDL_BUTTON_MMASK) ? 4 : 0) | fingers.buttons | freed.buttons);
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

bool real::device_take_tap() {
  pump();
  return take_pointer_tap(touch);
}

std::uint64_t real::device_now_us() { return now_us(); }

// The desktop's clipboard is not the program's: no copy is ever asked for.
bool real::device_take_copy_request(char*, std::size_t) { return false; }

// Files on a desktop last as they are written.
void real::device_keep_file(const char*) {}

// The desktop's keyboard is always there; while a name is typed, keys are keys.
void real::device_text_entry(bool on) { set_free_text_entry(hands_free, on); }

void real::device_pointer_targets(const std::int16_t* xs, const std::int16_t* ys,
                                  int count) {
  set_free_scene(hands_free, count > 0 ? free_scene::strip : free_scene::tool, xs, ys,
                 count, now_us());
  if (hands_free.leads) cursor_moved(shown);
}

void real::device_pointer_aids(bool sticky, std::uint32_t dwell_ms,
                               std::uint32_t scan_ms, int switch_key) {
  aids = {sticky, dwell_ms, scan_ms, switch_key};
  hands_free.settings = aids;
}
void real::device_show_status(std::uint8_t color, const char* name) {
  (void)color;
  (void)name;
}

void real::device_show_pointer_at(bool show, std::int16_t x, std::int16_t y) {
  const bool moved = show != pointer_shown_at || x != shown_at_x || y != shown_at_y;
  pointer_shown_at = show;
  shown_at_x = x;
  shown_at_y = y;
  if (moved) cursor_moved(shown);
}

}  // namespace duvo
