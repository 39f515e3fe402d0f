// The directory syncs of this test program, seen through a wrapper of fsync (the
// shell's tests are linked with --wrap=fsync), so a test can tell which names had
// reached the disk.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace duvo::testing {

// Forgets every sync seen so far.
void forget_directory_syncs();
// The names (sorted, without . and ..) that the directory at dir held when it was
// last synced; false when it was not synced since forget_directory_syncs().
bool names_at_last_sync(const std::filesystem::path& dir,
                        std::vector<std::string>* names);

}  // namespace duvo::testing
