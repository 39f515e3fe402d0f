// The record calls (DEVICE_RECORD in kit/device_calls.h) of a device that no
// recorder sits over (the direct device): nothing is replayed and nothing noted.
#include "kit/device.h"

namespace duvo {

bool device_records() { return false; }
std::uint32_t device_seed(std::uint32_t seed) { return seed; }
bool device_replaying() { return false; }
bool device_replay_load(std::int16_t*, std::uint8_t*) { return false; }
void device_note_load(const char*, std::int16_t, const std::uint8_t*,
                      const std::uint8_t*) {}
bool device_replay_save(std::int16_t*) { return false; }
void device_note_save(const char*, std::int16_t, std::uint64_t) {}

}  // namespace duvo
