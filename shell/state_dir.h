// Where duvo keeps what it must not lose between runs: $XDG_STATE_HOME/duvo, or
// ~/.local/state/duvo when that is unset, empty or not an absolute path.
#pragma once

#include <cstddef>

namespace duvo {

constexpr std::size_t state_path_size = 4096;

// Fills path with the state directory's name; false when there is no home to put
// it in, or the name does not fit.
bool find_state_dir(char (&path)[state_path_size]);
// Creates the directory at path, and any missing parents, with mode 0700. Returns 0
// when it is a directory that can be written, else the reason as an errno value.
int make_state_dir(const char* path);

}  // namespace duvo
