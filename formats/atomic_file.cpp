// The temporary-file-and-rename writer behind every picture save.
#include "formats/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/byte_hash.h"
#include "state/budgets.h"

namespace duvo {

namespace {

using path_buffer = std::array<char, atomic_file_path_limit>;

// The file being written: its descriptor (-1: none), the temporary and final names.
int file_fd = -1;
bool file_ok = false;
path_buffer temp_name;
path_buffer final_name;
// A fixed buffer in front of the temporary file.
std::array<std::uint8_t, file_write_buffer_bytes> out_buffer;
// The hash of every byte written to the file begun (byte_hash.h).
std::uint64_t bytes_hash = byte_hash_start;
std::size_t out_used = 0;

// Files no save may replace, by device and inode.
struct file_identity {
  bool used;
  dev_t device;
  ino_t inode;
};
std::array<file_identity, atomic_file_protected_slots> protected_files = {};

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
  out_used = 0;
  return ok;
}

// The mode a new file gets from open(): 0666 less the umask.
mode_t ordinary_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool is_protected(const struct stat& st) {
  for (const file_identity& f : protected_files) {
    if (f.used && f.device == st.st_dev && f.inode == st.st_ino) return true;
  }
  return false;
}

// Follows the links at the end of name into target, so the file they lead to is the
// one replaced and the links stay. *exists says whether that file is there (st then
// describes it); a dangling link leads to the file it names. False when the name
// cannot be followed (too many links, too long) or leads to anything but a regular
// file or nothing.
bool resolve_target(const char* name, path_buffer& target, struct stat* st,
                    bool* exists) {
  static path_buffer link;
  const std::size_t length = std::strlen(name);
  if (length == 0 || length >= target.size() || name[length - 1] == '/') return false;
  std::memcpy(target.data(), name, length + 1);
  for (int hops = 0;; ++hops) {
    if (::lstat(target.data(), st) != 0) {
      *exists = false;
      return errno == ENOENT;
    }
    if (!S_ISLNK(st->st_mode)) {
      *exists = true;
      return S_ISREG(st->st_mode);
    }
    if (hops == atomic_file_link_limit) return false;
    const ssize_t n = ::readlink(target.data(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return false;
    link[static_cast<std::size_t>(n)] = '\0';
    if (link[static_cast<std::size_t>(n) - 1] == '/') return false;
    // A relative link is relative to the directory that holds it.
    std::size_t keep = 0;
    if (link[0] != '/') {
      const char* slash = std::strrchr(target.data(), '/');
      keep = slash != nullptr ? static_cast<std::size_t>(slash - target.data()) + 1 : 0;
    }
    if (keep + static_cast<std::size_t>(n) >= target.size()) return false;
    std::memcpy(target.data() + keep, link.data(), static_cast<std::size_t>(n) + 1);
  }
}

// Whether what is at the target now may be replaced: nothing, or a regular file
// that is not protected.
bool replaceable(const char* target) {
  struct stat st;
  if (::lstat(target, &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode) && !is_protected(st);
}

}  // namespace

// The new name reaches the disk only once its directory is synced. A directory
// that cannot be synced (some file systems refuse) does not undo the save.
void sync_directory_of(const char* path) {
  static path_buffer dir;
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    std::memcpy(dir.data(), ".", 2);
  } else {
    const std::size_t n =
        std::max<std::size_t>(static_cast<std::size_t>(slash - path), 1);
    std::memcpy(dir.data(), path, n);
    dir[n] = '\0';
  }
  int fd;
  do fd = ::open(dir.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool atomic_file_begin(const char* name) {
  atomic_file_abandon();
  if (name == nullptr) return false;
  struct stat old;
  bool exists = false;
  if (!resolve_target(name, final_name, &old, &exists)) return false;
  if (exists && is_protected(old)) return false;
  const int length =
      std::snprintf(temp_name.data(), temp_name.size(), "%s.XXXXXX", final_name.data());
  if (length < 0 || static_cast<std::size_t>(length) >= temp_name.size()) return false;
  file_fd = ::mkostemp(temp_name.data(), O_CLOEXEC);
  if (file_fd < 0) return false;
  out_used = 0;
  bytes_hash = byte_hash_start;
  file_ok = true;
  // The owner and group first, since a change of owner may clear mode bits. Where
  // the process may not give the file away (EPERM), or the ids cannot be mapped
  // here (EINVAL), the new file stays ours.
  if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
      ::fchown(file_fd, old.st_uid, old.st_gid) != 0 && errno != EPERM &&
      errno != EINVAL) {
    file_ok = false;
  }
  // Only the permission bits carry over: no setuid, setgid or sticky bit.
  const mode_t mode = exists ? (old.st_mode & 0777) : ordinary_mode();
  if (::fchmod(file_fd, mode) != 0) file_ok = false;
  return true;
}

bool atomic_file_write(void*, const std::uint8_t* bytes, std::size_t size) {
  if (file_fd < 0 || !file_ok) return false;
  while (size > 0) {
    if (out_used == out_buffer.size() && !flush_buffer()) return file_ok = false;
    const std::size_t n = std::min(size, out_buffer.size() - out_used);
    std::memcpy(out_buffer.data() + out_used, bytes, n);
    bytes_hash = byte_hash(bytes_hash, bytes, n);
    out_used += n;
    bytes += n;
    size -= n;
  }
  return true;
}

bool atomic_file_commit() {
  if (file_fd < 0) return false;
  bool ok = file_ok && flush_buffer() && ::fsync(file_fd) == 0;
  ok = (::close(file_fd) == 0) && ok;
  file_fd = -1;
  // Looked at again just before: something may have taken the name meanwhile.
  if (ok) ok = replaceable(final_name.data());
  if (ok) ok = ::rename(temp_name.data(), final_name.data()) == 0;
  if (!ok) {
    ::unlink(temp_name.data());
    return false;
  }
  sync_directory_of(final_name.data());
  return true;
}

void atomic_file_abandon() {
  if (file_fd < 0) return;
  ::close(file_fd);
  file_fd = -1;
  ::unlink(temp_name.data());
}

void atomic_file_protect(int slot, const char* name) {
  if (slot < 0 || slot >= atomic_file_protected_slots) return;
  file_identity& f = protected_files[static_cast<std::size_t>(slot)];
  struct stat st;
  f.used = name != nullptr && ::stat(name, &st) == 0;
  if (f.used) {
    f.device = st.st_dev;
    f.inode = st.st_ino;
  }
}

std::uint64_t atomic_file_hash() { return bytes_hash; }

}  // namespace duvo
