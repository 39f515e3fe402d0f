// Opening a file to read (a picture, a session): only a regular file, and without
// waiting.
#pragma once

#include <cstdint>
#include <cstdio>

namespace duvo {

// Opens name for reading: 0 with *fd open on a regular file, 1 when nothing can be
// opened there, 2 when what is there is not a regular file. It is looked at before
// it is opened, so a FIFO, a terminal or a device is never opened, and again once
// it is; on 1 or 2 nothing is left open.
std::int16_t open_regular_file(const char* name, int* fd);

// The same as a stdio stream for reading: nullptr when *result is 1 or 2 (1 too
// when no stream can be made of the file).
std::FILE* open_regular_stream(const char* name, std::int16_t* result);

}  // namespace duvo
