// Recording a run, replaying one, listing them, and finding the one named.
#include "runs/session_runs.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "formats/byte_hash.h"
#include "formats/regular_file.h"
#include "kit/device.h"
#include "kit/kit.h"
#include "sessions/recorder.h"
#include "sessions/replayer.h"
#include "sessions/session_format.h"
#include "sessions/session_reader.h"
#include "shell/startup.h"
#include "shell/state_dir.h"
#include "state/budgets.h"

namespace duvo {

namespace {
const char* sessions_dir_given = nullptr;

// No save of the canvas writes a file near this size (the largest, a PCX of single
// pixels of 192 and over, is 151 KiB): a larger file is no picture a session saved.
constexpr std::uint64_t saved_picture_limit = std::uint64_t{1} << 20;

// What the source file is, told by its first bytes and its size before anything
// reads further, so a huge or endless file is refused at once.
enum class source_kind { unreadable, not_regular, session, picture, neither };

// A save writes one of these: a PCX's first byte, a PNG's or a GIF's signature.
bool starts_a_picture(const std::uint8_t* head, std::size_t got) {
  static constexpr std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (got >= 1 && head[0] == 10) return true;
  if (got >= sizeof png && std::memcmp(head, png, sizeof png) == 0) return true;
  return got >= 6 &&
         (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0);
}

// The kind of the file at source; for a picture, the hash of its bytes in *hash.
source_kind look_at_source(const char* source, std::uint64_t* hash) {
  std::int16_t opened = 0;
  errno = 0;
  std::FILE* file = open_regular_stream(source, &opened);
  if (file == nullptr) {
    if (errno == 0) errno = EIO;
    return opened == 2 ? source_kind::not_regular : source_kind::unreadable;
  }
  static std::array<std::uint8_t, file_read_buffer_bytes> buffer;
  std::size_t got = std::fread(buffer.data(), 1, session::magic.size(), file);
  source_kind kind = source_kind::neither;
  struct stat st;
  if (got == session::magic.size() &&
      std::memcmp(buffer.data(), session::magic.data(), got) == 0) {
    kind = source_kind::session;
  } else if (starts_a_picture(buffer.data(), got) && fstat(fileno(file), &st) == 0 &&
             static_cast<std::uint64_t>(st.st_size) <= saved_picture_limit) {
    kind = source_kind::picture;
    // Read no further than the limit, should the file grow meanwhile.
    std::uint64_t h = byte_hash(byte_hash_start, buffer.data(), got);
    std::uint64_t total = got;
    while (total <= saved_picture_limit &&
           (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
      h = byte_hash(h, buffer.data(), got);
      total += got;
    }
    if (std::ferror(file) != 0) {
      kind = source_kind::unreadable;
      if (errno == 0) errno = EIO;
    } else if (total > saved_picture_limit) {
      kind = source_kind::neither;
    }
    *hash = h;
  } else if (std::ferror(file) != 0) {
    kind = source_kind::unreadable;
    if (errno == 0) errno = EIO;
  }
  const int error = errno;
  std::fclose(file);
  errno = error;
  return kind;
}

// The newest kept session that saved exactly the bytes hashed, and which of its
// saves that was; 0 when none did.
int find_saving_session(std::uint64_t hash, char (&path)[session::store_path_size]) {
  static char dir[session::store_path_size];
  static session::session_walk walk;
  static session::summary s;
  session::start_session_walk(walk, find_sessions_dir(dir) ? dir : "");
  while (session::walk_next_session(walk, &s, true, hash)) {
    if (walk.read && s.save_found > 0) {
      std::memcpy(path, walk.path, sizeof path);
      return s.save_found;
    }
  }
  return 0;
}

}  // namespace

void keep_sessions_in(const char* dir) { sessions_dir_given = dir; }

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
  session::finish_recording();
  return status;
}

bool find_named_session(const char* which, bool pictures,
                        char (&path)[session::store_path_size], int* save) {
  *save = 0;
  static char dir[session::store_path_size];
  if (!find_sessions_dir(dir)) dir[0] = '\0';
  if (!pictures || session::names_kept_number(which)) {
    if (session::find_session(dir, which, path)) return true;
    if (which == nullptr) {
      std::fputs("duvo: no session kept to replay\n", stderr);
    } else {
      std::fprintf(stderr, "duvo: no such session: %s\n", which);
    }
    return false;
  }
  std::uint64_t hash = 0;
  const source_kind kind = look_at_source(which, &hash);
  if (kind == source_kind::unreadable || kind == source_kind::not_regular) {
    std::fprintf(
        stderr, "duvo: cannot read %s: %s\n", which,
        kind == source_kind::not_regular ? "not a regular file" : std::strerror(errno));
    return false;
  }
  if (kind == source_kind::session) {
    std::snprintf(path, sizeof path, "%s", which);
    return true;
  }
  if (kind == source_kind::picture) *save = find_saving_session(hash, path);
  if (*save > 0) return true;
  std::fprintf(stderr,
               "duvo: %s is neither a session file nor a picture that a kept session "
               "saved\n",
               which);
  return false;
}

int run_replay(const char* which, int speed) {
  if (!device_records()) {
    std::fputs("duvo: this program cannot replay a session\n", stderr);
    return exit_usage;
  }
  static char path[session::store_path_size];
  int save = 0;
  if (!find_named_session(which, false, path, &save)) return exit_usage;
  session::replay_options options;
  options.speed = speed;
  // A seek back plays the run again from its start, unseen up to the moment asked.
  for (;;) {
    if (!session::start_replay(path, options)) return refuse_session(path);
    static char picture[session::name_limit + 1];
    const bool named = session::replay_picture(picture);
    const int status = run_program(named ? picture : nullptr);
    const bool again = session::replay_restart(&options.skip_to_us, &options.speed);
    session::finish_replay();
    if (!again) return status;
    // The quit the seek brought about is the replay's own, not the user's.
    reset_kit();
  }
}

int list_kept_sessions() {
  static char dir[session::store_path_size];
  static session::session_walk walk;
  static session::summary s;
  session::start_session_walk(walk, find_sessions_dir(dir) ? dir : "");
  while (session::walk_next_session(walk, &s)) {
    if (walk.number == 1) {
      std::printf("%-4s %-19s %-9s %s\n", "No.", "Started", "Length", "Pictures");
    }
    if (!walk.read) {
      std::printf("%-4d %s: %s\n", walk.number, walk.name,
                  s.refused == session::empty_session ? "empty, no run recorded"
                                                      : "not a session file");
      continue;
    }
    char started[32] = "?";
    const std::time_t start = static_cast<std::time_t>(s.start);
    std::tm local{};
    if (localtime_r(&start, &local) == nullptr ||
        std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S", &local) == 0) {
      std::memcpy(started, "?", 2);
    }
    char length[32] = "cut short";
    if (s.ended) {
      const unsigned long long seconds = s.length_us / 1000000;
      std::snprintf(length, sizeof length, "%llu:%02llu:%02llu", seconds / 3600,
                    seconds / 60 % 60, seconds % 60);
    }
    std::printf("%-4d %-19s %-9s", walk.number, started, length);
    if (s.loaded[0] != '\0') std::printf(" loaded %s", s.loaded);
    if (s.saved[0] != '\0') std::printf("%s saved %s", s.loaded[0] ? ";" : "", s.saved);
    std::fputs("\n", stdout);
  }
  if (walk.number == 0) std::fputs("No sessions kept.\n", stdout);
  return exit_quit;
}

}  // namespace duvo
