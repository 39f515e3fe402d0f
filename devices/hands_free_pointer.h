// The pointer without a mouse: the arrow keys, Space or Enter and Escape, Tab
// between the buttons of the strip shown, a gamepad's stick and buttons, sticky
// press, a pointer that clicks where it rests (dwell) and one-switch scanning. Pure
// code beside the pointer interpreter: fed by a device with keys, pad input and where
// the mouse or a finger put the pointer, it gives the point and buttons a poll reads.
#pragma once

#include <cstdint>

#include "devices/hands_free_state.h"

namespace duvo {

// Forgets everything; the pointer stands at (x, y), the scene is keys.
void reset_hands_free(hands_free_pointer& h, std::int16_t x, std::int16_t y,
                      const free_settings& settings);
// What the program shows from now_us on: a strip whose count buttons have their
// middles at (xs[i], ys[i]) left to right, a tool, or keys.
void set_free_scene(hands_free_pointer& h, free_scene scene, const std::int16_t* xs,
                    const std::int16_t* ys, int count, std::uint64_t now_us);
// The prompt waits for a typed name (on), or no longer does.
void set_free_text_entry(hands_free_pointer& h, bool on);
// A key went down (a repeat too) or up; true when the source took it, and then it
// must never reach the program as a key. other_mods: Ctrl, Alt or a system key held.
bool feed_free_key(hands_free_pointer& h, int key, bool down, bool repeat, bool shift,
                   bool other_mods, std::uint64_t now_us);
void feed_pad_button(hands_free_pointer& h, pad_button b, bool down,
                     std::uint64_t now_us);
void feed_pad_axis(hands_free_pointer& h, pad_axis a, int value, std::uint64_t now_us);
// The mouse or a finger put the pointer at (x, y): its point is the pointer's, and a
// resting pointer clicks there as well.
void follow_pointer(hands_free_pointer& h, std::int16_t x, std::int16_t y,
                    std::uint64_t now_us);
// Carries out what has come due by now_us (a held arrow's steps, the stick's motion,
// a dwell's click, a scan's step); true when the pointer or its buttons changed.
bool advance_hands_free(hands_free_pointer& h, std::uint64_t now_us);
// When something next comes due, so a device's wait ends then; 0 when nothing will.
std::uint64_t hands_free_due_us(const hands_free_pointer& h);
// The point and buttons at now_us; a poll (take) takes the presses since the last.
pointer_reading read_hands_free(hands_free_pointer& h, std::uint64_t now_us, bool take);
// Whether Tab (back: Shift+Tab) goes on to another button of the strip shown from
// where the keys left the pointer, without going round: a page lets the focus leave
// the canvas otherwise (with the mouse leading, or from the last button).
bool tab_walks_strip(const hands_free_pointer& h, bool back);
// How much of a dwell is left, 0..1000 (1000 when the rest began), or -1 when no
// dwell counts down: for the countdown drawn on the cursor.
int dwell_left_permille(const hands_free_pointer& h, std::uint64_t now_us);

}  // namespace duvo
