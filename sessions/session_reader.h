// Reading a session file: a check of the whole file before anything is done with it,
// then its blocks one at a time, each stream through a cursor that knows its end.
#pragma once

#include <cstdint>

#include "sessions/session_format.h"

namespace duvo::session {

// Why reader_open refused a file.
enum refusal : std::uint8_t {
  accepted,
  cannot_open,    // nothing could be opened there (open_error says why)
  not_regular,    // a FIFO, a directory, a device: never waited on
  not_session,    // not a session file, a newer version or a broken one
  empty_session,  // a session's header with no block: the run recorded nothing
};

// What one pass over a session file finds.
struct summary {
  refusal refused = accepted;
  int open_error = 0;  // errno, when refused is cannot_open
  int blocks = 0;
  std::int64_t start = 0;       // Unix seconds
  std::uint64_t length_us = 0;  // from the first clock reading to the last
  bool ended = false;           // the run's end is recorded
  std::uint8_t end_why = ended_at_way_out;
  int loads = 0, saves = 0;
  int pictures_saved = 0;  // the saves that wrote their picture
  // The names loaded and saved, ", " between, cut with "..." when too many.
  char loaded[160] = {};
  char saved[160] = {};
  // The last save (counted from 1) that wrote bytes of the hash asked for, or 0.
  int save_found = 0;
};

// Opens path and reads it through: false, with the file closed, nothing else done
// and found->refused saying why, when it is not a session file (a newer version, a
// block cut short, nonsense of any kind) or one without a block. On success the next
// block read is the first. Saves that wrote bytes of wanted_hash are looked for when
// look_for_hash.
bool reader_open(const char* path, summary* found, bool look_for_hash = false,
                 std::uint64_t wanted_hash = 0);
// Whether the plain file at path begins as a session file does (its magic bytes);
// false for anything else, a FIFO among them, which is never opened.
bool starts_a_session(const char* path);
// Reads the next block's streams; false when there is none.
bool reader_next_block();
// The stream s of the block read last.
cursor& reader_stream(stream s);
void reader_close();

}  // namespace duvo::session
