// The bytes the program reads for keys, whatever device they come from: the control
// keys and the PC scan codes of the extended keys (which follow a 0). Pure data.
#pragma once

namespace duvo::key_codes {

constexpr int enter = 13;
constexpr int escape = 27;
constexpr int backspace = 8;
constexpr int tab = 9;

constexpr int up = 72;
constexpr int down = 80;
constexpr int left = 75;
constexpr int right = 77;
constexpr int home = 71;
constexpr int end = 79;
constexpr int page_up = 73;
constexpr int page_down = 81;
constexpr int insert = 82;
constexpr int del = 83;
// F1 .. F10 run on from f1; F12 stands apart.
constexpr int f1 = 59;
constexpr int f12 = 134;

// A byte of typed text that the program takes: printable ASCII only.
constexpr bool is_typed_byte(unsigned char c) { return c >= 32 && c <= 126; }

// The key a name gives, as a chosen key (the scanning switch) is given: one letter
// (in lower case), digit or sign, or space, enter, tab or backspace in any case; -1
// for anything else.
constexpr int key_named(const char* name) {
  if (name == nullptr || name[0] == '\0') return -1;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  if (name[1] == '\0') return name[0] > ' ' && name[0] < 127 ? lower(name[0]) : -1;
  constexpr struct {
    const char* name;
    int key;
  } named[] = {
      {"space", ' '}, {"enter", enter}, {"tab", tab}, {"backspace", backspace}};
  for (const auto& n : named) {
    int i = 0;
    while (n.name[i] != '\0' && lower(name[i]) == n.name[i]) ++i;
    if (n.name[i] == '\0' && name[i] == '\0') return n.key;
  }
  return -1;
}

}  // namespace duvo::key_codes
