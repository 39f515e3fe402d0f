// Controls of the scripted device, for tests: what the mouse and keyboard will do,
// and what was shown. Mouse states are taken one per poll, keys one per read; a key
// scripted with key() is typed when a read finds no key and waits for one; when
// the program polls past the end of the mouse script, or reads a key past the end of
// the key script, the device asks to close, so every scripted run ends by itself.
#pragma once

#include <cstdint>

#include "devices/hands_free_pointer.h"
#include "devices/pointer_interpreter.h"

namespace duvo::script {

// Empties both scripts, sets the virtual clock to 0, forgets what was shown, and
// puts back a display and a mouse.
void reset();
// The next `polls` polls report this pointer position and button mask.
void mouse(std::int16_t x, std::int16_t y, std::int16_t buttons, int polls = 1);
// A key typed when the program next waits for one.
void key(std::uint8_t byte);
// A key typed at once, before anything waits: wait_key discards it.
void key_waiting(std::uint8_t byte);
// A key typed when the next mouse step scripted is first polled, whether or not
// anything waits for a key then (as a user types while a menu waits for a click).
void key_during(std::uint8_t byte);
// A file dropped onto the window when the next mouse step scripted is first polled.
void drop(const char* path);
// A copy of the canvas to path asked for when the next mouse step scripted is
// first polled (one at a time: a new one replaces one not yet taken).
void ask_copy(const char* path);
// A tap of a finger on the screen, made when the program next waits for input after
// looking for one.
void tap();
// Several typed keys, each byte of the NUL-terminated text.
void type(const char* text);
// Whether mouse_init finds a mouse, and whether a display can be opened.
void set_mouse_present(bool present);
void set_display_present(bool present);
// Asks to close at once, as the window's close button would.
void request_close();
// Calls fn at every poll, before the poll takes its mouse state, so a test can check
// the pages while the program runs; nullptr stops it. reset() leaves it as it is.
void set_poll_observer(void (*fn)());

// Moves the virtual clock on, as if the program had been busy that long (a slow
// step, a stall), for tests of pacing; a poll observer may call it.
void advance_clock(std::uint64_t us);
// Calls fn when the program closes the display (the video mode is restored), so a
// test can see what the pages held then; nullptr stops it. reset() leaves it.
void set_close_observer(void (*fn)());

// Held input, as a person's hand gives it: pointer events and keys that begin once
// both scripts have run out (the first call that finds no mouse step and no key
// left), each at_us after that moment on the virtual clock. The pointer events go
// through the pointer interpreter and the waits follow the real devices' wait rule,
// sleeping on the clock until the next event or a finger's hold time. Until the last
// has come and no contact or button is held, running out of script does not close.
void held_pointer(pointer_phase phase, pointer_kind kind, int id, std::int16_t x,
                  std::int16_t y, int buttons, std::uint64_t at_us);
void held_key(std::uint8_t byte, std::uint64_t at_us);
// A key pressed (down) or let go at at_us, as a window reports it, for the
// hands-free pointer (devices/hands_free_pointer.h names the keys): a key it does not
// take is typed, as held_key types it.
void held_free_key(int key, bool down, bool shift, std::uint64_t at_us);
// Since held input began: the most device calls made between two sleeps (a wait
// that let the clock run, or that new input ended), and whether the calls ran past
// spin_call_limit without one, when the device asks to close so the run ends.
constexpr long spin_call_limit = 100000;
long longest_calls_without_sleep();
bool spun();
// Whether held input began (and at what moment of the virtual clock), and whether
// all of it has come.
bool held_input_began();
std::uint64_t held_input_began_us();
bool held_input_done();

// The virtual clock, in microseconds since reset.
std::uint64_t now_us();
// How many polls the program made, and how many frames were presented while it ran.
long polls();
long frames();
// How many waits were allowed to end on input rather than on the clock.
long input_waits();
// Mouse states and keys not yet taken.
int mouse_left();
int keys_left();
// The last frame presented: its pixels (page_size), palette (768) and cursor.
const std::uint8_t* shown_pixels();
const std::uint8_t* shown_palette();
bool shown_cursor();
// Whether a window would draw that cursor now, as the window and the page do: not
// while the last pointer was a finger of held input; the mouse or a pen shows it.
bool cursor_drawn();
// How many times the program told the device a file was written or removed for
// keeping (keep_file), and the last path it named ("" when none since reset).
long files_kept();
const char* file_kept_last();
// The frame shown as the display closed (set_video_mode back to the text mode),
// kept apart from the frames above; nullptr when none was shown since reset.
const std::uint8_t* closing_frame();
bool closing_frame_cursor();
// The last title the program gave the window ("" since reset).
const char* shown_title();
// Whether the program last said it waits for typed text, and how many times it said
// either since reset.
bool text_entry_on();
int text_entry_changes();
// Whether typed text was waited for when the last key was taken.
bool last_key_with_text_entry();
// The last status shown beside the screen (-1 and "" since reset), and how many
// times one was shown.
int status_colour();
const char* status_text();
int status_changes();
// The strip's buttons the program last told the device (their middles, left to
// right; 0 when it told of none since reset): how many, and where.
int targets_told();
std::int16_t target_x(int i);
std::int16_t target_y(int i);

}  // namespace duvo::script
