// One hash of a frame as shown, the same in every build: what the cross-build checker
// and the page's test hook note at each frame presented, to compare them one by one.
#pragma once

#include <cstdint>

namespace duvo::session {

// The canvas page, the prompt's page, the palette in force, which page is shown and
// whether the cursor is, hashed with byte_hash.
std::uint64_t frame_hash();

// Notes each frame as it is presented: true when it differs from the last one noted,
// its hash in *hash. A frame presented again unchanged (the cursor hidden and shown
// again around a copy the page asked for, which a replay never makes) shows nothing
// new, so it is noted once on every build.
class frame_notes {
 public:
  bool changed(std::uint64_t* hash);

 private:
  bool any_ = false;
  std::uint64_t last_ = 0;
};

}  // namespace duvo::session
