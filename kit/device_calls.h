// Every call of the boundary between the kit and its device, listed once with its
// contract. No header of its own: an includer defines DEVICE_CALL(result, name,
// parameters, arguments) and includes the list to declare, forward or wrap each call
// (kit/device.h declares them; the devices and the session device expand it too).
// A new call is one line here. Each line is one of three kinds:
// - DEVICE_CALL: a call that the device answers or the run depends on;
// - DEVICE_WINDOW: one that only changes what the window shows and answers nothing,
//   so a record notes nothing of it and a replay without a window passes it by
//   (unless defined, expanded as a DEVICE_CALL with result void);
// - DEVICE_RECORD: what a record of the run needs beside the answers (the seed, the
//   loads and saves, so a replay reads and writes no file), answered by whatever
//   stands over the real device: the session device records and replays them, a
//   device that no recorder sits over passes them by (unless defined, expanded to
//   nothing).
#ifndef DEVICE_CALL
#error "define DEVICE_CALL(result, name, parameters, arguments) before the list"
#endif
#ifndef DEVICE_WINDOW
#define DEVICE_WINDOW(name, parameters, arguments) \
  DEVICE_CALL(void, name, parameters, arguments)
#endif
#ifndef DEVICE_RECORD
#define DEVICE_RECORD(result, name, parameters, arguments)
#endif

// Opens the display; false when there is none (the kit then reports the failure).
DEVICE_CALL(bool, device_open, (), ())
// Closes the display; harmless when it is not open. (A replay in a window holds
// its end here, and keeps the window across a seek back.)
DEVICE_CALL(void, device_close, (), ())
// Whether a pointing device is there (mouse_init's answer).
DEVICE_CALL(bool, device_has_mouse, (), ())
// Shows a page of page_size colour indices in a palette of 768 6-bit components,
// with the kit's arrow cursor drawn over it at the pointer when cursor_shown.
DEVICE_CALL(void, device_present,
            (const std::uint8_t* pixels, const std::uint8_t* palette,
             bool cursor_shown),
            (pixels, palette, cursor_shown))
// Shows the last frame, as the display is about to close: on a window, the same
// as device_present; the scripted device keeps it apart from the frames of the run.
// (A replay's window keeps the run's last frame instead.)
DEVICE_CALL(void, device_present_closing,
            (const std::uint8_t* pixels, const std::uint8_t* palette,
             bool cursor_shown),
            (pixels, palette, cursor_shown))
// The pointer now, clamped to 0..319 x 0..239, and the button mask (1, 2, 4).
DEVICE_CALL(void, device_pointer,
            (std::int16_t * x, std::int16_t* y, std::int16_t* buttons), (x, y, buttons))
// Puts the pointer at page pixel (x, y) where the window system allows it.
DEVICE_CALL(void, device_place_pointer, (std::int16_t x, std::int16_t y), (x, y))
// Takes the next waiting key byte; false when none is waiting.
DEVICE_CALL(bool, device_take_key, (std::uint8_t * byte), (byte))
// Takes whether a finger or pen was lifted from the screen since the last call (a
// tap); false on a device without touch.
DEVICE_CALL(bool, device_take_tap, (), ())
// As device_take_key, for a caller that glances at the keys without waiting for
// one (a menu waiting for a click).
DEVICE_CALL(bool, device_poll_key, (std::uint8_t * byte), (byte))
// Microseconds on a clock that never goes back.
DEVICE_CALL(std::uint64_t, device_now_us, (), ())
// Sleeps on the window system's events until the time has come, or, when
// input_wakes, until any input arrives first. Never spins.
DEVICE_CALL(void, device_wait, (std::uint64_t until_us, bool input_wakes),
            (until_us, input_wakes))
// True once the user closed the window (or the script ran out).
DEVICE_CALL(bool, device_close_requested, (), ())
// Ends the current or next device_wait early. Safe to call from a signal handler.
DEVICE_CALL(void, device_wake_from_signal, (), ())
// Names the window (UTF-8); a device with no window title ignores it. (A replay's
// window is named by the replay.)
DEVICE_CALL(void, device_set_title, (const char* title), (title))
// The program waits for a typed name (on) or no longer does (off): a device whose
// keyboard is on the screen brings it up and lets it go; the others ignore it.
DEVICE_WINDOW(device_text_entry, (bool on), (on))
// Shows the colour in use and a short name beside the screen where there is room
// for them (the page's bar); a window or a script ignores it.
DEVICE_WINDOW(device_show_status, (std::uint8_t color, const char* name), (color, name))
// Takes the path of a file dropped onto the window since the last call (the first
// of several dropped together), NUL-terminated in size bytes; false when none is
// waiting or its path does not fit.
DEVICE_CALL(bool, device_take_dropped_file, (char* path, std::size_t size),
            (path, size))
// Takes the path where the user asked the canvas to be copied since the last call
// (the page's Copy), NUL-terminated in size bytes; false when none is waiting or it
// does not fit. A desktop window has no such request.
DEVICE_CALL(bool, device_take_copy_request, (char* path, std::size_t size),
            (path, size))
// The file at path was just written or removed: a device whose files live in memory
// (the page of a browser tab) carries the change to its lasting storage within the
// kept-canvas interval (state/budgets.h); the window and the scripted device do
// nothing with it (the scripted device counts it, for tests).
DEVICE_CALL(void, device_keep_file, (const char* path), (path))
// What the pointer is over, for a pointer driven by keys, a switch or a pad: the
// strip shown, its count buttons' middles at (xs[i], ys[i]) left to right, or a tool
// or the colour picker (count 0). Until the first call (the title) keys are keys. A
// replay tells the real device nothing, so the keys stay the replay's own.
DEVICE_CALL(void, device_pointer_targets,
            (const std::int16_t* xs, const std::int16_t* ys, int count), (xs, ys, count))
// The pointer's aids asked for at start: sticky press, dwell_ms (0 none), scan_ms
// (0 none) and the switch's key (the ASCII of a plain key, lower case).
DEVICE_CALL(void, device_pointer_aids,
            (bool sticky, std::uint32_t dwell_ms, std::uint32_t scan_ms, int switch_key),
            (sticky, dwell_ms, scan_ms, switch_key))

// Whether the device can record the run and replay a record (the session device).
DEVICE_RECORD(bool, device_records, (), ())
// The random generator's seed: seed itself, or when replaying the one recorded.
DEVICE_RECORD(std::uint32_t, device_seed, (std::uint32_t seed), (seed))
// Whether this run replays a record (a replay keeps no canvas at its end).
DEVICE_RECORD(bool, device_replaying, (), ())
// When replaying, the result of the load to come, with the changes it made XORed
// into canvas (page_size bytes), and true; no file is read. False otherwise.
DEVICE_RECORD(bool, device_replay_load, (std::int16_t * result, std::uint8_t* canvas),
              (result, canvas))
// A load of name ended with result, its canvas turned from before to after.
DEVICE_RECORD(void, device_note_load,
              (const char* name, std::int16_t result, const std::uint8_t* before,
               const std::uint8_t* after),
              (name, result, before, after))
// When replaying, the result of the save to come, and true; nothing is written.
DEVICE_RECORD(bool, device_replay_save, (std::int16_t * result), (result))
// A save of name ended with result; hash is that of the bytes written.
DEVICE_RECORD(void, device_note_save,
              (const char* name, std::int16_t result, std::uint64_t hash),
              (name, result, hash))

#undef DEVICE_CALL
#undef DEVICE_WINDOW
#undef DEVICE_RECORD
