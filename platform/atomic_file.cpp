// The temporary-file-and-rename writer behind every picture save.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace duvo {

namespace {

// The file being written: its descriptor (-1: none), the temporary and final names.
int file_fd = -1;
// Turns false at the first failed flush or mode change and stays so until the next begin, so
// commit cannot rename a partial file.
bool file_ok = false;
std::array<char, 4096> temp_name;
std::array<char, 4096> final_name;
// A fixed buffer in front of the temporary file.
std::array<std::uint8_t, 16 * 1024> out_buffer;
std::size_t out_used = 0;

bool write_fully(int fd, const std::uint8_t* buf, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, buf, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    buf += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool flush_buffer() {
  const bool ok = write_fully(file_fd, out_buffer.data(), out_used);
  // Emptied even after a failure, since the callers then give the file up.
  out_used = 0;
  return ok;
}

// The mode a new file gets from open(): 0666 less the umask.
mode_t ordinary_mode() {
  // umask can only be read by setting it, so the second call puts the old value back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool atomic_file_begin(const char* name) {
  atomic_file_abandon();
  if (name == nullptr || name[0] == '\0') return false;
  const int length =
      std::snprintf(temp_name.data(), temp_name.size(), "%s.XXXXXX", name);
  // The suffix adds 7 characters, so a name of 4088 still fits with its terminator and 4089 is
  // refused.
  if (length < 0 || static_cast<std::size_t>(length) >= temp_name.size()) return false;
  std::snprintf(final_name.data(), final_name.size(), "%s", name);
  file_fd = ::mkstemp(temp_name.data());
  if (file_fd < 0) return false;
  struct stat old;
  // mkstemp creates the file as 0600, so a replaced regular file's permissions are carried over
  // here.
  const mode_t mode = (::stat(name, &old) == 0 && S_ISREG(old.st_mode))
                          ? (old.st_mode & 07777)
                          : ordinary_mode();
  out_used = 0;
  file_ok = ::fchmod(file_fd, mode) == 0;
  return true;
}

bool atomic_file_write(void*, const std::uint8_t* bytes, std::size_t size) {
  if (file_fd < 0 || !file_ok) return false;
  while (size > 0) {
    // A full buffer is flushed only when more bytes come: 20000 bytes into an empty one write
    // 16384 and leave 3616 for commit.
    if (out_used == out_buffer.size() && !flush_buffer()) return file_ok = false;
    const std::size_t n = std::min(size, out_buffer.size() - out_used);
    std::memcpy(out_buffer.data() + out_used, bytes, n);
    out_used += n;
    bytes += n;
    size -= n;
  }
  return true;
}

bool atomic_file_commit() {
  if (file_fd < 0) return false;
  // Synced before the rename, so the final name never points at data still unwritten.
  bool ok = file_ok && flush_buffer() && ::fsync(file_fd) == 0;
  // close stands first so that it runs even when ok is already false.
  ok = (::close(file_fd) == 0) && ok;
  file_fd = -1;
  if (ok) ok = ::rename(temp_name.data(), final_name.data()) == 0;
  if (!ok) ::unlink(temp_name.data());
  return ok;
}

void atomic_file_abandon() {
  if (file_fd < 0) return;
  ::close(file_fd);
  file_fd = -1;
  ::unlink(temp_name.data());
}

}  // namespace duvo
