// Appending blocks to the session file: one write() each, so a crash leaves the
// file ending at a whole block.
#include "sessions/session_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "formats/byte_hash.h"

namespace duvo::session {
namespace {

// Gathers bytes per stream in memory and appends them to the session file as blocks, each led by
// its length and a hash. writer_put fills the buffers, writer_flush packs them into block for
// write_all, and writer_sync then pushes the file to the disk. The state is file-wide, so one file
// is open at a time. The first failure stays in first_error and stops later writes until
// writer_begin or writer_discard clears it.
int fd = -1;
int first_error = 0;
std::uint64_t written = 0;

std::array<std::array<std::uint8_t, 100 * 1024>, stream_count> gathered;
std::array<std::size_t, stream_count> used{};
std::array<std::uint8_t, session_block_bytes> block;

void put_u16(std::uint8_t* at, std::uint16_t v) {
  // Low byte first whatever the machine's own order: 0x1234 is stored as 34 12.
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void put_u32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put_u64(std::uint8_t* at, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool write_all(const std::uint8_t* bytes, std::size_t size) {
  // After a write cut short, a further block would not start where the lengths say, so one failure
  // refuses all that follow.
  if (fd < 0 || first_error != 0) return false;
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      first_error = n < 0 ? errno : EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
    written += static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace

int writer_begin(const char* path, std::int64_t start_seconds) {
  writer_close();
  first_error = 0;
  written = 0;
  // O_EXCL refuses an existing file, so the unlink below can only remove one created here.
  fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  std::array<std::uint8_t, header_bytes> header{};
  std::memcpy(header.data(), magic.data(), magic.size());
  put_u16(header.data() + 8, version);
  put_u16(header.data() + 10, 0);
  put_u64(header.data() + 12, static_cast<std::uint64_t>(start_seconds));
  if (!write_all(header.data(), header.size())) {
    const int error = first_error;
    writer_close();
    ::unlink(path);
    return error;
  }
  return 0;
}

bool writer_open() { return fd >= 0; }

bool writer_room(stream s, std::size_t size) {
  return used[s] + size <= stream_capacity[s];
}

void writer_put(stream s, const std::uint8_t* bytes, std::size_t size) {
  if (size == 0 || !writer_room(s, size)) return;
  std::memcpy(gathered[s].data() + used[s], bytes, size);
  used[s] += size;
}

bool writer_flush() {
  std::size_t total = 0;
  for (std::size_t u : used) total += u;
  if (total == 0) return first_error == 0;
  std::size_t at = block_header_bytes;
  // Empty streams get a length too, so the lengths stand in stream order without any stream
  // numbers.
  for (std::size_t u : used) at += put_varint(block.data() + at, u);
  for (int s = 0; s < stream_count; ++s) {
    std::memcpy(block.data() + at, gathered[s].data(), used[s]);
    at += used[s];
  }
  const std::size_t payload = at - block_header_bytes;
  put_u32(block.data(), static_cast<std::uint32_t>(payload));
  put_u32(block.data() + 4,
          static_cast<std::uint32_t>(
              byte_hash(byte_hash_start, block.data() + block_header_bytes, payload)));
  // Emptied before the write: a block that fails is dropped, not tried again.
  used.fill(0);
  return write_all(block.data(), at);
}

bool writer_sync() {
  if (!writer_flush()) return false;
  // EINVAL says this kind of file cannot be synced, which does not count as a failure.
  if (::fdatasync(fd) != 0 && errno != EINVAL) {
    first_error = errno;
    return false;
  }
  return true;
}

void writer_close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void writer_discard() {
  used.fill(0);
  first_error = 0;
  written = 0;
}

std::uint64_t writer_size() {
  // Leaves out the next block's header and lengths, so a flush adds a little more than this.
  std::uint64_t size = written;
  for (std::size_t u : used) size += u;
  return size;
}

int writer_error() { return first_error; }

}  // namespace duvo::session
