// The runs that the sessions make: a painting recorded, a session replayed in the
// window, and the list of kept sessions.
#pragma once

#include "sessions/session_store.h"

namespace duvo {

// Fills dir with $XDG_STATE_HOME/duvo/sessions, or the directory keep_sessions_in
// named; false when there is no home.
bool find_sessions_dir(char (&dir)[session::store_path_size]);
// Sessions go to dir instead (the page keeps them in memory, outside the browser's
// storage).
void keep_sessions_in(const char* dir);
// Runs the program on picture (nullptr: blank), recording it unless told not to.
int run_recorded(const char* picture, bool record);
// Replays the session that which names (nullptr: the newest) at speed.
int run_replay(const char* which, int speed);
// Prints the kept sessions, newest first, numbered as run_replay takes them.
int list_kept_sessions();
// The message and status for the session at path that the replayer refused, saying
// why (replay_summary's refusal): it cannot be read, is empty, or is no session.
int refuse_session(const char* path);

}  // namespace duvo
