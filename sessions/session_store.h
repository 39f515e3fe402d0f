// The sessions kept in the state directory: session-YYYYMMDD-HHMMSS.duvo (with -N
// when a second has several), the newest first; found by number or by path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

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
// The kept sessions' names, newest first; returns how many (at most session_limit).
int list_sessions(const char* dir, char (&names)[session_limit][256]);
// The session that which names: a number as --sessions shows it (1 the newest), or a
// path; nullptr is the newest. False when there is no such session.
bool find_session(const char* dir, const char* which, char (&path)[store_path_size]);

}  // namespace duvo::session
