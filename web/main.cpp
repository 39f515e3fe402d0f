// The program entry of the web build. main resumes many times under asyncify, and
// its final return reaches no one, so the page is told here that the run has ended.
// The page may start it with arguments, as a command line would (a kept canvas to
// open, for one, or a time-lapse to render in a worker).
#include <emscripten.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kit/kit.h"
#include "runs/command_line.h"
#include "runs/session_runs.h"
#include "sessions/frame_hash.h"
#include "sessions/recorder.h"
#include "sessions/replay_window.h"
#include "sessions/replayer.h"
#include "sessions/session_reader.h"
#include "sessions/session_store.h"
#include "shell/kept_canvas.h"
#include "shell/picture_files.h"
#include "shell/saved_state.h"
#include "shell/strip_area.h"
#include "shell/strip_canvas.h"
#include "state/budgets.h"
#include "state/globals.h"

// clang-format off
EM_JS(void, web_run_ended, (int status, const char* session), {
  Module.duvoWeb.ended(status, UTF8ToString(session));
});
// clang-format on

// clang-format off
EM_JS(void, web_frame_shown, (std::uint32_t high, std::uint32_t low), {
  Module.duvoFrames.push((high >>> 0).toString(16).padStart(8, '0') + (low >>> 0).toString(16).padStart(8, '0'));
});
// clang-format on

namespace {

duvo::session::frame_notes frames_shown;

void note_frame_shown() {
  std::uint64_t h = 0;
  if (!frames_shown.changed(&h)) return;
  web_frame_shown(static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(h));
}

}  // namespace

// For the browser tests: from now on the hash of every frame presented (the one the
// cross-build checker notes) goes to Module.duvoFrames, for the desktop's build to
// compare with its replay of the run's session. Never called otherwise.
extern "C" EMSCRIPTEN_KEEPALIVE void duvo_watch_frames() {
  duvo::session::set_frame_watch(note_frame_shown);
}

// The page's time-lapse: the run's session written out up to now, and its path ("" when
// this run records nothing). Called by the page while the program sleeps.
extern "C" EMSCRIPTEN_KEEPALIVE const char* duvo_session_so_far() {
  duvo::session::record_flush();
  return duvo::session::recording_path();
}

// The bar's list of the kept sessions, newest first, as the session reader finds them:
// one line each, tab-separated: the file's name, whether it is a session (1) or why
// not (0 not one, 2 empty), its start (Unix seconds), its length in ms (the run's
// own when its end is recorded, else up to the file's last write), whether its end
// is recorded, and how many pictures it saved. Called by the page while the program
// sleeps; the running run's record is read as written so far.
extern "C" EMSCRIPTEN_KEEPALIVE const char* duvo_session_list() {
  static char dir[duvo::session::store_path_size];
  static duvo::session::session_walk walk;
  static duvo::session::summary s;
  // dated_files_seen lines at most, each a name and five numbers.
  static std::array<char, duvo::dated_files_seen * 160> list;
  duvo::session::record_flush();
  std::size_t used = 0;
  list[0] = '\0';
  duvo::session::start_session_walk(walk, duvo::find_sessions_dir(dir) ? dir : "");
  while (duvo::session::walk_next_session(walk, &s)) {
    long long length_ms = static_cast<long long>(s.length_us / 1000);
    struct stat info {};
    if (walk.read && !s.ended && stat(walk.path, &info) == 0 &&
        info.st_mtime > s.start) {
      length_ms = (static_cast<long long>(info.st_mtime) - s.start) * 1000;
    }
    const int kind =
        walk.read ? 1 : (s.refused == duvo::session::empty_session ? 2 : 0);
    const int written = std::snprintf(list.data() + used, list.size() - used,
                                      "%s\t%d\t%lld\t%lld\t%d\t%d\n", walk.name, kind,
                                      static_cast<long long>(s.start), length_ms,
                                      s.ended ? 1 : 0, s.pictures_saved);
    if (written < 0 || used + static_cast<std::size_t>(written) >= list.size()) break;
    used += static_cast<std::size_t>(written);
  }
  return list.data();
}

