// Keeping the canvas at the way out or after every step, and finding the newest one
// kept.
#include "shell/kept_canvas.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "formats/atomic_file.h"
#include "formats/canvas_file.h"
#include "formats/dated_files.h"
#include "kit/kit.h"
#include "shell/saved_state.h"
#include "shell/strip_canvas.h"

namespace duvo {
namespace {

constexpr dated_kind kind = {"unsaved-", ".pcx"};

// Gives the picture written at staged (the context) its name when path is free.
// link() never replaces a file, so no kept canvas is ever written over; where the
// file system has no links, the name is checked free first. 0, EEXIST or an errno.
int name_staged(const char* path, const void* staged) {
  const char* from = static_cast<const char*>(staged);
  if (link(from, path) == 0) {
    unlink(from);
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  // No links here (a browser tab's memory file system says EMLINK to every one).
  if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK) {
    return errno;
  }
  if (access(path, F_OK) == 0) return EEXIST;
  return rename(from, path) == 0 ? 0 : errno;
}

static_assert(kept_canvas_limit >= 2, "the canvas just kept and at least one other");

// Names the picture at staged as the first free kept canvas of this second, then
// keeps it and the newest others up to kept_canvas_limit in all, removing the older
// ones. The one just kept stays whatever its name says, so a clock set back never
// removes the work it has only now kept. 0, or an errno value.
int publish(const char* dir, const char* staged, char (&path)[state_path_size]) {
  const int error = take_dated_name(dir, kind, std::time(nullptr), name_staged, staged,
                                    path, sizeof path);
  if (error != 0) return error;
  // The dated name, and the run's own name gone, reach the disk.
  sync_directory_of(path);
  prune_dated(dir, kind, std::strrchr(path, '/') + 1, kept_canvas_limit, 0);
  return 0;
}

// Keeping at every step: whether it is on, this run's kept canvas (empty until the
// first step with unsaved work), and the canvas as it was last kept.
bool every_step = false;
char run_path[state_path_size] = {};
std::array<std::uint8_t, page_size> last_kept{};
bool kept_once = false;
// The state directory the last new kept canvas went to; empty when there is no home.
char state_dir[state_path_size] = {};

// Writes last_kept as a PCX at path, whole or not at all. 0, or an errno value.
int write_last_kept(const char* path) {
  return write_encoded_canvas(path, pcx_canvas, {last_kept.data(), palette_in_force()});
}

// The canvas in last_kept as a new kept canvas under a dated name, put into path.
// It is written whole under a name of this run's own, which no kept canvas has, and
// only then named as one: an ending cut short leaves no broken kept canvas. 0, or
// an errno value (ENOENT with state_dir empty when there is no home).
int keep_new_canvas(char (&path)[state_path_size]) {
  if (!find_state_dir(state_dir)) {
    state_dir[0] = '\0';
    return ENOENT;
  }
  static char staged[state_path_size];
  int error = make_state_dir(state_dir);
  if (error != 0) return error;
  if (std::snprintf(staged, sizeof staged, "%s/.unsaved-%ld.pcx", state_dir,
                    static_cast<long>(getpid())) >= static_cast<int>(sizeof staged)) {
    return ENAMETOOLONG;
  }
  error = write_last_kept(staged);
  static char named[state_path_size];
  if (error == 0) error = publish(state_dir, staged, named);
  if (error != 0) {
    unlink(staged);
    return error;
  }
  std::memcpy(path, named, sizeof path);
  return 0;
}

// The canvas in last_kept as this run's kept canvas: the first time under a new
// dated name, as at the way out, then over that same file. 0, or an errno value.
int keep_run_canvas() {
  return run_path[0] != '\0' ? write_last_kept(run_path) : keep_new_canvas(run_path);
}

// Brings this run's kept canvas up to date with the canvas; true when it kept
// something (or removed the file of a canvas saved again).
bool keep_step_canvas(bool unsaved) {
  if (!unsaved) {
    // A file holds the canvas: this run's kept canvas is no longer needed.
    if (run_path[0] == '\0') return false;
    unlink(run_path);
    sync_directory_of(run_path);
    keep_file(run_path);
    run_path[0] = '\0';
    kept_once = false;
    return true;
  }
  if (kept_once && canvas_is(last_kept)) return false;
  take_canvas(last_kept);
  kept_once = true;
  if (const int error = keep_run_canvas(); error != 0) {
    std::fprintf(stderr, "duvo: unsaved canvas not kept: %s\n", std::strerror(error));
    return false;
  }
  keep_file(run_path);
  return true;
}

}  // namespace

void keep_canvas_at_every_step(bool on) {
  every_step = on;
  run_path[0] = '\0';
  kept_once = false;
}

void keep_canvas_if_changed() {
  if (every_step) keep_step_canvas(canvas_unsaved());
}

std::uint64_t kept_canvas_order(const char* name) { return dated_order(kind, name); }

void keep_unsaved_canvas() {
  if (every_step) {
    // This run's file, already kept at the last step, is brought up to date.
    const bool unsaved = canvas_unsaved();
    keep_step_canvas(unsaved);
    if (unsaved && run_path[0] != '\0') {
      std::fprintf(stderr, "duvo: unsaved canvas kept as %s\n", run_path);
    }
    return;
  }
  if (!canvas_unsaved()) return;
  // The rest of the way out erases the active page first: the canvas's.
  set_page(0);
  take_canvas(last_kept);
  static char path[state_path_size];
  if (const int error = keep_new_canvas(path); error != 0) {
    if (state_dir[0] == '\0') {
      std::fputs("duvo: unsaved canvas not kept: no home directory\n", stderr);
    } else {
      std::fprintf(stderr, "duvo: unsaved canvas not kept: cannot write to %s: %s\n",
                   state_dir, std::strerror(error));
    }
    return;
  }
  std::fprintf(stderr, "duvo: unsaved canvas kept as %s\n", path);
}

bool find_newest_kept_canvas(char (&path)[state_path_size]) {
  static char dir[state_path_size];
  static dated_list kept;
  if (!find_state_dir(dir) || !list_dated(dir, kind, kept) || kept.found == 0) {
    return false;
  }
  const int written = std::snprintf(path, sizeof path, "%s/%s", dir, kept.names[0]);
  return written > 0 && static_cast<std::size_t>(written) < sizeof path;
}

}  // namespace duvo
