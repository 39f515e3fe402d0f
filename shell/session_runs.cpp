// Recording a run, replaying one, listing them.
#include "shell/session_runs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "kit/device.h"
#include "kit/kit_input.h"
#include "sessions/recorder.h"
#include "sessions/replayer.h"
#include "sessions/session_reader.h"
#include "shell/startup.h"
#include "shell/state_dir.h"

namespace duvo {

namespace {
// Null until keep_sessions_in is called. Only the pointer is kept, so the caller's string must
// stay valid for as long as a run, a replay or a listing may look up the directory.
const char* sessions_dir_given = nullptr;
}  // namespace

void keep_sessions_in(const char* dir) { sessions_dir_given = dir; }

// A directory given through keep_sessions_in wins outright, and the state directory is then not
// consulted. snprintf returns the length the whole text needs, so an empty given name (0) and a
// path cut short (length at or above the buffer size) both come back false.
bool find_sessions_dir(char (&dir)[session::store_path_size]) {
  if (sessions_dir_given != nullptr) {
    const int written = std::snprintf(dir, sizeof dir, "%s", sessions_dir_given);
    return written > 0 && static_cast<std::size_t>(written) < sizeof dir;
  }
  static char state[state_path_size];
  if (!find_state_dir(state)) return false;
  const int written = std::snprintf(dir, sizeof dir, "%s/sessions", state);
  return written > 0 && static_cast<std::size_t>(written) < sizeof dir;
}

// Reads the summary that the failed start_replay left behind, so call it before another session is
// opened.
int refuse_session(const char* path) {
  const session::summary& s = session::replay_summary();
  if (s.refused == session::cannot_open) {
    std::fprintf(stderr, "duvo: cannot read %s: %s\n", path,
                 std::strerror(s.open_error));
  } else if (s.refused == session::empty_session) {
    std::fprintf(stderr, "duvo: empty session file, no run recorded in it: %s\n", path);
  } else {
    std::fprintf(stderr, "duvo: not a session file: %s\n", path);
  }
  return exit_usage;
}

// Recording is optional to the run: when no directory can be found or made, the reason goes to
// stderr and the program still runs, with the same exit status.
int run_recorded(const char* picture, bool record) {
  if (record && device_records()) {
    static char dir[session::store_path_size];
    if (!find_sessions_dir(dir)) {
      std::fputs("duvo: this run is not recorded: no home directory\n", stderr);
    } else if (const int error = make_state_dir(dir); error != 0) {
      std::fprintf(stderr, "duvo: this run is not recorded: cannot write to %s: %s\n",
                   dir, std::strerror(error));
    } else {
      session::start_recording(dir);
      session::record_picture(picture);
    }
  }
  const int status = run_program(picture);
  // Reached on every path, including runs where start_recording was never called.
  session::finish_recording();
  return status;
}

int run_replay(const char* which, int speed) {
  if (!device_records()) {
    std::fputs("duvo: this program cannot replay a session\n", stderr);
    return exit_usage;
  }
  static char dir[session::store_path_size];
  static char path[session::store_path_size];
  // Having no sessions directory does not end the replay here: the lookup still runs, with an
  // empty directory name.
  if (!find_sessions_dir(dir)) dir[0] = '\0';
  if (!session::find_session(dir, which, path)) {
    if (which == nullptr) {
      std::fputs("duvo: no session kept to replay\n", stderr);
    } else {
      std::fprintf(stderr, "duvo: no such session: %s\n", which);
    }
    return exit_usage;
  }
  session::replay_options options;
  options.speed = speed;
  // A seek back plays the run again from its start, unseen up to the moment asked.
  for (;;) {
    // Each pass opens the same path afresh, with the options as the pass before left them.
    if (!session::start_replay(path, options)) return refuse_session(path);
    static char picture[session::name_limit + 1];
    const bool named = session::replay_picture(picture);
    const int status = run_program(named ? picture : nullptr);
    // A restart puts the moment to skip to and the speed into options, which the next start_replay
    // reads.
    const bool again = session::replay_restart(&options.skip_to_us, &options.speed);
    session::finish_replay();
    if (!again) return status;
    // The quit the seek brought about is the replay's own, not the user's.
    kit::reset_session();
  }
}

int list_kept_sessions() {
  static char dir[session::store_path_size];
  static char names[session_limit][256];
  // A directory that cannot be found is treated like one with no sessions: the listing says so and
  // still returns exit_quit.
  const int found = find_sessions_dir(dir) ? session::list_sessions(dir, names) : 0;
  if (found == 0) {
    std::fputs("No sessions kept.\n", stdout);
    return exit_quit;
  }
  std::printf("%-4s %-19s %-9s %s\n", "No.", "Started", "Length", "Pictures");
  static char path[session::store_path_size];
  static session::summary s;
  for (int i = 0; i < found; ++i) {
    if (std::snprintf(path, sizeof path, "%s/%s", dir, names[i]) >=
            static_cast<int>(sizeof path) ||
        !session::reader_open(path, &s)) {
      // An unreadable session keeps its place in the numbering, so the rows after it are not
      // renumbered.
      std::printf("%-4d %s: %s\n", i + 1, names[i],
                  s.refused == session::empty_session ? "empty, no run recorded"
                                                      : "not a session file");
      continue;
    }
    session::reader_close();
    char started[32] = "?";
    const std::time_t start = static_cast<std::time_t>(s.start);
    std::tm local{};
    if (localtime_r(&start, &local) == nullptr ||
        std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S", &local) == 0) {
      // strftime leaves the buffer's contents unspecified when it returns 0, so the question mark
      // is written again, with its terminator.
      std::memcpy(started, "?", 2);
    }
    char length[32] = "cut short";
    if (s.ended) {
      // Whole seconds only, the fraction dropped: 3725900000 microseconds give 3725 seconds,
      // printed as 1:02:05. A session without an end keeps "cut short".
      const unsigned long long seconds = s.length_us / 1000000;
      std::snprintf(length, sizeof length, "%llu:%02llu:%02llu", seconds / 3600,
                    seconds / 60 % 60, seconds % 60);
    }
    std::printf("%-4d %-19s %-9s", i + 1, started, length);
    if (s.loaded[0] != '\0') std::printf(" loaded %s", s.loaded);
    // The semicolon appears only when a loaded picture was printed before it on the row.
    if (s.saved[0] != '\0') std::printf("%s saved %s", s.loaded[0] ? ";" : "", s.saved);
    std::fputs("\n", stdout);
  }
  return exit_quit;
}

}  // namespace duvo
