// Naming, finding and pruning the kept sessions.
#include "sessions/session_store.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sessions/session_writer.h"

namespace duvo::session {
namespace {

// Turns a directory of session files into a list ordered by the time and number in their names,
// not by file times. scan fills the shared array scanned, with session_order as both filter and
// sort key; prune_sessions, list_sessions and find_session each scan anew and work from that
// array. new_session_file builds names of the same form and leaves creating the file to
// writer_begin.
constexpr char prefix[] = "session-";
constexpr char extension[] = ".duvo";
constexpr int suffix_limit = 999;

// Adds to value without clearing it, so two calls join their digits: 12 and then 34 give 1234.
// text moves along past the digits read.
bool digits(const char*& text, int count, std::uint64_t& value) {
  for (int i = 0; i < count; ++i, ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(*text - '0');
  }
  return true;
}

struct found_session {
  std::uint64_t order;
  char name[256];
};

// Every session in dir, newest first, in a list as long as the directory may hold
// before pruning (a few runs over the limit at most; more are simply not seen).
constexpr int scan_capacity = 4 * session_limit;
std::array<found_session, scan_capacity> scanned;

// Sorts by insertion as the entries come, since readdir promises no order. A directory that cannot
// be opened counts as empty.
int scan(const char* dir) {
  DIR* listing = opendir(dir);
  if (listing == nullptr) return 0;
  int found = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::uint64_t order = session_order(entry->d_name);
    if (order == 0 || std::strlen(entry->d_name) >= sizeof scanned[0].name) continue;
    int at = found;
    while (at > 0 && scanned[at - 1].order < order) --at;
    if (at >= scan_capacity) continue;
    // In a full list the oldest entry is shifted out; otherwise the shift opens a new place at the
    // end.
    const int last = found < scan_capacity ? found : scan_capacity - 1;
    for (int i = last; i > at; --i) scanned[i] = scanned[i - 1];
    scanned[at].order = order;
    std::snprintf(scanned[at].name, sizeof scanned[at].name, "%s", entry->d_name);
    if (found < scan_capacity) ++found;
  }
  closedir(listing);
  return found;
}

}  // namespace

// 0 means not a session name; a proper name gives at least 1, since its suffix does.
std::uint64_t session_order(const char* name) {
  if (std::strncmp(name, prefix, sizeof prefix - 1) != 0) return 0;
  const char* text = name + sizeof prefix - 1;
  std::uint64_t stamp = 0;
  if (!digits(text, 8, stamp) || *text++ != '-' || !digits(text, 6, stamp)) return 0;
  std::uint64_t suffix = 1;
  if (*text == '-') {
    ++text;
    if (*text < '1' || *text > '9') return 0;
    suffix = 0;
    for (int n = 0; n < 3 && *text >= '0' && *text <= '9'; ++n) {
      suffix = suffix * 10 + static_cast<std::uint64_t>(*text++ - '0');
    }
    // A plain name already counts as suffix 1, so "-1" is refused and no two names share an order.
    if (suffix < 2) return 0;
  }
  if (std::strcmp(text, extension) != 0) return 0;
  // The suffix has three digits at most, so it never reaches the stamp: a plain name ends in 001
  // and its "-2" sibling in 002. Seventeen digits fit in 64 bits.
  return stamp * 1000 + suffix;
}

int new_session_file(const char* dir, std::time_t start,
                     char (&path)[store_path_size]) {
  std::tm local{};
  char stamp[32];
  if (localtime_r(&start, &local) == nullptr ||
      std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local) == 0) {
    return EINVAL;
  }
  for (int n = 1; n <= suffix_limit; ++n) {
    const int written = n == 1 ? std::snprintf(path, sizeof path, "%s/%s%s%s", dir,
                                               prefix, stamp, extension)
                               : std::snprintf(path, sizeof path, "%s/%s%s-%d%s", dir,
                                               prefix, stamp, n, extension);
    if (written < 0 || static_cast<std::size_t>(written) >= sizeof path) {
      return ENAMETOOLONG;
    }
    const int error = writer_begin(path, static_cast<std::int64_t>(start));
    // Only a taken name leads to the next number, so a second run in the same second gets "-2".
    // Any other answer goes to the caller, with path holding the name tried.
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// Walks from newest to oldest, so the newest sessions use up the limits first. keep may be a path,
// a bare name or nullptr.
void prune_sessions(const char* dir, const char* keep) {
  const int found = scan(dir);
  const char* slash = keep != nullptr ? std::strrchr(keep, '/') : nullptr;
  const char* kept_name = slash != nullptr ? slash + 1 : keep;
  static char path[store_path_size];
  std::uint64_t total = 0;
  int kept = 0;
  for (int i = 0; i < found; ++i) {
    if (std::snprintf(path, sizeof path, "%s/%s", dir, scanned[i].name) >=
        static_cast<int>(sizeof path)) {
      continue;
    }
    struct stat info;
    const std::uint64_t size =
        stat(path, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    const bool mine =
        kept_name != nullptr && std::strcmp(scanned[i].name, kept_name) == 0;
    // The session to keep stays whatever the limits say, and one place is held for it even when it
    // is not found. A removed file adds nothing to total: with room for 100, sizes 60, 50 and 30
    // keep the first and the third.
    if (mine ||
        (kept < session_limit - 1 && total + size <= sessions_dir_bytes_limit)) {
      if (!mine) ++kept;
      total += size;
      continue;
    }
    unlink(path);
  }
}

// Entries of names past the returned count are left as they were.
int list_sessions(const char* dir, char (&names)[session_limit][256]) {
  const int found = scan(dir);
  const int n = found < session_limit ? found : session_limit;
  for (int i = 0; i < n; ++i) std::memcpy(names[i], scanned[i].name, sizeof names[i]);
  return n;
}

// which is a number counted from the newest, a path, or nullptr for the newest. A path is copied
// without a look at whether it exists, and an empty string fails.
bool find_session(const char* dir, const char* which, char (&path)[store_path_size]) {
  bool number = which != nullptr && *which != '\0';
  for (const char* c = which; number && *c != '\0'; ++c)
    number = *c >= '0' && *c <= '9';
  if (which != nullptr && !number) {
    const int written = std::snprintf(path, sizeof path, "%s", which);
    return written > 0 && static_cast<std::size_t>(written) < sizeof path;
  }
  long index = 1;
  if (number) {
    // Three digits keep strtol well within range. A file named with digits alone is reached as
    // "./12".
    if (std::strlen(which) > 3) return false;
    index = std::strtol(which, nullptr, 10);
  }
  const int found = scan(dir);
  if (index < 1 || index > found || index > session_limit) return false;
  const int written =
      std::snprintf(path, sizeof path, "%s/%s", dir, scanned[index - 1].name);
  return written > 0 && static_cast<std::size_t>(written) < sizeof path;
}

}  // namespace duvo::session
