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
// Finds the session that which names on the command line (SESSION of --replay;
// SOURCE of --timelapse, with pictures): nullptr the newest kept; digits alone the
// kept session --sessions numbers so, whatever file has that name (./3 is the file);
// else the path of a session file or, with pictures, of a picture: then the newest
// kept session that saved exactly its bytes, up to that save (*save says which, 0
// for the others). False, with the reason said on stderr, when there is none.
bool find_named_session(const char* which, bool pictures,
                        char (&path)[session::store_path_size], int* save);
// Prints the kept sessions, newest first, numbered as run_replay takes them.
int list_kept_sessions();
// The message and status for the session at path that the replayer refused, saying
// why (replay_summary's refusal): it cannot be read, is empty, or is no session.
int refuse_session(const char* path);

}  // namespace duvo
