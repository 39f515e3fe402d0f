// The state directory: found from the environment, made on first use.
#include "shell/state_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace duvo {
namespace {

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// The user's home: $HOME when absolute, else the password database's entry.
const char* home_dir() {
  const char* home = std::getenv("HOME");
  if (absolute(home)) return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && absolute(entry->pw_dir) ? entry->pw_dir : nullptr;
}

bool fits(int written, std::size_t size) {
  return written > 0 && static_cast<std::size_t>(written) < size;
}

}  // namespace

bool find_state_dir(char (&path)[state_path_size]) {
  // A relative XDG_STATE_HOME is to be ignored, as the base directory rules say.
  const char* state_home = std::getenv("XDG_STATE_HOME");
  if (absolute(state_home)) {
    return fits(std::snprintf(path, sizeof path, "%s/duvo", state_home), sizeof path);
  }
  const char* home = home_dir();
  if (home == nullptr) return false;
  return fits(std::snprintf(path, sizeof path, "%s/.local/state/duvo", home),
              sizeof path);
}

int make_state_dir(const char* path) {
  static char partial[state_path_size];
  if (std::snprintf(partial, sizeof partial, "%s", path) < 0 ||
      std::strlen(path) >= sizeof partial) {
    return ENAMETOOLONG;
  }
  // Each missing component in turn, from the top; existing ones are left as they are.
  for (char* slash = std::strchr(partial + 1, '/'); slash != nullptr;
       slash = std::strchr(slash + 1, '/')) {
    *slash = '\0';
    if (mkdir(partial, 0700) != 0 && errno != EEXIST) return errno;
    *slash = '/';
  }
  if (mkdir(partial, 0700) != 0 && errno != EEXIST) return errno;
  struct stat info;
  if (stat(partial, &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (access(partial, W_OK | X_OK) != 0) return errno;
  return 0;
}

}  // namespace duvo
