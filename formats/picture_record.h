// Loads and saves as a session's record sees them: each load notes the canvas it
// left and each save the hash of its bytes; when replaying, both answer from the
// record, so no file is read or written.
#pragma once

#include <cstdint>

namespace duvo {

// read_picture and write_picture through the record; read and write are the
// format's own, used unless replaying.
std::int16_t recorded_read(const char* name, std::int16_t (*read)(const char*));
std::int16_t recorded_write(const char* name, std::int16_t (*write)(const char*));

}  // namespace duvo
