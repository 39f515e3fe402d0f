// Faults of the disk under a session file: the sessions' tests are linked with
// --wrap=open, --wrap=write and --wrap=fdatasync, so a test can have a session file's
// creation, a write or a sync fail as a full, read-only or failing disk does, and see
// what the file held at each sync. Other files pass through untouched.
#pragma once

#include <sys/types.h>

#include <vector>

namespace duvo::testing {

struct session_file_faults {
  // The next this many creations of a session file fail with create_error.
  int failing_creates = 0;
  int create_error = 0;
  // The session file's writes that succeed before the next one fails with
  // write_error; -1: none fails.
  int writes_before_failure = -1;
  int write_error = 0;
  // The same for its syncs.
  int syncs_before_failure = -1;
  int sync_error = 0;

  // What was seen: every try to create a session file, every write to one, and the
  // file's size at each of its syncs (failed or not).
  int creates = 0;
  int writes = 0;
  std::vector<off_t> synced_sizes;
};

// The faults in force, cleared for each test that uses them.
session_file_faults& session_faults();
inline void clear_session_faults() { session_faults() = session_file_faults{}; }

}  // namespace duvo::testing
