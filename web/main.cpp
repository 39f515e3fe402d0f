// The program entry of the web build. main resumes many times under asyncify, and
// its final return reaches no one, so the page is told here that the run has ended.
#include <emscripten.h>

#include "shell/startup.h"

// clang-format off
EM_JS(void, web_run_ended, (int status), { Module.duvoWeb.ended(status); });
// clang-format on

int main() {
  const int status = duvo::run_program();
  web_run_ended(status);
  return status;
}
