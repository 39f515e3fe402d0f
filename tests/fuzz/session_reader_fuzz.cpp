// The session reader's fuzz entry: any bytes, read as a session file. The reader
// must never read past what it holds nor crash; a file it accepts must read again,
// block by block, as its check read it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sessions/session_reader.h"

namespace {

char path[64];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (path[0] == '\0')
    std::snprintf(path, sizeof path, "/tmp/duvo-session-fuzz-%d", getpid());
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  duvo::session::summary found;
  if (duvo::session::reader_open(path, &found, true, 0)) {
    int blocks = 0;
    while (duvo::session::reader_next_block()) {
      for (int s = 0; s < duvo::session::stream_count; ++s) {
        const duvo::session::cursor& c =
            duvo::session::reader_stream(static_cast<duvo::session::stream>(s));
        // Every stream lies within the block just read.
        if (c.at > c.end) std::abort();
      }
      ++blocks;
    }
    if (found.ended && blocks == 0) std::abort();
    duvo::session::reader_close();
  }
  unlink(path);
  return 0;
}
