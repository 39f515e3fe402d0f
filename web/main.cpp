// The program entry of the web build. main resumes many times under asyncify, and
// its final return reaches no one, so the page is told here that the run has ended.
// The page may start it with arguments, as a command line would (a kept canvas to
// open, for one, or a time-lapse to render in a worker).
#include <emscripten.h>

#include "runs/command_line.h"
#include "runs/session_runs.h"
#include "sessions/recorder.h"
#include "shell/kept_canvas.h"
#include "shell/picture_files.h"

// clang-format off
EM_JS(void, web_run_ended, (int status, const char* session), {
  Module.duvoWeb.ended(status, UTF8ToString(session));
});
// clang-format on

// The page's time-lapse: the run's session written out up to now, and its path ("" when
// this run records nothing). Called by the page while the program sleeps.
extern "C" EMSCRIPTEN_KEEPALIVE const char* duvo_session_so_far() {
  duvo::session::record_flush();
  return duvo::session::recording_path();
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
