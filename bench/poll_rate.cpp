// Polls a second that the kit sustains in a real window, and what they cost: opens
// mode 22 and calls mouse_state in a loop; after a settling second it counts for a
// few seconds (default 5), then prints the polls, their rate and the CPU the process
// used meanwhile, as one line of JSON.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "kit/kit.h"

namespace {

std::atomic<long> poll_count{0};

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  duvo::set_video_mode(duvo::graphics_mode);
  if (duvo::display_failed() || duvo::mouse_init() < 0) {
    std::fprintf(stderr, "no display or no mouse\n");
    return 1;
  }
  duvo::mouse_visible(1);
  // The loop may sleep on input for a while when nothing happens, so the count is
  // read by a second thread. It starts after a second, so that opening the window
  // and the first frame are not part of the figure, and whoever drives the pointer
  // has time to press.
  std::thread reporter([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long n0 = poll_count.load();
    const double cpu0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const long n = poll_count.load() - n0;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpu_seconds() - cpu0;
    std::printf(
        "{\"polls\": %ld, \"seconds\": %.3f, \"polls_per_s\": %.2f, "
        "\"cpu_percent\": %.3f}\n",
        n, wall, n / wall, 100 * cpu / wall);
    std::fflush(stdout);
    _exit(0);
  });
  std::int16_t x = 0, y = 0, b = 0;
  for (;;) {
    duvo::mouse_state(&x, &y, &b);
    poll_count.fetch_add(1);
  }
}
