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
#include "formats/dated_files.h"
#include "formats/pcx_codec.h"
#include "kit/kit.h"
#include "shell/menu_strip.h"
#include "shell/saved_state.h"
#include "shell/strip_canvas.h"

namespace duvo {
namespace {

constexpr dated_kind kind = {"unsaved-", ".pcx"};

// Gives the picture written at staged (the context) its name when path is free.
// link() never replaces a file, so no kept canvas is ever written over; where the
// file system has no links, the name is checked free first. 0, EEXIST or an errno.
int name_staged(const char* path, void* staged) {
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
  const int error = take_dated_name(dir, kind, std::time(nullptr), name_staged,
                                    const_cast<char*>(staged), path, sizeof path);
  if (error != 0) return error;
  // The dated name, and the run's own name gone, reach the disk.
  sync_directory_of(path);
  prune_dated(dir, kind, std::strrchr(path, '/') + 1, kept_canvas_limit, 0);
  return 0;
}

// The picture on the overlay page: the canvas page, with the rows under an open
// strip (the quit button leaves the file menu's open) taken from where it saved them.
void compose_canvas() {
  copy_page(0, 2);
  set_page(2);
  if (strip_is_open()) {
    move_to(0, 211);
    put_block(strip_save.data(), strip_width, strip_height);
  }
}

// Keeping at every step: whether it is on, this run's kept canvas (empty until the
// first step with unsaved work), and the canvas as it was last kept.
bool every_step = false;
char run_path[state_path_size] = {};
std::array<std::uint8_t, page_size> last_kept{};
bool kept_once = false;

// The canvas as painted (under an open strip, the rows it keeps) into last_kept.
void take_canvas() {
  for (int y = 0; y < screen_height; ++y) {
    std::memcpy(last_kept.data() + y * screen_width, canvas_row(y), screen_width);
  }
}

bool canvas_is_last_kept() {
  for (int y = 0; y < screen_height; ++y) {
    if (std::memcmp(last_kept.data() + y * screen_width, canvas_row(y), screen_width) !=
        0) {
      return false;
    }
  }
  return true;
}

// Writes last_kept as a PCX at path, whole or not at all. 0, or an errno value.
int write_last_kept(const char* path) {
  errno = 0;
  if (!atomic_file_begin(path)) return errno != 0 ? errno : EIO;
  if (!pcx_encode(last_kept.data(), 0, screen_width - 1, 0, screen_height - 1,
                  palette_in_force(), atomic_file_write, nullptr)) {
    atomic_file_abandon();
    return errno != 0 ? errno : EIO;
  }
  return atomic_file_commit() ? 0 : (errno != 0 ? errno : EIO);
}

// The canvas in last_kept as this run's kept canvas: the first time under a new
// dated name, as at the way out, then over that same file. 0, or an errno value.
int keep_run_canvas() {
  if (run_path[0] != '\0') return write_last_kept(run_path);
  static char dir[state_path_size];
  if (!find_state_dir(dir)) return ENOENT;
  static char staged[state_path_size];
  int error = make_state_dir(dir);
  if (error != 0) return error;
  if (std::snprintf(staged, sizeof staged, "%s/.unsaved-%ld.pcx", dir,
                    static_cast<long>(getpid())) >= static_cast<int>(sizeof staged)) {
    return ENAMETOOLONG;
  }
  error = write_last_kept(staged);
  static char path[state_path_size];
  if (error == 0) error = publish(dir, staged, path);
  if (error != 0) {
    unlink(staged);
    return error;
  }
  std::memcpy(run_path, path, sizeof run_path);
  return 0;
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
  if (kept_once && canvas_is_last_kept()) return false;
  take_canvas();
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
  static char dir[state_path_size];
  if (!find_state_dir(dir)) {
    std::fputs("duvo: unsaved canvas not kept: no home directory\n", stderr);
    return;
  }
  // Written whole under a name of this run's own, which no kept canvas has, and
  // only then named as one: an ending cut short leaves no broken kept canvas.
  static char staged[state_path_size];
  staged[0] = '\0';
  int error = make_state_dir(dir);
  if (error == 0 &&
      std::snprintf(staged, sizeof staged, "%s/.unsaved-%ld.pcx", dir,
                    static_cast<long>(getpid())) >= static_cast<int>(sizeof staged)) {
    error = ENAMETOOLONG;
    staged[0] = '\0';
  }
  if (error == 0) {
    compose_canvas();
    errno = 0;
    if (make_pcx(0, 319, 0, 239, staged) != 0) error = errno != 0 ? errno : EIO;
    set_page(0);
  }
  static char path[state_path_size];
  if (error == 0) error = publish(dir, staged, path);
  if (error != 0) {
    if (staged[0] != '\0') unlink(staged);
    std::fprintf(stderr, "duvo: unsaved canvas not kept: cannot write to %s: %s\n", dir,
                 std::strerror(error));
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
