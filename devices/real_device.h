// The device calls of a real device (the window, the scripted device) under their
// second names, so that something can stand between the kit and the device: the
// session device, which records every answer or gives them from a record, or the
// direct device (direct_device.cpp), which passes every call straight through.
// Each call promises what its namesake in kit/device.h promises.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo::real {

bool device_open();
void device_close();
bool device_has_mouse();
void device_present(const std::uint8_t* pixels, const std::uint8_t* palette,
                    bool cursor_shown);
void device_present_closing(const std::uint8_t* pixels, const std::uint8_t* palette,
                            bool cursor_shown);
void device_pointer(std::int16_t* x, std::int16_t* y, std::int16_t* buttons);
void device_place_pointer(std::int16_t x, std::int16_t y);
bool device_take_key(std::uint8_t* byte);
bool device_take_tap();
bool device_poll_key(std::uint8_t* byte);
std::uint64_t device_now_us();
void device_wait(std::uint64_t until_us, bool input_wakes);
bool device_close_requested();
void device_wake_from_signal();
void device_set_title(const char* title);
void device_text_entry(bool on);
void device_show_status(std::uint8_t color, const char* name);
bool device_take_dropped_file(char* path, std::size_t size);
bool device_take_copy_request(char* path, std::size_t size);
void device_keep_file(const char* path);
// During a replay the cursor is drawn at (x, y), where the record's pointer was,
// rather than at the user's pointer; show false goes back to the user's pointer.
void device_show_pointer_at(bool show, std::int16_t x, std::int16_t y);

}  // namespace duvo::real
