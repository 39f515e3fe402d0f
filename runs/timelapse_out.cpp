// Refusing a time-lapse's OUT that names a file the user would lose: the picture or
// session asked about, a record of a run, a kept canvas, the title or the sheet.
#include "runs/timelapse_out.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

#include "runs/session_runs.h"
#include "sessions/session_format.h"
#include "sessions/session_reader.h"
#include "sessions/session_store.h"
#include "shell/kept_canvas.h"
#include "shell/picture_files.h"
#include "shell/state_dir.h"

namespace duvo {
namespace {

bool same_file(const struct stat& a, const char* name) {
  struct stat b;
  return name != nullptr && ::stat(name, &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// Whether one of dir's entries that order takes as its own kind is the file st.
bool dir_holds(const char* dir, std::uint64_t (*order)(const char*),
               const struct stat& st) {
  DIR* listing = opendir(dir);
  if (listing == nullptr) return false;
  static char path[session::store_path_size];
  bool found = false;
  while (!found) {
    const dirent* entry = readdir(listing);
    if (entry == nullptr) break;
    found = order(entry->d_name) != 0 &&
            std::snprintf(path, sizeof path, "%s/%s", dir, entry->d_name) <
                static_cast<int>(sizeof path) &&
            same_file(st, path);
  }
  closedir(listing);
  return found;
}

}  // namespace

const char* timelapse_out_refusal(const char* out, const char* source) {
  struct stat st;
  // Nothing there yet: nothing is lost. What cannot be written the writer says.
  if (::stat(out, &st) != 0) return nullptr;
  if (same_file(st, source)) return "the time-lapse's source";
  static char dir[session::store_path_size];
  if (find_sessions_dir(dir) && dir_holds(dir, session::session_order, st)) {
    return "a kept session";
  }
  static char state[state_path_size];
  if (find_state_dir(state) && dir_holds(state, kept_canvas_order, st)) {
    return "a kept canvas";
  }
  static char picture[picture_path_size];
  find_picture_file(sheet_file, picture);
  if (same_file(st, picture)) return "the menu sheet";
  find_picture_file(title_file, picture);
  if (same_file(st, picture)) return "the title picture";
  if (S_ISREG(st.st_mode) && session::starts_a_session(out)) return "a session file";
  return nullptr;
}

}  // namespace duvo
