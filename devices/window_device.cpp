// The window device: an SDL2 window that shows the page scaled and letterboxed,
// draws the kit's arrow cursor, and feeds the kit the pointer and the keys.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "devices/cursor_shape.h"
#include "devices/hands_free_pointer.h"
#include "devices/pointer_interpreter.h"
#include "devices/real_device.h"
#include "devices/shown_page.h"
#include "devices/wait_rule.h"
#include "devices/window_keys.h"
#include "devices/window_layout.h"
#include "kit/device.h"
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

namespace {

constexpr std::uint32_t black = 0xff000000u, white = 0xffffffffu;

SDL_Window* window = nullptr;
// The X display under the window, when there is one: waits poll its connection
// themselves, beside the signal pipe, so a signal ends a wait at once.
Display* x_display = nullptr;
// The X window and its connection, for naming it (none on another window system).
Display* title_display = nullptr;
Window title_window = 0;
// Written by the signal handler, read by waits. Made once, kept for the run.
int signal_pipe[2] = {-1, -1};
bool close_requested = false;
// Some input arrived since the pointer was last read: a wait for input ends.
bool input_seen = false;
// Buttons pressed since the last poll: a click quicker than a poll period still
// reaches the program, as the button held for that one poll.
std::uint32_t pressed_since_poll = 0;
// A touch screen's fingers, as the page's are read; the mouse keeps SDL's own state.
pointer_interpreter touch;
// The keys and a gamepad as the pointer, with the aids asked for at start.
hands_free_pointer hands_free;
free_settings aids;
// A printable key the pointer took: the text input SDL makes of it is dropped.
int text_taken = -1;
// The gamepad, when one is plugged in; SDL reads it on its own, so a wait that it
// cannot wake looks at it every pad_check_us.
SDL_GameController* pad = nullptr;
constexpr std::uint64_t pad_check_us = 1000000 / 60;
// The dwell's countdown as last drawn on the cursor (-1: none).
int countdown_drawn = -1;
bool cursor_on = false;

// What the window shows: the last page presented and its palette as colours. The
// page is drawn straight into the window's own surface, scaled, and only the parts
// that changed are sent to the window system, so a stroke costs little.
shown_page shown;
std::array<std::uint32_t, 256> colors;  // ARGB8888

// During a replay the cursor stands where the record's pointer was.
bool pointer_shown_at = false;
std::int16_t shown_at_x = 0, shown_at_y = 0;

// Where the cursor was last drawn, if it was.
bool cursor_drawn = false;
int cursor_drawn_x = 0, cursor_drawn_y = 0;
// The whole window is to be drawn again (after opening, a resize, an expose, a new
// palette); else only the page's changed rectangle and the cursor's old and new
// places.
bool repaint_due = true;
// The pointer moved with the cursor shown. The cursor follows it at most once a
// poll period, so a drag's motion and its painting share one drawing.
bool cursor_pending = false;
std::uint64_t last_render_us = 0;
constexpr std::uint64_t cursor_period_us = 1000000 / poll_rate;

// One scaled row of the page, ready for the window's surface.
constexpr int widest_row = 16384;
std::array<std::uint32_t, widest_row> scaled_row;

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

// The pointer in page pixels. Window coordinates are scaled to pixels first.
void pointer_now(std::int16_t* x, std::int16_t* y, std::uint32_t* state) {
  int wx = 0, wy = 0, ww = 1, wh = 1, ow = 1, oh = 1;
  *state = SDL_GetMouseState(&wx, &wy);
  SDL_GetWindowSize(window, &ww, &wh);
  output_size(&ow, &oh);
  if (ww > 0 && wh > 0) {
    wx = wx * ow / ww;
    wy = wy * oh / wh;
  }
  window_to_page(fit_page(ow, oh), wx, wy, x, y);
  // After a touch, the pointer is the finger's until the mouse moves; after a key or
  // the pad moved it, the hands-free pointer's.
  if (touch.touch_last) {
    *x = touch.x;
    *y = touch.y;
  }
  if (hands_free.leads) {
    *x = hands_free.x;
    *y = hands_free.y;
  }
}

// The dwell's countdown to draw on the cursor now, in steps of a fifth.
int countdown_now() {
  const int left = dwell_left_permille(hands_free, now_us());
  return left < 0 ? -1 : (left + 199) / 200 * 200;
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

// Columns x0..x1 of page row y as colours, with the cursor over them where drawn.
void compose_row(int y, int x0, int x1, std::uint32_t* out) {
  const std::uint8_t* row = shown.pixels.data() + y * screen_width;
  for (int x = x0; x <= x1; ++x) out[x - x0] = colors[row[x]];
  const int r = y - cursor_drawn_y;
  if (!cursor_drawn || r < 0 || r >= cursor_size) return;
  for (int c = 0; c < cursor_size; ++c) {
    const char drawn = countdown_cell(r, c, countdown_drawn);
    const char cell = countdown_drawn >= 0 && drawn != ' ' ? drawn : cursor_arrow[r][c];
    const int x = cursor_drawn_x + c;
    if (cell == ' ' || x < x0 || x > x1) continue;
    out[x - x0] = cell == 'X' ? black : white;
  }
}

// Draws page rectangle r into the surface at its scale, and gives the part of the
// window it covers; false when none of it is in the window.
bool draw_rect(SDL_Surface* surface, const page_layout& l, page_rect r,
               SDL_Rect* covered) {
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, screen_width - 1);
  r.y1 = std::min(r.y1, screen_height - 1);
  // The window's columns for the rectangle, cut to the window and to the row buffer.
  const int left = std::max(l.x + r.x0 * l.scale, 0);
  const int right =
      std::min({l.x + (r.x1 + 1) * l.scale, surface->w, left + widest_row});
  const int top = std::max(l.y + r.y0 * l.scale, 0);
  const int bottom = std::min(l.y + (r.y1 + 1) * l.scale, surface->h);
  if (r.x0 > r.x1 || r.y0 > r.y1 || left >= right || top >= bottom) return false;

  static std::array<std::uint32_t, screen_width> row;
  const bool direct = surface->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                      surface->format->format == SDL_PIXELFORMAT_RGB888;
  for (int y = r.y0; y <= r.y1; ++y) {
    const int wy0 = std::max(l.y + y * l.scale, top);
    const int wy1 = std::min(l.y + (y + 1) * l.scale, bottom);
    if (wy0 >= wy1) continue;
    compose_row(y, r.x0, r.x1, row.data());
    // Each page pixel becomes scale window pixels; those off the window are dropped.
    int wx = l.x + r.x0 * l.scale;
    for (int x = r.x0; x <= r.x1 && wx < right; ++x) {
      const std::uint32_t color = row[x - r.x0];
      for (int k = 0; k < l.scale; ++k, ++wx) {
        if (wx >= left && wx < right) scaled_row[wx - left] = color;
      }
    }
    for (int wy = wy0; wy < wy1; ++wy) {
      auto* line = static_cast<std::uint8_t*>(surface->pixels) + wy * surface->pitch +
                   left * surface->format->BytesPerPixel;
      if (direct) {
        std::memcpy(line, scaled_row.data(), (right - left) * sizeof(std::uint32_t));
      } else {
        SDL_ConvertPixels(right - left, 1, SDL_PIXELFORMAT_ARGB8888, scaled_row.data(),
                          widest_row * 4, surface->format->format, line,
                          surface->pitch);
      }
    }
  }
  *covered = {left, top, right - left, bottom - top};
  return true;
}

page_rect cursor_rect(int x, int y) {
  return {x, y, x + cursor_size - 1, y + cursor_size - 1};
}

// How long until the cursor may follow the pointer again; 0 when it may now.
std::uint64_t cursor_due_in_us() {
  const std::uint64_t now = now_us(), due = last_render_us + cursor_period_us;
  return now >= due ? 0 : due - now;
}

// Brings the window up to date: the page where it changed, and the cursor where the
// pointer is now.
void render() {
  cursor_pending = false;
  last_render_us = now_us();
  if (window == nullptr) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  const page_layout l = fit_page(surface->w, surface->h);

  std::int16_t px = 0, py = 0;
  std::uint32_t state = 0;
  pointer_now(&px, &py, &state);
  if (pointer_shown_at) {
    px = shown_at_x;
    py = shown_at_y;
  }
  const bool was_drawn = cursor_drawn;
  const int old_x = cursor_drawn_x, old_y = cursor_drawn_y;
  const int countdown = countdown_now();
  const bool countdown_changed = countdown != countdown_drawn;
  countdown_drawn = countdown;
  cursor_drawn = cursor_on;
  cursor_drawn_x = px;
  cursor_drawn_y = py;
  const bool cursor_changed =
      was_drawn != cursor_drawn ||
      (cursor_drawn && (old_x != px || old_y != py || countdown_changed));
  if (!repaint_due && !shown.change_due && !cursor_changed) return;

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  std::array<SDL_Rect, 3> rects;
  int n = 0;
  if (repaint_due) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    draw_rect(surface, l, {0, 0, screen_width - 1, screen_height - 1}, &rects[0]);
    rects[0] = {0, 0, surface->w, surface->h};
    n = 1;
  } else {
    if (shown.change_due && draw_rect(surface, l, shown.change, &rects[n])) ++n;
    if (was_drawn && cursor_changed &&
        draw_rect(surface, l, cursor_rect(old_x, old_y), &rects[n])) {
      ++n;
    }
    if (cursor_drawn && cursor_changed &&
        draw_rect(surface, l, cursor_rect(px, py), &rects[n])) {
      ++n;
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (n > 0) SDL_UpdateWindowSurfaceRects(window, rects.data(), n);
  repaint_due = false;
  shown.change_due = false;
}

// Whether a window manager runs on the X display (one that follows the desktop
// conventions says so on the root window). Other displays answer full screen
// requests themselves.
bool window_manager_running() {
  if (x_display == nullptr) return true;
  const Atom check = XInternAtom(x_display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(x_display, DefaultRootWindow(x_display), check, 0, 1, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

// Full screen with no window manager to ask: the window itself is moved over the
// whole screen and back, since a request for full screen would go unanswered and
// leave the window as it was while the page is laid out for the screen.
bool full_by_hand = false;
SDL_Rect before_full = {0, 0, 0, 0};

void toggle_full_screen() {
  repaint_due = true;
  if (full_by_hand) {
    full_by_hand = false;
    SDL_SetWindowSize(window, before_full.w, before_full.h);
    SDL_SetWindowPosition(window, before_full.x, before_full.y);
    return;
  }
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full && !window_manager_running()) {
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &screen) !=
        0)
      return;
    SDL_GetWindowPosition(window, &before_full.x, &before_full.y);
    SDL_GetWindowSize(window, &before_full.w, &before_full.h);
    full_by_hand = true;
    SDL_SetWindowPosition(window, screen.x, screen.y);
    SDL_SetWindowSize(window, screen.w, screen.h);
    return;
  }
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// A key as the hands-free pointer knows it, or -1.
int free_key_of(SDL_Keycode sym) {
  if (sym == SDLK_KP_ENTER) return key_codes::enter;
  if (sym > 0 && sym < 127) return sym;
  const int code = extended_scan_code(sym);
  return code >= 0 ? extended_key + code : -1;
}

// Offers a key's press or release to the hands-free pointer; true when it took it.
bool offer_free_key(const SDL_KeyboardEvent& key, bool down) {
  const int k = free_key_of(key.keysym.sym);
  if (k < 0) return false;
  const std::uint16_t mod = key.keysym.mod;
  const std::int16_t was_x = hands_free.x, was_y = hands_free.y;
  const bool taken =
      feed_free_key(hands_free, k, down, key.repeat != 0, (mod & KMOD_SHIFT) != 0,
                    (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0, now_us());
  if (!taken) return false;
  if (down && k >= ' ' && k < 127) text_taken = k;
  if (hands_free.x != was_x || hands_free.y != was_y) cursor_pending = cursor_on;
  return true;
}

void take_key_down(const SDL_KeyboardEvent& key) {
  const SDL_Keycode sym = key.keysym.sym;
  if (toggles_full_screen(sym, key.keysym.mod)) {
    if (key.repeat == 0) toggle_full_screen();
    return;
  }
  if (offer_free_key(key, true)) return;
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
    if (text_taken >= 0 && std::tolower(c) == text_taken) {
      text_taken = -1;
      continue;
    }
    if (is_typed_byte(c)) push_keys(&c, 1);
  }
}

// The pad's buttons the pointer takes (south, east, the shoulders), or -1.
int pad_button_of(std::uint8_t b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
      return static_cast<int>(pad_button::south);
    case SDL_CONTROLLER_BUTTON_B:
      return static_cast<int>(pad_button::east);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return static_cast<int>(pad_button::left_shoulder);
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return static_cast<int>(pad_button::right_shoulder);
    default:
      return -1;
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
          repaint_due = true;
          return true;
        case SDL_WINDOWEVENT_LEAVE:
        case SDL_WINDOWEVENT_ENTER:
          input_seen = true;
          cursor_pending = cursor_on;
          return false;
        default:
          return false;
      }
    case SDL_MOUSEMOTION:
      // A touch comes as finger events; the mouse SDL would make of it is not a
      // second input (SDL is also asked not to make one).
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      touch.touch_last = false;
      hands_free.leads = false;
      input_seen = true;
      cursor_pending = cursor_on;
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
      cursor_pending = cursor_on;
      return false;
    case SDL_KEYDOWN:
      input_seen = true;
      text_taken = -1;
      take_key_down(e.key);
      return false;
    case SDL_KEYUP:
      if (offer_free_key(e.key, false)) input_seen = true;
      return false;
    case SDL_CONTROLLERDEVICEADDED:
      if (pad == nullptr) pad = SDL_GameControllerOpen(e.cdevice.which);
      return false;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pad != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                                pad)) == e.cdevice.which) {
        SDL_GameControllerClose(pad);
        pad = nullptr;
        feed_pad_axis(hands_free, pad_axis::x, 0, now_us());
        feed_pad_axis(hands_free, pad_axis::y, 0, now_us());
        feed_pad_button(hands_free, pad_button::south, false, now_us());
      }
      return false;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
          e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        feed_pad_axis(
            hands_free,
            e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? pad_axis::x : pad_axis::y,
            e.caxis.value, now_us());
        input_seen = true;
      }
      return false;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const int b = pad_button_of(e.cbutton.button); b >= 0) {
        const std::int16_t was_x = hands_free.x, was_y = hands_free.y;
        feed_pad_button(hands_free, static_cast<pad_button>(b),
                        e.type == SDL_CONTROLLERBUTTONDOWN, now_us());
        if (hands_free.x != was_x || hands_free.y != was_y) cursor_pending = cursor_on;
        input_seen = true;
      }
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
  if (redraw || (cursor_pending && cursor_due_in_us() == 0)) render();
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

