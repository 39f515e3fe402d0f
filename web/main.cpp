// The program entry of the web build. main resumes many times under asyncify, and
// its final return reaches no one, so the page is told here that the run has ended.
// The page may start it with arguments, as a command line would (a kept canvas to
// open, for one).
#include <emscripten.h>

#include "shell/command_line.h"
#include "shell/kept_canvas.h"

// clang-format off
EM_JS(void, web_run_ended, (int status), { Module.duvoWeb.ended(status); });
// clang-format on

int main(int argc, char** argv) {
  // A tab can be closed, or crash, at any moment, with no way out for the program
  // to take: the canvas is kept after every step.
  duvo::keep_canvas_at_every_step(true);
  const int status = duvo::run_command_line(argc, argv);
  web_run_ended(status);
  return status;
}
