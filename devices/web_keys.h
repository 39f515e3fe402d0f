// The bytes that a key press in the page gives the program, from the browser's key
// name and its modifiers: the same bytes as in the desktop window. Pure code.
#pragma once

#include <cstdint>
#include <cstring>

#include "devices/hands_free_pointer.h"
#include "kit/key_codes.h"

namespace duvo {

// Room for the longest key name the browser gives that we take ("ArrowRight"), and
// then some; a longer name is cut short and matches nothing.
constexpr int web_key_name_size = 16;

// Modifier bits the page sends with a key.
constexpr int web_control = 1, web_shift = 2, web_alt = 4, web_meta = 8;
// A key let go, and a key's repeat while it is held.
constexpr int web_release = 16, web_repeat = 32;

// Bytes for undo and redo (Ctrl+Z; Ctrl+Y or Ctrl+Shift+Z).
constexpr std::uint8_t undo_byte = 26, redo_byte = 25;

struct web_named_key {
  const char* name;
  int control;  // the byte it gives by itself, or -1
  int scan;     // the scan code it gives after a 0, or -1
};

constexpr web_named_key web_named_keys[] = {
    {"Enter", key_codes::enter, -1},
    {"Escape", key_codes::escape, -1},
    {"Backspace", key_codes::backspace, -1},
    {"Tab", key_codes::tab, -1},
    {"ArrowUp", -1, key_codes::up},
    {"ArrowDown", -1, key_codes::down},
    {"ArrowLeft", -1, key_codes::left},
    {"ArrowRight", -1, key_codes::right},
    {"Home", -1, key_codes::home},
    {"End", -1, key_codes::end},
    {"PageUp", -1, key_codes::page_up},
    {"PageDown", -1, key_codes::page_down},
    {"Insert", -1, key_codes::insert},
    {"Delete", -1, key_codes::del},
    {"F1", -1, key_codes::f1},
    {"F2", -1, key_codes::f1 + 1},
    {"F3", -1, key_codes::f1 + 2},
    {"F4", -1, key_codes::f1 + 3},
    {"F5", -1, key_codes::f1 + 4},
    {"F6", -1, key_codes::f1 + 5},
    {"F7", -1, key_codes::f1 + 6},
    {"F8", -1, key_codes::f1 + 7},
    {"F9", -1, key_codes::f1 + 8},
    {"F10", -1, key_codes::f1 + 9},
    {"F12", -1, key_codes::f12},
};

// Writes the bytes of key name (NUL-terminated) with modifiers mods into out (room
// for 2) and returns how many: 0 for a key the program does not take.
inline int web_key_bytes(const char* name, int mods, std::uint8_t* out) {
  const bool control = (mods & web_control) != 0;
  const bool shift = (mods & web_shift) != 0;
  if (control && (mods & (web_alt | web_meta)) == 0) {
    const bool z = std::strcmp(name, "z") == 0 || std::strcmp(name, "Z") == 0;
    const bool y = std::strcmp(name, "y") == 0 || std::strcmp(name, "Y") == 0;
    if (z && !shift) {
      out[0] = undo_byte;
      return 1;
    }
    if (y || (z && shift)) {
      out[0] = redo_byte;
      return 1;
    }
  }
  for (const web_named_key& key : web_named_keys) {
    if (std::strcmp(name, key.name) != 0) continue;
    if (key.control >= 0) {
      out[0] = static_cast<std::uint8_t>(key.control);
      return 1;
    }
    out[0] = 0;
    out[1] = static_cast<std::uint8_t>(key.scan);
    return 2;
  }
  // A printable character, typed without Control, Alt or Meta (AltGr characters
  // come with Control and Alt both set, and are taken).
  const bool alt_gr = control && (mods & web_alt) != 0;
  const unsigned char c = static_cast<unsigned char>(name[0]);
  if (name[0] != '\0' && name[1] == '\0' && key_codes::is_typed_byte(c) &&
      (mods & web_meta) == 0 && (alt_gr || (mods & (web_control | web_alt)) == 0)) {
    out[0] = c;
    return 1;
  }
  return 0;
}

// The key a page's key name is for the hands-free pointer: a printable character (a
// letter in lower case), Enter, Escape, Tab or an arrow; -1 for any other.
inline int web_free_key(const char* name) {
  const unsigned char c = static_cast<unsigned char>(name[0]);
  if (c != '\0' && name[1] == '\0') {
    if (c < ' ' || c >= 127) return -1;
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  }
  for (const web_named_key& key : web_named_keys) {
    if (std::strcmp(name, key.name) != 0) continue;
    if (key.control == key_codes::backspace) return -1;
    if (key.control >= 0) return key.control;
    const bool arrow = key.scan == key_codes::up || key.scan == key_codes::down ||
                       key.scan == key_codes::left || key.scan == key_codes::right;
    return arrow ? extended_key + key.scan : -1;
  }
  return -1;
}

}  // namespace duvo
