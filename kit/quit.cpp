// Ending from outside: a closed window, SIGINT, SIGTERM or SIGHUP (a closed terminal
// or a logout). And two signals that must not end the program: a write past the
// file-size limit or into a closed pipe fails as a write (EFBIG, EPIPE), so a save
// reports it instead of losing the painting.
#include <csignal>

#include "kit/device.h"
#include "kit/kit.h"
#include "kit/kit_input.h"

namespace duvo {

namespace {

// Written by the signal handler, so only this type is safe.
volatile std::sig_atomic_t signal_seen = 0;
// Once a close is seen it holds for the rest of the run.
bool quit_seen = false;

void note_signal(int) {
  signal_seen = 1;
  device_wake_from_signal();
}

void catch_one(int sig) {
  struct sigaction action = {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  // A second signal ends the process the ordinary way, should the first one
  // somehow go unheard. Calls the signal interrupts inside the window system's
  // libraries carry on (an interrupted read there would end the program); the
  // kit's own waits are woken through the device instead.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigaction(sig, &action, nullptr);
}

}  // namespace

bool quit_requested() {
  if (signal_seen != 0 || device_close_requested()) quit_seen = true;
  return quit_seen;
}

namespace kit {

void catch_signals() {
  catch_one(SIGINT);
  catch_one(SIGTERM);
  catch_one(SIGHUP);
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

void reset_quit() {
  signal_seen = 0;
  quit_seen = false;
}

}  // namespace kit

}  // namespace duvo
