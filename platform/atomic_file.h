// A file written whole or not at all: the bytes go to a temporary file beside the
// target, which is renamed over the target's name only once every write succeeded.
// One file at a time, through a fixed buffer; every picture save goes through it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo {

// Starts a new file for name; false (nothing created) when it cannot be started.
bool atomic_file_begin(const char* name);
// Adds bytes to the file begun; false once any write has failed. Its shape is the
// encoders' sink, so it can be handed to them (context is ignored).
bool atomic_file_write(void* context, const std::uint8_t* bytes, std::size_t size);
// Flushes, syncs and closes the file and renames it over the name; on any failure
// the temporary file is removed, the old file is left as it was, and false.
bool atomic_file_commit();
// Removes the temporary file without touching the name; harmless when none is begun.
void atomic_file_abandon();

}  // namespace duvo