bool real::device_open() {
  if (window != nullptr) return true;
  DUVO_OUTSIDE_LEAK_CHECK;
  pressed_since_poll = 0;
  reset_pointer(touch, screen_width / 2, screen_height / 2);
  reset_hands_free(hands_free, screen_width / 2, screen_height / 2, aids);
  text_taken = -1;
  countdown_drawn = -1;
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
  if (signal_pipe[0] < 0 && pipe2(signal_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    signal_pipe[0] = signal_pipe[1] = -1;
    x_display = nullptr;
  }
  full_by_hand = false;
  // A gamepad is a pointer too; a machine without the subsystem simply has none.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) pad = nullptr;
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
  cursor_on = false;
  key_head = key_count = 0;
  clear_shown_page(shown);
  colors.fill(black);
  cursor_drawn = false;
  repaint_due = true;
  render();
  return true;
}

void real::device_close() {
  DUVO_OUTSIDE_LEAK_CHECK;
  if (pad != nullptr) SDL_GameControllerClose(pad);
  pad = nullptr;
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
  if (take_shown_palette(shown, palette)) {
    for (int i = 0; i < 256; ++i) {
      colors[i] = 0xff000000u |
                  std::uint32_t{component_to_8_bits(palette[3 * i])} << 16 |
                  std::uint32_t{component_to_8_bits(palette[3 * i + 1])} << 8 |
                  std::uint32_t{component_to_8_bits(palette[3 * i + 2])};
    }
    repaint_due = true;
  }
  take_shown_pixels(shown, pixels);
  cursor_on = cursor_shown;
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
  std::uint32_t state = 0;
  pointer_now(x, y, &state);
  state |= pressed_since_poll;
  pressed_since_poll = 0;
  const std::uint64_t now = now_us();
  const pointer_reading fingers = read_pointer(touch, now, true);
  if (touch.touch_last) {
    *x = fingers.x;
    *y = fingers.y;
  }
  // The mouse's or a finger's point, unless keys or the pad moved the pointer last;
  // a pointer resting there clicks with dwell either way.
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

namespace {

// Sleeps until the window system has something for us, a signal arrives, or ms
// milliseconds pass. Returns false when a signal ended it.
bool wait_for_events(int ms) {
  if (x_display == nullptr) {
    // SDL's own wait goes on through a signal, so it waits a second at a time.
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, std::min(ms, 1000)) != 0 && handle(e)) render();
    if (cursor_pending && cursor_due_in_us() == 0) render();
    return true;
  }
  // Events the display library has already read need no waiting for.
  if (XEventsQueued(x_display, QueuedAlready) > 0) return true;
  pollfd fds[2] = {{ConnectionNumber(x_display), POLLIN, 0},
                   {signal_pipe[0], POLLIN, 0}};
  if (poll(fds, 2, ms) > 0 && (fds[1].revents & POLLIN) != 0) {
    char drained[16];
    while (read(signal_pipe[0], drained, sizeof drained) > 0) {
    }
    return false;
  }
  return true;
}

}  // namespace

