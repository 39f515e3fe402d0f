// Opening a picture file to read: only a regular file, and without waiting.
#pragma once

#include <cstdint>

namespace duvo {

// Opens name for reading: 0 with *fd open on a regular file, 1 when nothing can be
// opened there, 2 when what is there is not a regular file. It is looked at before
// it is opened, so a FIFO, a terminal or a device is never opened, and again once
// it is; on 1 or 2 nothing is left open.
std::int16_t open_regular_file(const char* name, int* fd);

}  // namespace duvo
