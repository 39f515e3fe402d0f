// The bytes that a key press gives the program in the window: the control keys
// and the extended keys, which come from key-down events. Printable characters
// come from text input instead, so they are never given twice.
#pragma once

#include <SDL_keycode.h>

#include <cstdint>

#include "kit/key_codes.h"

namespace duvo {

// The byte of a control key (Enter, Escape, Backspace, Tab), or -1.
constexpr int control_key_byte(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return key_codes::enter;
    case SDLK_ESCAPE:
      return key_codes::escape;
    case SDLK_BACKSPACE:
      return key_codes::backspace;
    case SDLK_TAB:
      return key_codes::tab;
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
      return key_codes::up;
    case SDLK_DOWN:
      return key_codes::down;
    case SDLK_LEFT:
      return key_codes::left;
    case SDLK_RIGHT:
      return key_codes::right;
    case SDLK_HOME:
      return key_codes::home;
    case SDLK_END:
      return key_codes::end;
    case SDLK_PAGEUP:
      return key_codes::page_up;
    case SDLK_PAGEDOWN:
      return key_codes::page_down;
    case SDLK_INSERT:
      return key_codes::insert;
    case SDLK_DELETE:
      return key_codes::del;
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
      return key_codes::f1 + static_cast<int>(key - SDLK_F1);
    case SDLK_F12:
      return key_codes::f12;
    default:
      return -1;
  }
}

// F11 and Alt+Enter switch full screen and are kept from the program.
constexpr bool toggles_full_screen(SDL_Keycode key, std::uint16_t mod) {
  return key == SDLK_F11 || (key == SDLK_RETURN && (mod & KMOD_ALT) != 0);
}

// A byte of typed text that the program takes: printable ASCII only.
using key_codes::is_typed_byte;

}  // namespace duvo
