// The bytes that a key press gives the program in the window: the control keys
// and the extended keys, which come from key-down events. Printable characters
// come from text input instead, so they are never given twice.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

namespace duvo {

// The byte of a control key (Enter, Escape, Backspace, Tab), or -1.
constexpr int control_key_byte(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return 13;
    case SDLK_ESCAPE:
      return 27;
    case SDLK_BACKSPACE:
      return 8;
    case SDLK_TAB:
      return 9;
    default:
      return -1;
  }
}

// The byte of an editing command typed with Ctrl, as a DOS console gives it:
// Ctrl+Z 26 (undo), Ctrl+Y and Ctrl+Shift+Z 25 (redo); or -1. With Alt as well it
// is some other command of the desktop's, and not ours.
constexpr int command_key_byte(SDL_Keycode key, std::uint16_t mod) {
  if ((mod & KMOD_CTRL) == 0 || (mod & KMOD_ALT) != 0) return -1;
  if (key == SDLK_z) return (mod & KMOD_SHIFT) != 0 ? 25 : 26;
  if (key == SDLK_y) return 25;
  return -1;
}

// The PC scan code of an extended key, which reaches the program after a 0; or -1.
constexpr int extended_scan_code(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP:
      return 72;
    case SDLK_DOWN:
      return 80;
    case SDLK_LEFT:
      return 75;
    case SDLK_RIGHT:
      return 77;
    case SDLK_HOME:
      return 71;
    case SDLK_END:
      return 79;
    case SDLK_PAGEUP:
      return 73;
    case SDLK_PAGEDOWN:
      return 81;
    case SDLK_INSERT:
      return 82;
    case SDLK_DELETE:
      return 83;
    case SDLK_F1:
    case SDLK_F2:
    case SDLK_F3:
    case SDLK_F4:
    case SDLK_F5:
    case SDLK_F6:
    case SDLK_F7:
    case SDLK_F8:
    case SDLK_F9:
    case SDLK_F10:
      return 59 + static_cast<int>(key - SDLK_F1);
    case SDLK_F12:
      return 134;
    default:
      return -1;
  }
}

// F11 and Alt+Enter switch full screen and are kept from the program.
constexpr bool toggles_full_screen(SDL_Keycode key, std::uint16_t mod) {
  return key == SDLK_F11 || (key == SDLK_RETURN && (mod & KMOD_ALT) != 0);
}

// A byte of typed text that the program takes: printable ASCII only.
constexpr bool is_typed_byte(unsigned char c) { return c >= 32 && c <= 126; }

}  // namespace duvo
