// The wrappers of open, write and fdatasync for the sessions' tests: a file is a
// session file by its name, as the store names them.
#include "tests/sessions/session_file_faults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "sessions/session_store.h"

namespace duvo::testing {

// Holds one set of faults and counts for the whole process, made on first call. The wrappers below
// read and update it through this reference, so what a test assigns here takes effect at the next
// call.
session_file_faults& session_faults() {
  static session_file_faults faults;
  return faults;
}

}  // namespace duvo::testing

namespace {

bool session_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return duvo::session::session_order(slash != nullptr ? slash + 1 : path) != 0;
}

// A write or sync has only a descriptor, so the name is recovered from its link under
// /proc/self/fd and judged as open judges a path.
bool session_fd(int fd) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  // readlink adds no terminator, hence the byte kept back for it.
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) return false;
  target[n] = '\0';
  return session_name(target);
}

// Whether the next of counted calls is to fail: after `before` calls succeeded.
bool fails_now(int before, int done) { return before >= 0 && done >= before; }

}  // namespace

// With --wrap, the linker sends calls of open to __wrap_open, while __real_open reaches the
// library's own.
extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
    if ((flags & O_CREAT) != 0 && session_name(path)) {
      duvo::testing::session_file_faults& f = duvo::testing::session_faults();
      // Counted before the fault is applied, so refused tries count too: with failing_creates 1, a
      // refusal and a successful retry leave creates at 2.
      ++f.creates;
      if (f.failing_creates > 0) {
        --f.failing_creates;
        errno = f.create_error;
        return -1;
      }
    }
  }
  // Without a creating flag, mode stays 0 and open ignores it.
  return __real_open(path, flags, mode);
}

extern "C" ssize_t __real_write(int fd, const void* bytes, size_t size);
extern "C" ssize_t __wrap_write(int fd, const void* bytes, size_t size) {
  if (session_fd(fd)) {
    duvo::testing::session_file_faults& f = duvo::testing::session_faults();
    // A refused write returns before the count rises, so once the limit is reached every later
    // write to a session file fails too, until the faults are reset.
    if (fails_now(f.writes_before_failure, f.writes)) {
      errno = f.write_error;
      return -1;
    }
    ++f.writes;
  }
  return __real_write(fd, bytes, size);
}

extern "C" int __real_fdatasync(int fd);
extern "C" int __wrap_fdatasync(int fd) {
  if (session_fd(fd)) {
    duvo::testing::session_file_faults& f = duvo::testing::session_faults();
    struct stat st;
    // The size is noted before the sync can fail; -1 stands for a size fstat could not give.
    f.synced_sizes.push_back(fstat(fd, &st) == 0 ? st.st_size : -1);
    // Less one, as this sync is already in the list: with syncs_before_failure 1, the first gives
    // 0 and passes, the second gives 1 and fails.
    if (fails_now(f.syncs_before_failure,
                  static_cast<int>(f.synced_sizes.size()) - 1)) {
      errno = f.sync_error;
      return -1;
    }
  }
  return __real_fdatasync(fd);
}
