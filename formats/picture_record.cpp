// Loads and saves through the device's record calls.
#include "formats/picture_record.h"

#include <array>
#include <cstring>

#include "formats/atomic_file.h"
#include "kit/device.h"
#include "kit/kit.h"

namespace duvo {
namespace {

// The canvas before a load, and after; the device keeps what changed.
std::array<std::uint8_t, page_size> before;
std::array<std::uint8_t, page_size> after;

// Puts a whole page of pixels onto the active page; the graphics cursor stays.
void put_page(const std::uint8_t* pixels) {
  put_rows(pixels, nullptr, screen_width, 0, 0, screen_width, screen_height);
}

}  // namespace

std::int16_t recorded_read(const char* name, std::int16_t (*read)(const char*)) {
  const int page = active_page();
  std::memcpy(before.data(), page_pixels(page), page_size);
  std::int16_t result = 0;
  if (device_replay_load(&result, before.data())) {
    if (result == 0) put_page(before.data());
    return result;
  }
  result = read(name);
  std::memcpy(after.data(), page_pixels(page), page_size);
  device_note_load(name, result, before.data(), after.data());
  return result;
}

std::int16_t recorded_write(const char* name, std::int16_t (*write)(const char*)) {
  std::int16_t result = 0;
  if (device_replay_save(&result)) return result;
  result = write(name);
  device_note_save(name, result, result == 0 ? atomic_file_hash() : 0);
  return result;
}

}  // namespace duvo
