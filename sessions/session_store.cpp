// Naming, finding, listing and pruning the kept sessions, as dated files.
#include "sessions/session_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/dated_files.h"
#include "sessions/session_writer.h"

namespace duvo::session {
namespace {

// Handles the kept sessions as one kind of dated file, so taking a name, listing, ordering and
// pruning share the same prefix and suffix. Lookup by number and the walk both index a list that
// runs newest first and stop at session_limit, so they number sessions alike while the directory
// is unchanged. Each fills its own list, so a lookup made during a walk leaves the walk's names
// alone.
constexpr dated_kind kind = {"session-", ".duvo"};

// A new session's name is taken by creating its file, which never replaces one.
int begin_session_file(const char* path, const void* start) {
  return writer_begin(path, *static_cast<const std::int64_t*>(start));
}

// The sessions kept, newest first, for the walk and for find_session.
dated_list walked;
dated_list looked_up;

}  // namespace

std::uint64_t session_order(const char* name) { return dated_order(kind, name); }

int new_session_file(const char* dir, std::time_t start,
                     char (&path)[store_path_size]) {
  // begin_session_file reads this back through a void pointer as std::int64_t, so the address
  // passed must be of exactly that type, whatever std::time_t is.
  const std::int64_t seconds = static_cast<std::int64_t>(start);
  return take_dated_name(dir, kind, start, begin_session_file, &seconds, path,
                         sizeof path);
}

void prune_sessions(const char* dir, const char* keep) {
  const char* slash = keep != nullptr ? std::strrchr(keep, '/') : nullptr;
  prune_dated(dir, kind, slash != nullptr ? slash + 1 : keep, session_limit,
              sessions_dir_bytes_limit);
}

bool names_kept_number(const char* which) {
  return which != nullptr && *which != '\0' &&
         std::strspn(which, "0123456789") == std::strlen(which);
}

bool find_session(const char* dir, const char* which, char (&path)[store_path_size]) {
  if (which != nullptr && !names_kept_number(which)) {
    const int written = std::snprintf(path, sizeof path, "%s", which);
    return written > 0 && static_cast<std::size_t>(written) < sizeof path;
  }
  long index = 1;
  if (which != nullptr) {
    // At most three digits reach strtol, so the value cannot overflow. Leading zeros count: 007 is
    // session 7, but 0007 is refused.
    if (std::strlen(which) > 3) return false;
    index = std::strtol(which, nullptr, 10);
  }
  const int found = list_dated(dir, kind, looked_up) ? looked_up.found : 0;
  if (index < 1 || index > found || index > session_limit) return false;
  const int written =
      std::snprintf(path, sizeof path, "%s/%s", dir, looked_up.names[index - 1]);
  return written > 0 && static_cast<std::size_t>(written) < sizeof path;
}

void start_session_walk(session_walk& walk, const char* dir) {
  walk = session_walk{};
  walk.dir = dir;
  if (!list_dated(dir, kind, walked)) walked.found = 0;
}

bool walk_next_session(session_walk& walk, summary* s, bool look_for_hash,
                       std::uint64_t wanted_hash) {
  if (walk.number >= walked.found || walk.number >= session_limit) return false;
  // The number is raised after indexing: the first call takes names[0] and leaves number at 1, the
  // newest. The name points into walked, which the next start_session_walk fills again.
  walk.name = walked.names[walk.number++];
  if (std::snprintf(walk.path, sizeof walk.path, "%s/%s", walk.dir, walk.name) >=
      static_cast<int>(sizeof walk.path)) {
    *s = summary{};
    s->refused = not_session;
    walk.read = false;
    return true;
  }
  walk.read = reader_open(walk.path, s, look_for_hash, wanted_hash);
  reader_close();
  return true;
}

}  // namespace duvo::session
