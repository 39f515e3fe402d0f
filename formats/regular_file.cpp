// Opening a file to read (a picture, a session): only a regular file, and without
// waiting.
#include "formats/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace duvo {

std::int16_t open_regular_file(const char* name, int* fd) {
  if (name == nullptr || fd == nullptr) return 1;
  struct stat st;
  if (::stat(name, &st) != 0) return 1;
  if (!S_ISREG(st.st_mode)) return 2;
  // Not blocking, so a name that changed into a FIFO never holds the program here.
  do *fd = ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  while (*fd < 0 && errno == EINTR);
  if (*fd < 0) return 1;
  if (::fstat(*fd, &st) == 0 && S_ISREG(st.st_mode)) return 0;
  ::close(*fd);
  *fd = -1;
  return 2;
}

std::FILE* open_regular_stream(const char* name, std::int16_t* result) {
  int fd = -1;
  *result = open_regular_file(name, &fd);
  if (*result != 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    *result = 1;
  }
  return file;
}

}  // namespace duvo
