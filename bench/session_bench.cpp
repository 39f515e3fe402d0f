// The time-lapse of a ten-minute session: a scripted run of strokes, sprays held,
// menus and rests, ten minutes on the scripted device's clock, recorded through the
// session device; then rounds of replaying it without a window, and of making its
// time-lapse GIF, timed on the wall clock. Prints JSON.
//   duvo_session_bench [ROUNDS [KEEP.gif]]     the session, its time-lapse kept
//   duvo_session_bench --paintings DIR         the painting fixtures, into DIR
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/scripted.h"
#include "kit/kit.h"
#include "runs/session_runs.h"
#include "runs/timelapse.h"
#include "sessions/recorder.h"
#include "sessions/replayer.h"
#include "sessions/session_reader.h"
#include "shell/startup.h"
#include "shell/state_dir.h"
#include "ten_minute_session.h"

namespace duvo {
namespace {

namespace fs = std::filesystem;

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// The canvas after the first stretches of the session, as the way out keeps it (a
// PCX), for each count of stretches: a real painting by the program's own brushes
// at several stages, the codec benchmarks' fixtures.
int make_paintings(const fs::path& out) {
  static const int stages[] = {6, 13, 26, 51};
  for (const int stage : stages) {
    const fs::path state = fs::temp_directory_path() / "duvo-paintings";
    fs::remove_all(state);
    fs::create_directories(state);
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    script::reset();
    script::key(' ');
    for (int n = 0; n < stage; ++n) stretch(n);
    run_program(nullptr);
    bool kept = false;
    for (const auto& e : fs::recursive_directory_iterator(state)) {
      if (e.path().extension() != ".pcx") continue;
      fs::copy_file(e.path(), out / ("painting-" + std::to_string(stage) + ".pcx"),
                    fs::copy_options::overwrite_existing);
      kept = true;
    }
    fs::remove_all(state);
    if (!kept) return 1;
  }
  return 0;
}

}  // namespace
}  // namespace duvo

int main(int argc, char** argv) {
  using namespace duvo;
  const bool paintings = argc > 2 && std::strcmp(argv[1], "--paintings") == 0;
  const int rounds = argc > 1 && !paintings ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path keep = argc > 2 ? fs::absolute(argv[2]) : fs::path();
  const fs::path dir = bench_folder("duvo-session-bench", DUVO_SOURCE_DIR "/data");
  if (paintings) {
    const int made = make_paintings(keep);
    fs::current_path("/");
    fs::remove_all(dir);
    return made;
  }

  long recorded_polls = 0;
  const std::string path = record_ten_minutes(&recorded_polls);
  session::summary found;
  if (!session::reader_open(path.c_str(), &found)) return 1;
  session::reader_close();

  std::vector<double> replays, timelapses;
  long polls = 0;
  bool ended_early = false;
  for (int r = 0; r < rounds; ++r) {
    script::reset();
    session::replay_options options;
    options.headless = true;
    auto t = std::chrono::steady_clock::now();
    session::start_replay(path.c_str(), options);
    static char picture[session::name_limit + 1];
    session::replay_picture(picture);
    reset_kit();
    run_program(nullptr);
    polls = session::replay_polls();
    ended_early = session::replay_ended();
    session::finish_replay();
    replays.push_back(seconds_since(t));
    t = std::chrono::steady_clock::now();
    std::fflush(stderr);
    const int saved = dup(2);
    std::freopen("/dev/null", "w", stderr);
    run_timelapse(path.c_str(), (dir / "out.gif").c_str(), 20, 1);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    timelapses.push_back(seconds_since(t));
  }
  std::printf(
      "{\"session_seconds\": %.1f, \"session_bytes\": %llu, \"gif_bytes\": %llu,\n"
      " \"polls\": %ld, \"recorded_polls\": %ld, \"replay_stopped\": %s,\n"
      " \"replay_s\": %s,\n \"timelapse_s\": %s}\n",
      static_cast<double>(found.length_us) / 1e6,
      static_cast<unsigned long long>(fs::file_size(path)),
      static_cast<unsigned long long>(fs::file_size(dir / "out.gif")), polls,
      recorded_polls, ended_early ? "true" : "false", stats(replays, 3).c_str(),
      stats(timelapses, 3).c_str());
  // The last time-lapse, kept for bench/timelapse_peers.py when asked.
  // and its session beside it (KEEP.gif.duvo), whose time-lapse duvo --timelapse
  // makes again, the same bytes each time.
  if (!keep.empty()) {
    fs::copy_file(dir / "out.gif", keep, fs::copy_options::overwrite_existing);
    fs::copy_file(path, keep.string() + ".duvo", fs::copy_options::overwrite_existing);
  }
  fs::current_path("/");
  fs::remove_all(dir);
  return 0;
}
