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

}  // namespace duvo::key_codes
