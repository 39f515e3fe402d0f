/*
 * Chains two pages, the palette and two state bytes into one running hash, which frame_notes
 * compares with its last.
 */
#include "sessions/frame_hash.h"

#include "formats/byte_hash.h"
#include "kit/kit.h"

namespace duvo::session {

std::uint64_t frame_hash() {
  std::uint64_t h = byte_hash_start;
  h = byte_hash(h, page_pixels(0), page_size);
  h = byte_hash(h, page_pixels(2), page_size);
  h = byte_hash(h, palette_in_force(), 768);
  const std::uint8_t extra[2] = {static_cast<std::uint8_t>(visual_page()),
                                 static_cast<std::uint8_t>(cursor_shown() ? 1 : 0)};
  return byte_hash(h, extra, sizeof extra);
}

bool frame_notes::changed(std::uint64_t* hash) {
  const std::uint64_t h = frame_hash();
  // Without any_, a first frame hashing to 0 would pass for a repeat; *hash stays unwritten on
  // this path.
  if (any_ && h == last_) return false;
  any_ = true;
  last_ = h;
  *hash = h;
  return true;
}

}  // namespace duvo::session