// The canvas as painted (the rows under an open strip put back) and then the palette
// in force, for the page's own copy of a canvas painted inside a tool, where no step
// has kept it; null at the title and while no unsaved work is on it. Called by the
// page while the program sleeps; touches no page.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* duvo_canvas_copy() {
  static std::array<std::uint8_t, duvo::page_size> canvas;
  static std::array<std::uint8_t, duvo::page_size + 768> copy;
  // The menus have not started: the canvas page holds the title.
  if (duvo::current_menu == 0 || !duvo::canvas_unsaved()) return nullptr;
  duvo::take_canvas(canvas);
  std::memcpy(copy.data(), canvas.data(), duvo::page_size);
  std::memcpy(copy.data() + duvo::page_size, duvo::palette_in_force(), 768);
  return copy.data();
}

// How often at most the page copies a canvas being painted on.
extern "C" EMSCRIPTEN_KEEPALIVE int duvo_canvas_copy_ms() {
  return duvo::web_canvas_copy_ms;
}

// The prompt's title (4 bytes) and then its field (13), for the bar's line of what
// Enter will do. Called by the page while the program sleeps.
extern "C" EMSCRIPTEN_KEEPALIVE const char* duvo_prompt_field() {
  static std::array<char, sizeof duvo::prompt_title + sizeof duvo::file_name> field;
  std::memcpy(field.data(), duvo::prompt_title, sizeof duvo::prompt_title);
  std::memcpy(field.data() + sizeof duvo::prompt_title, duvo::file_name,
              sizeof duvo::file_name);
  return field.data();
}

// What the shown page holds for a finger to aim at: 1 an open menu strip (rows
// 201..211 of the canvas), 2 the palette panel (the colour picker's, or the
// prompt's with its field), 0 neither. Called by the page while the program sleeps.
extern "C" EMSCRIPTEN_KEEPALIVE int duvo_shown_targets() {
  if (duvo::visual_page() == 2) return 2;
  return duvo::strip_is_open() ? 1 : 0;
}

// The player's seek bar: a seek to ms from the start of the replay, taken at its next
// look at the user. Called by the player while the program sleeps.
extern "C" EMSCRIPTEN_KEEPALIVE void duvo_replay_seek(double ms) {
  duvo::session::pace_seek(ms > 0 ? static_cast<std::uint64_t>(ms * 1000) : 0);
}

// Where the replay stands, for the seek bar: its time from the start and the record's
// length in milliseconds (0 while a record cut short has not reached its end), each
// -1 before the replay has started.
extern "C" EMSCRIPTEN_KEEPALIVE double duvo_replay_at_ms() {
  std::uint64_t at = 0, length = 0;
  return duvo::session::pace_position(&at, &length) ? static_cast<double>(at / 1000)
                                                    : -1;
}
extern "C" EMSCRIPTEN_KEEPALIVE double duvo_replay_length_ms() {
  std::uint64_t at = 0, length = 0;
  return duvo::session::pace_position(&at, &length) ? static_cast<double>(length / 1000)
                                                    : -1;
}

int main(int argc, char** argv) {
  // A tab can be closed, or crash, at any moment, with no way out for the program
  // to take: the canvas is kept after every step.
  duvo::keep_canvas_at_every_step(true);
  // The run's session is kept where the desktop keeps it, under the state directory
  // the page sets inside the browser's storage, each block carried there as it is
  // written, so a closed tab keeps the run up to its last block.
  // The working directory is the store of the pictures the person saved or dropped:
  // the program's own two come from its data directory alone.
  duvo::take_pictures_from_working_dir(false);
  const int status = duvo::run_command_line(argc, argv);
  web_run_ended(status, duvo::session::recording_path());
  return status;
}