void real::device_wait(std::uint64_t until_us, bool input_wakes) {
  for (;;) {
    pump();
    if (close_requested) return;
    // Input ends the wait once: the next wait sleeps until more of it comes.
    const std::uint64_t now = device_now_us();
    const std::int16_t was_x = hands_free.x, was_y = hands_free.y;
    const wait_step step =
        next_wait_step(touch, hands_free, input_seen, now, until_us, input_wakes);
    if (hands_free.x != was_x || hands_free.y != was_y) cursor_pending = cursor_on;
    // The countdown on the cursor shrinks as the dwell runs.
    if (cursor_on && countdown_now() != countdown_drawn) cursor_pending = true;
    if (step.ends) return;
    // Whole milliseconds, rounded up, so the wait never ends early and spins; no
    // later than the cursor is due to follow the pointer.
    std::uint64_t ms = (step.until - now + 999) / 1000;
    if (cursor_pending) ms = std::min(ms, (cursor_due_in_us() + 999) / 1000);
    // A gamepad cannot wake the wait, nor can a dwell's countdown as it shrinks: the
    // wait looks again soon.
    if (pad != nullptr) ms = std::min<std::uint64_t>(ms, (pad_check_us + 999) / 1000);
    if (cursor_on && countdown_drawn >= 0) {
      ms = std::min<std::uint64_t>(ms, std::max<std::uint32_t>(aids.dwell_ms / 10, 1));
    }
    if (window == nullptr) {
      std::this_thread::sleep_for(std::chrono::microseconds(step.until - now));
      return;
    }
    if (!wait_for_events(static_cast<int>(ms))) return;
  }
}

// Looks at the window's events when they were last looked at a while ago, so a
// long piece of work that asks between its steps still sees the close button.
bool real::device_close_requested() {
  if (window != nullptr && now_us() - last_pump_us >= close_check_period_us) pump();
  return close_requested;
}

void real::device_wake_from_signal() {
  if (signal_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signal_pipe[1], &byte, 1);
  }
}

void real::device_set_title(const char* title) {
  if (window == nullptr || title == nullptr) return;
  SDL_SetWindowTitle(window, title);
  // SDL passes the title through the C library's locale, and in the "C" locale
  // duvo runs in anything beyond ASCII fails to become the UTF-8 name that desktops
  // show; so that name is set as it stands.
  if (title_display == nullptr) return;
  const Atom name = XInternAtom(title_display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(title_display, "UTF8_STRING", False);
  XChangeProperty(title_display, title_window, name, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title),
                  static_cast<int>(std::strlen(title)));
  XFlush(title_display);
}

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
  if (hands_free.leads) cursor_pending = cursor_on;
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
  if (moved && cursor_on) cursor_pending = true;
}

}  // namespace duvo
