// Reading a session file: a check of the whole file before anything is done with it,
// then its blocks one at a time, each stream through a cursor that knows its end.
#pragma once

#include <cstdint>

#include "sessions/session_format.h"

namespace duvo::session {

// What one pass over a session file finds.
struct summary {
  std::int64_t start = 0;       // Unix seconds
  std::uint64_t length_us = 0;  // from the first clock reading to the last
  bool ended = false;           // the run's end is recorded
  std::uint8_t end_why = ended_at_way_out;
  int loads = 0, saves = 0;
  // The names loaded and saved, ", " between, cut with "..." when too many.
  char loaded[160] = {};
  char saved[160] = {};
  // The last save (counted from 1) that wrote bytes of the hash asked for, or 0.
  int save_found = 0;
};

// Opens path and reads it through: false, with the file closed and nothing else
// done, when it is not a session file (a newer version, a block cut short, nonsense
// of any kind). On success the next block read is the first. Saves that wrote bytes
// of wanted_hash are looked for when look_for_hash.
bool reader_open(const char* path, summary* found, bool look_for_hash = false,
                 std::uint64_t wanted_hash = 0);
// Reads the next block's streams; false when there is none.
bool reader_next_block();
// The stream s of the block read last.
cursor& reader_stream(stream s);
void reader_close();

}  // namespace duvo::session
