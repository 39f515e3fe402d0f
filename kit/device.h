// The narrow boundary between the kit and whatever shows its pages and feeds it
// input. The devices in devices/ provide it, one linked into each program: the SDL2
// window for the desktop, the browser tab's page for the web build, and a script
// with a virtual clock for tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo {

// Opens the display; false when there is none (the kit then reports the failure).
bool device_open();
// Closes the display; harmless when it is not open.
void device_close();
// Whether a pointing device is there (mouse_init's answer).
bool device_has_mouse();
// Shows a page of page_size colour indices in a palette of 768 6-bit components,
// with the kit's arrow cursor drawn over it at the pointer when cursor_shown.
void device_present(const std::uint8_t* pixels, const std::uint8_t* palette,
                    bool cursor_shown);
// Shows the last frame, as the display is about to close: on a window, the same
// as device_present; the scripted device keeps it apart from the frames of the run.
void device_present_closing(const std::uint8_t* pixels, const std::uint8_t* palette,
                            bool cursor_shown);
// The pointer now, clamped to 0..319 x 0..239, and the button mask (1, 2, 4).
void device_pointer(std::int16_t* x, std::int16_t* y, std::int16_t* buttons);
// Puts the pointer at page pixel (x, y) where the window system allows it.
void device_place_pointer(std::int16_t x, std::int16_t y);
// Takes the next waiting key byte; false when none is waiting.
bool device_take_key(std::uint8_t* byte);
// Takes whether a finger or pen was lifted from the screen since the last call (a
// tap); false on a device without touch.
bool device_take_tap();
// As device_take_key, for a caller that glances at the keys without waiting for
// one (a menu waiting for a click).
bool device_poll_key(std::uint8_t* byte);
// Microseconds on a clock that never goes back.
std::uint64_t device_now_us();
// Sleeps on the window system's events until the time has come, or, when
// input_wakes, until any input arrives first. Never spins.
void device_wait(std::uint64_t until_us, bool input_wakes);
// True once the user closed the window (or the script ran out).
bool device_close_requested();
// Ends the current or next device_wait early. Safe to call from a signal handler.
void device_wake_from_signal();
// Names the window (UTF-8); a device with no window title ignores it.
void device_set_title(const char* title);
// The program waits for a typed name (on) or no longer does (off): a device whose
// keyboard is on the screen brings it up and lets it go; the others ignore it.
void device_text_entry(bool on);
// Shows the colour in use and a short name beside the screen where there is room
// for them (the page's bar); a window or a script ignores it.
void device_show_status(std::uint8_t color, const char* name);
// Takes the path of a file dropped onto the window since the last call (the first
// of several dropped together), NUL-terminated in size bytes; false when none is
// waiting or its path does not fit.
bool device_take_dropped_file(char* path, std::size_t size);

// Takes the path where the user asked the canvas to be copied since the last call
// (the page's Copy), NUL-terminated in size bytes; false when none is waiting or it
// does not fit. A desktop window has no such request.
bool device_take_copy_request(char* path, std::size_t size);
// The file at path was just written or removed: a device whose files live in memory
// (the page of a browser tab) carries the change to its lasting storage within the
// kept-canvas interval (state/budgets.h); the window and the scripted device do
// nothing with it (the scripted device counts it, for tests).
void device_keep_file(const char* path);

// What a record of the run needs beside the answers above: the seed, and the loads
// and saves, so a replay reads and writes no file. The session device records and
// replays them; a device that no recorder sits over passes them by.
// Whether the device can record the run and replay a record (the session device).
bool device_records();
// The random generator's seed: seed itself, or when replaying the one recorded.
std::uint32_t device_seed(std::uint32_t seed);
// Whether this run replays a record (a replay keeps no canvas at its end).
bool device_replaying();
// When replaying, the result of the load to come, with the changes it made XORed
// into canvas (page_size bytes), and true; no file is read. False otherwise.
bool device_replay_load(std::int16_t* result, std::uint8_t* canvas);
// A load of name ended with result, its canvas turned from before to after.
void device_note_load(const char* name, std::int16_t result, const std::uint8_t* before,
                      const std::uint8_t* after);
// When replaying, the result of the save to come, and true; nothing is written.
bool device_replay_save(std::int16_t* result);
// A save of name ended with result; hash is that of the bytes written.
void device_note_save(const char* name, std::int16_t result, std::uint64_t hash);

}  // namespace duvo
