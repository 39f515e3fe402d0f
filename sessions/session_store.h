// The sessions kept in the state directory: session-YYYYMMDD-HHMMSS.duvo (with -N
// when a second has several), the newest first; found by number or by path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "sessions/session_reader.h"
#include "state/budgets.h"

namespace duvo::session {

constexpr std::size_t store_path_size = 4096;

// Makes a new session file's name in dir for a run started at start, creates the
// file and writes its header; 0, or an errno value.
int new_session_file(const char* dir, std::time_t start, char (&path)[store_path_size]);
// Removes the oldest sessions beyond session_limit, and then while the rest take
// more than sessions_dir_bytes_limit; the one at keep always stays.
void prune_sessions(const char* dir, const char* keep);
// The order of a session file's name (later is larger), 0 when it is not one.
std::uint64_t session_order(const char* name);

// Whether which names a kept session by its number rather than a file: digits alone,
// whatever file has that name (./3 is the file).
bool names_kept_number(const char* which);
// The session that which names: a number as --sessions shows it (1 the newest), or a
// path; nullptr is the newest. False when there is no such session.
bool find_session(const char* dir, const char* which, char (&path)[store_path_size]);

// The kept sessions of a directory read one at a time, newest first, numbered as
// --sessions shows them; one walk at a time.
struct session_walk {
  const char* dir = nullptr;
  int number = 0;  // of the session read last: 1 the newest
  const char* name = nullptr;
  char path[store_path_size] = {};
  // Whether it is a session, its summary read; if not, the summary's refused says why.
  bool read = false;
};
// Lists dir's kept sessions for the walk (dir stays the caller's).
void start_session_walk(session_walk& walk, const char* dir);
// Reads the next kept session's summary into s, closing the reader after it (with
// look_for_hash, as reader_open looks for that save); false after the last.
bool walk_next_session(session_walk& walk, summary* s, bool look_for_hash = false,
                       std::uint64_t wanted_hash = 0);

}  // namespace duvo::session
