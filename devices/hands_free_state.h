// The hands-free pointer's settings, its bounds and its whole state: plain data that
// its rules (hands_free_pointer) and the one-switch scanning (switch_scan) share.
#pragma once

#include <array>
#include <cstdint>

#include "devices/pointer_interpreter.h"
#include "state/budgets.h"

namespace duvo {

// Keys as the source knows them: the ASCII of a plain key (letters in lower case,
// 13 Enter, 27 Escape, 9 Tab, 32 Space), or extended_key plus the scan code of an
// extended key (kit/key_codes.h: the arrows among them).
constexpr int extended_key = 256;

enum class pad_button : std::uint8_t { south, east, left_shoulder, right_shoulder };
enum class pad_axis : std::uint8_t { x, y };

// What the program shows, as the device was told: the title, the file-name prompt or
// a replay (every key stays a key and the pad does nothing), a strip with its
// buttons, or a tool or the colour picker.
enum class free_scene : std::uint8_t { keys, strip, tool };

struct free_settings {
  bool sticky = false;
  std::uint32_t dwell_ms = 0;  // 0: no dwell; else dwell_shortest_ms..dwell_longest_ms
  std::uint32_t scan_ms = 0;   // 0: no scanning; else scan_shortest_ms..scan_longest_ms
  int switch_key = ' ';        // scanning's switch, as a key above
};

constexpr std::uint32_t dwell_shortest_ms = 500, dwell_longest_ms = 5000;
constexpr std::uint32_t scan_shortest_ms = 300, scan_longest_ms = 10000;
// Dwell: the pointer rests while it stays within this many pixels of where it began.
constexpr int dwell_slop = 2;
// A held arrow steps once at once, then after arrow_delay_us every arrow_period_us,
// each step arrow_step(k) pixels (k steps since the repeat began), eight times that
// with Shift, capped.
constexpr std::uint64_t arrow_delay_us = 300000, arrow_period_us = 40000;
constexpr int arrow_step_cap = 6, shifted_step_cap = 24;
constexpr int arrow_step(int k) {
  return k / 5 + 1 < arrow_step_cap ? k / 5 + 1 : arrow_step_cap;
}
// The stick: values -32768..32767, nothing within the dead zone; beyond it the
// pointer moves every stick_period_us, faster the further it is pushed (by the
// square of the push), stick_fastest page pixels a second at full push.
constexpr int stick_dead_zone = 8000;
constexpr std::uint64_t stick_period_us = 1000000 / 60;
constexpr int stick_fastest = 240;
// Scanning over the canvas in a tool: a coarse grid of scan_columns x scan_rows
// cells, then scan_fine x scan_fine points within the cell picked. The switch held
// this long is one right click instead.
constexpr int scan_columns = 5, scan_rows = 5, scan_fine = 4;
constexpr std::uint64_t switch_hold_us = 1000000;

// The source's whole state, plain data: a device keeps one, a test many.
struct hands_free_pointer {
  free_settings settings;
  free_scene scene = free_scene::keys;
  bool text_entry = false;  // the prompt waits for a name: keys are keys
  std::array<std::int16_t, strip_buttons_told> button_x{}, button_y{};
  int button_count = 0;

  std::int16_t x = 0, y = 0;
  // The source moved the pointer last (not the mouse or a finger): its point is the
  // pointer's.
  bool leads = false;
  // Keys the source took and that are still down: their repeats and their release
  // are the source's too, whatever the scene is by then.
  std::array<int, 8> taken{};
  int taken_count = 0;

  int arrows = 0;  // held: 1 left, 2 right, 4 up, 8 down
  bool shift = false;
  int arrow_steps = 0;
  std::uint64_t next_arrow_us = 0;
  int stick_x = 0, stick_y = 0;
  int stick_rest_x = 0, stick_rest_y = 0;  // 1/256 pixel not yet moved
  std::uint64_t next_stick_us = 0;

  int presses = 0;       // held: 1 Space, 2 Enter, 4 the pad's south button
  bool latched = false;  // sticky press: the left button held by a click
  int pressed = 0;       // buttons pressed since the last poll

  std::int16_t rest_x = 0, rest_y = 0;
  std::uint64_t rest_since_us = 0;
  bool rest_spent = false;

  bool scan_on_fine = false;
  int scan_index = 0, scan_cell = 0;
  std::uint64_t next_scan_us = 0;
  bool switch_down = false, switch_spent = false;
  std::uint64_t switch_down_us = 0;
};

}  // namespace duvo
