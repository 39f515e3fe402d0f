// A file written whole or not at all: the bytes go to a temporary file beside the
// target, which is renamed over the target's name only once every write succeeded.
// One file at a time, through a fixed buffer; every picture save goes through it.
//
// A name that is a symbolic link is written through: the file it names (a dangling
// link: the file it would name) is the target, and the link stays. Only a regular
// file is ever replaced: a directory, FIFO, socket or device, directly or through
// links, fails, as does a protected file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duvo {

// The longest path the writer follows, and how many links in a row it follows.
constexpr std::size_t atomic_file_path_limit = 4096;
constexpr int atomic_file_link_limit = 40;
// Slots for the files a run must never save over (the two it started from).
constexpr int atomic_file_protected_slots = 2;

// Starts a new file for name; false (nothing created) when it cannot be started.
bool atomic_file_begin(const char* name);
// Adds bytes to the file begun; false once any write has failed. Its shape is the
// encoders' sink, so it can be handed to them (context is ignored).
bool atomic_file_write(void* context, const std::uint8_t* bytes, std::size_t size);
// Flushes, syncs and closes the file and renames it over the target, then syncs the
// target's directory; on any failure the temporary file is removed, the old file is
// left as it was, and false. A replaced file's permission bits (0777 only) are kept,
// and its owner and group where the process may set them.
bool atomic_file_commit();
// The hash (formats/byte_hash.h) of every byte handed to the file last begun, so a
// session's record can name the picture a save wrote.
std::uint64_t atomic_file_hash();
// Removes the temporary file without touching the name; harmless when none is begun.
void atomic_file_abandon();

// Syncs the directory that holds path, so a name just made there reaches the disk;
// a directory that cannot be synced is left as it is.
void sync_directory_of(const char* path);

// Records the file that name reaches (through links) in slot 0 or 1, as one that no
// save may replace, by its device and inode, so any other name for it is refused
// too; nullptr, or a name that reaches nothing, empties the slot.
void atomic_file_protect(int slot, const char* name);

}  // namespace duvo
