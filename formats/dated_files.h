// Files named for the second they were made, kept in a directory with the newest
// kept: PREFIX-YYYYMMDD-HHMMSS EXTENSION, a second's later ones with -2 up to -999
// before the extension. The kept canvases and the recorded sessions are such files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

#include "state/budgets.h"

namespace duvo {

// One kind of dated file: "unsaved-" and ".pcx", say.
struct dated_kind {
  const char* prefix;
  const char* extension;
};

// The order of a file name of that kind (later is larger), 0 when it is not one.
std::uint64_t dated_order(const dated_kind& kind, const char* name);

// The newest files of a kind in a directory, newest first: at most dated_files_seen
// names, each shorter than dated_name_size; matching counts every one found.
constexpr std::size_t dated_name_size = 256;
struct dated_list {
  int found = 0;
  long matching = 0;
  char names[dated_files_seen][dated_name_size] = {};
};
// Fills list from dir; false (list empty) when dir cannot be read.
bool list_dated(const char* dir, const dated_kind& kind, dated_list& list);

// Tries to take path, a free name so far: 0 once taken, EEXIST when the name is in
// use (the next is tried), else the errno value that ends the search.
using dated_taker = int (*)(const char* path, const void* context);
// Takes the first free name of the kind in dir for the second when: fills path with
// it and returns 0, or the errno value (EEXIST once all 999 of the second are taken,
// ENAMETOOLONG when path cannot hold one).
int take_dated_name(const char* dir, const dated_kind& kind, std::time_t when,
                    dated_taker take, const void* context, char* path,
                    std::size_t size);

// Removes the oldest files of the kind in dir until count are left, and while those
// left take more than bytes (0: no bound); the one called keep (a name in dir)
// always stays and is counted among them, whatever its name's date says.
void prune_dated(const char* dir, const dated_kind& kind, const char* keep, int count,
                 std::uint64_t bytes);

}  // namespace duvo
