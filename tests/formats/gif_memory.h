// GIF bytes in memory for the GIF tests: a sink that collects what an encoder
// writes, and giflib's read function over a file so collected.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace duvo::gif_memory {

using bytes = std::vector<std::uint8_t>;

inline bool to_memory(void* context, const std::uint8_t* data, std::size_t size) {
  auto& v = *static_cast<bytes*>(context);
  v.insert(v.end(), data, data + size);
  return true;
}

struct memory_source {
  const bytes* file;
  std::size_t at;
};

inline int from_memory(GifFileType* gif, GifByteType* out, int n) {
  auto* s = static_cast<memory_source*>(gif->UserData);
  const std::size_t k = std::min<std::size_t>(n, s->file->size() - s->at);
  std::memcpy(out, s->file->data() + s->at, k);
  s->at += k;
  return static_cast<int>(k);
}

}  // namespace duvo::gif_memory
