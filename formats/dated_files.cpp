// Dated files in a directory: one reading of their names, one newest-first list, one
// search for a free name and one pruning, shared by the kept canvases and sessions.
#include "formats/dated_files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace duvo {
namespace {

// Names taken in one second before giving up: -2 up to -999.
constexpr int suffix_limit = 999;

// Reads exactly count decimal digits from text into value.
bool read_digits(const char*& text, int count, std::uint64_t& value) {
  for (int i = 0; i < count; ++i, ++text) {
    if (*text < '0' || *text > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(*text - '0');
  }
  return true;
}

// Puts name at its place in list by order, newest first; the oldest past the end
// drops out.
void note(dated_list& list, std::uint64_t order,
          std::uint64_t (&orders)[dated_files_seen], const char* name) {
  ++list.matching;
  int at = list.found;
  while (at > 0 && orders[at - 1] < order) --at;
  if (at >= dated_files_seen) return;
  const int last = list.found < dated_files_seen ? list.found : dated_files_seen - 1;
  for (int i = last; i > at; --i) {
    orders[i] = orders[i - 1];
    std::memcpy(list.names[i], list.names[i - 1], dated_name_size);
  }
  orders[at] = order;
  std::snprintf(list.names[at], dated_name_size, "%s", name);
  if (list.found < dated_files_seen) ++list.found;
}

}  // namespace

std::uint64_t dated_order(const dated_kind& kind, const char* name) {
  const std::size_t prefix = std::strlen(kind.prefix);
  if (std::strncmp(name, kind.prefix, prefix) != 0) return 0;
  const char* text = name + prefix;
  std::uint64_t stamp = 0;
  if (!read_digits(text, 8, stamp) || *text++ != '-' || !read_digits(text, 6, stamp)) {
    return 0;
  }
  // No suffix is the first of its second; -2 .. -999 follow it, without leading 0s.
  std::uint64_t suffix = 1;
  if (*text == '-') {
    ++text;
    if (*text < '1' || *text > '9') return 0;
    suffix = 0;
    for (int digits = 0; digits < 3 && *text >= '0' && *text <= '9'; ++digits) {
      suffix = suffix * 10 + static_cast<std::uint64_t>(*text++ - '0');
    }
    if (suffix < 2) return 0;
  }
  if (std::strcmp(text, kind.extension) != 0) return 0;
  return stamp * 1000 + suffix;
}

bool list_dated(const char* dir, const dated_kind& kind, dated_list& list) {
  list.found = 0;
  list.matching = 0;
  static std::uint64_t orders[dated_files_seen];
  DIR* listing = opendir(dir);
  if (listing == nullptr) return false;
  while (const dirent* entry = readdir(listing)) {
    const std::uint64_t order = dated_order(kind, entry->d_name);
    if (order != 0 && std::strlen(entry->d_name) < dated_name_size) {
      note(list, order, orders, entry->d_name);
    }
  }
  closedir(listing);
  return true;
}

int take_dated_name(const char* dir, const dated_kind& kind, std::time_t when,
                    dated_taker take, const void* context, char* path,
                    std::size_t size) {
  std::tm local{};
  char stamp[32];
  if (localtime_r(&when, &local) == nullptr ||
      std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local) == 0) {
    return EINVAL;
  }
  for (int n = 1; n <= suffix_limit; ++n) {
    const int written = n == 1 ? std::snprintf(path, size, "%s/%s%s%s", dir,
                                               kind.prefix, stamp, kind.extension)
                               : std::snprintf(path, size, "%s/%s%s-%d%s", dir,
                                               kind.prefix, stamp, n, kind.extension);
    if (written < 0 || static_cast<std::size_t>(written) >= size) return ENAMETOOLONG;
    const int error = take(path, context);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

void prune_dated(const char* dir, const dated_kind& kind, const char* keep, int count,
                 std::uint64_t bytes) {
  static dated_list list;
  if (!list_dated(dir, kind, list)) return;
  // Which of the newest stay, newest first: the one to keep, and the others while
  // there is room for them in number and in bytes.
  static bool stays[dated_files_seen];
  static char path[4096];
  std::uint64_t total = 0;
  int others = 0;
  for (int i = 0; i < list.found; ++i) {
    const bool mine = keep != nullptr && std::strcmp(list.names[i], keep) == 0;
    std::uint64_t size = 0;
    struct stat info;
    if (bytes != 0 &&
        std::snprintf(path, sizeof path, "%s/%s", dir, list.names[i]) <
            static_cast<int>(sizeof path) &&
        stat(path, &info) == 0) {
      size = static_cast<std::uint64_t>(info.st_size);
    }
    stays[i] = mine || (others < count - 1 && (bytes == 0 || total + size <= bytes));
    if (stays[i] && !mine) ++others;
    if (stays[i]) total += size;
  }
  // Every other file of the kind goes, those too old to be listed as well.
  DIR* listing = opendir(dir);
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    if (dated_order(kind, entry->d_name) == 0) continue;
    bool stay = keep != nullptr && std::strcmp(entry->d_name, keep) == 0;
    for (int i = 0; i < list.found && !stay; ++i) {
      stay = stays[i] && std::strcmp(list.names[i], entry->d_name) == 0;
    }
    if (!stay && std::snprintf(path, sizeof path, "%s/%s", dir, entry->d_name) <
                     static_cast<int>(sizeof path)) {
      unlink(path);
    }
  }
  closedir(listing);
}

}  // namespace duvo
