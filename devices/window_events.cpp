// The window's events: the mouse's presses, the fingers, the keys and the text
// typed, the files dropped, and the close button, gathered for the device's calls.
#include <SDL.h>

#include <array>
#include <cctype>
#include <cstring>

#include "devices/pointer_interpreter.h"
#include "devices/real_device.h"
#include "devices/shown_page.h"
#include "devices/window_keys.h"
#include "devices/window_layout.h"
#include "devices/window_parts.h"

namespace duvo {

namespace desk {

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

// A printable key the pointer took: the text input SDL makes of it is dropped.
int text_taken = -1;

// When events were last handled; a close request is looked for at least this often.
std::uint64_t last_pump_us = 0;
constexpr std::uint64_t close_check_period_us = 20000;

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
  if (hands_free.x != was_x || hands_free.y != was_y) cursor_moved(shown);
  return true;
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

// The gamepad's plugging in and out, its stick and its buttons.
void take_pad(const SDL_Event& e) {
  const std::uint64_t now = now_us();
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (pad == nullptr) pad = SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (pad != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                                pad)) == e.cdevice.which) {
        SDL_GameControllerClose(pad);
        pad = nullptr;
        // A pad taken away lets go of what it held.
        feed_pad_axis(hands_free, pad_axis::x, 0, now);
        feed_pad_axis(hands_free, pad_axis::y, 0, now);
        feed_pad_button(hands_free, pad_button::south, false, now);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
          e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        feed_pad_axis(
            hands_free,
            e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? pad_axis::x : pad_axis::y,
            e.caxis.value, now);
        input_seen = true;
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (const int b = pad_button_of(e.cbutton.button); b >= 0) {
        const std::int16_t was_x = hands_free.x, was_y = hands_free.y;
        feed_pad_button(hands_free, static_cast<pad_button>(b),
                        e.type == SDL_CONTROLLERBUTTONDOWN, now);
        if (hands_free.x != was_x || hands_free.y != was_y) cursor_moved(shown);
        input_seen = true;
      }
      break;
    default:
      break;
  }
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

}  // namespace

void reset_events() {
  pressed_since_poll = 0;
  drop_waiting = in_drop = drop_has_file = false;
  key_head = key_count = 0;
  text_taken = -1;
}

std::uint32_t take_pressed_since_poll() {
  const std::uint32_t pressed = pressed_since_poll;
  pressed_since_poll = 0;
  return pressed;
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
      hands_free.leads = false;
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
      text_taken = -1;
      take_key_down(e.key);
      return false;
    case SDL_KEYUP:
      if (offer_free_key(e.key, false)) input_seen = true;
      return false;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      take_pad(e);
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

void pump() {
  if (window == nullptr) return;
  last_pump_us = now_us();
  take_pad_watch(last_pump_us);
  bool redraw = false;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) redraw = handle(e) || redraw;
  if (redraw || (shown.cursor_pending && cursor_due_in_us(shown, now_us()) == 0)) {
    render();
  }
}

}  // namespace desk

using namespace desk;

bool real::device_take_key(std::uint8_t* byte) {
  pump();
  if (key_count == 0) return false;
  *byte = keys[key_head];
  key_head = (key_head + 1) % key_capacity;
  --key_count;
  return true;
}

bool real::device_poll_key(std::uint8_t* byte) { return device_take_key(byte); }

// Looks at the window's events when they were last looked at a while ago, so a
// long piece of work that asks between its steps still sees the close button.
bool real::device_close_requested() {
  if (window != nullptr && now_us() - last_pump_us >= close_check_period_us) pump();
  return close_requested;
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

}  // namespace duvo
