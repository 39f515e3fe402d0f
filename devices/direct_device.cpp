// The direct device: the kit's calls passed straight to the real device linked with
// it, for a program (a test, the artwork) that records nothing.
#include "devices/real_device.h"
#include "kit/device.h"

namespace duvo {

// The real:: qualifier is needed in each of these bodies: inside duvo a bare device_open() would
// name this very function and call itself without end.
bool device_open() { return real::device_open(); }
void device_close() { real::device_close(); }
bool device_has_mouse() { return real::device_has_mouse(); }
void device_present(const std::uint8_t* pixels, const std::uint8_t* palette,
                    bool cursor_shown) {
  real::device_present(pixels, palette, cursor_shown);
}
void device_present_closing(const std::uint8_t* pixels, const std::uint8_t* palette,
                            bool cursor_shown) {
  real::device_present_closing(pixels, palette, cursor_shown);
}
// One call here must stay one call below: the scripted device uses up one poll of its mouse script
// each time.
void device_pointer(std::int16_t* x, std::int16_t* y, std::int16_t* buttons) {
  real::device_pointer(x, y, buttons);
}
void device_place_pointer(std::int16_t x, std::int16_t y) {
  real::device_place_pointer(x, y);
}
// Not interchangeable with device_poll_key: on the scripted device a take that finds no key left
// asks to close, while a poll just returns false.
bool device_take_key(std::uint8_t* byte) { return real::device_take_key(byte); }
bool device_take_tap() { return real::device_take_tap(); }
bool device_poll_key(std::uint8_t* byte) { return real::device_poll_key(byte); }
std::uint64_t device_now_us() { return real::device_now_us(); }
// May return before until_us when input_wakes is true, so a caller that needs the time reads
// device_now_us again.
void device_wait(std::uint64_t until_us, bool input_wakes) {
  real::device_wait(until_us, input_wakes);
}
bool device_close_requested() { return real::device_close_requested(); }
void device_wake_from_signal() { real::device_wake_from_signal(); }
void device_set_title(const char* title) { real::device_set_title(title); }
void device_text_entry(bool on) { real::device_text_entry(on); }
void device_show_status(std::uint8_t color, const char* name) {
  real::device_show_status(color, name);
}
// size counts the closing NUL: on the scripted device a 10-character path needs 11, and a longer
// one is used up and gives false.
bool device_take_dropped_file(char* path, std::size_t size) {
  return real::device_take_dropped_file(path, size);
}
bool device_take_copy_request(char* path, std::size_t size) {
  return real::device_take_copy_request(path, size);
}
void device_keep_file(const char* path) { real::device_keep_file(path); }

}  // namespace duvo
