// The session file being written: its seven streams gathered in fixed buffers and
// appended to the file as one block when any is full, at a sync and at the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sessions/session_format.h"

namespace duvo::session {

// Creates a new session file under path (O_EXCL, mode 0600) and writes its header,
// keeping what was gathered for the first block; 0, or an errno value with nothing
// left behind.
int writer_begin(const char* path, std::int64_t start_seconds);
bool writer_open();
// Whether stream s has room for size more bytes in the block being gathered.
bool writer_room(stream s, std::size_t size);
// Adds bytes to stream s; the caller has made sure there is room.
void writer_put(stream s, const std::uint8_t* bytes, std::size_t size);
// Appends the gathered streams to the file as one block; nothing when all are empty.
// False once any write has failed.
bool writer_flush();
// Flushes and syncs the file to the disk.
bool writer_sync();
// Closes the file (without flushing); harmless when none is open.
void writer_close();
// Forgets what was gathered for the next block, the bytes counted and any failure,
// as for a new file.
void writer_discard();
// The file's bytes so far, with those gathered for the next block.
std::uint64_t writer_size();
// The errno value of the first failed write, else 0.
int writer_error();

}  // namespace duvo::session
