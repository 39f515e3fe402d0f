// Every fsync of the shell's tests: a directory's names are noted as it is synced.
#include "tests/shell/directory_syncs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

struct directory_sync {
  // Device and inode identify the directory, since fsync is given a descriptor and no path; a
  // lookup then matches however the path is spelled.
  dev_t device;
  ino_t inode;
  std::vector<std::string> names;
};
std::vector<directory_sync> syncs;

}  // namespace

extern "C" int __real_fsync(int fd);
extern "C" int __wrap_fsync(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    directory_sync sync{st.st_dev, st.st_ino, {}};
    // closedir() also closes the descriptor under the listing, so it gets a duplicate and fd stays
    // open for the real fsync.
    if (DIR* listing = fdopendir(dup(fd))) {
      // The duplicate shares its read position with fd; without this, names already read through
      // fd would be missed.
      rewinddir(listing);
      while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") sync.names.push_back(name);
      }
      closedir(listing);
    }
    std::sort(sync.names.begin(), sync.names.end());
    syncs.push_back(sync);
  }
  return __real_fsync(fd);
}

namespace duvo::testing {

void forget_directory_syncs() { syncs.clear(); }

bool names_at_last_sync(const std::filesystem::path& dir,
                        std::vector<std::string>* names) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return false;
  // Newest first: a directory synced holding a, then again holding a and b, gives a and b.
  for (auto s = syncs.rbegin(); s != syncs.rend(); ++s) {
    if (s->device == st.st_dev && s->inode == st.st_ino) {
      *names = s->names;
      return true;
    }
  }
  return false;
}

}  // namespace duvo::testing
