// Counts the process's calls to poll(), passing each on to the C library's, so a
// test can see how often a wait looked at the window system.
#include "tests/devices/poll_counter.h"

#include <dlfcn.h>
#include <poll.h>

namespace {
long calls = 0;
}

extern "C" int poll(pollfd* fds, nfds_t count, int timeout_ms) {
  using poll_fn = int (*)(pollfd*, nfds_t, int);
  static const auto next = reinterpret_cast<poll_fn>(dlsym(RTLD_NEXT, "poll"));
  ++calls;
  return next(fds, count, timeout_ms);
}

namespace duvo {
long poll_calls() { return calls; }
}  // namespace duvo
