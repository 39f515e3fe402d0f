// The seek of the player's seek bar and of `duvo --replay`: the benchmarks' ten-minute
// session replayed in a window (the session device over the scripted device) and
// sought to a moment, which runs the replay from its start without showing, timed on
// the wall clock from the replay's start to the frame it lands on. Built natively and
// by emcc (run with node, as the page's program runs it). Prints JSON.
//   duvo_seek_bench DATA_DIR [ROUNDS [KEEP.duvo]]    KEEP.duvo: the session, kept
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/scripted.h"
#include "runs/command_line.h"
#include "sessions/replay_window.h"
#include "sessions/replayer.h"
#include "sessions/session_reader.h"
#include "ten_minute_session.h"

namespace duvo {
namespace {

bool seeking_seen = false, landed = false;
std::chrono::steady_clock::time_point landed_at;

// The first frame once the seek has run on unseen: where it lands. The replay closes.
void watch() {
  if (session::pace_seeking()) {
    seeking_seen = true;
  } else if (seeking_seen && !landed) {
    landed = true;
    landed_at = std::chrono::steady_clock::now();
    script::request_close();
  }
}

// Milliseconds from the replay's start to where a seek to to_us lands; -1 if it never
// does.
double time_seek(const std::string& path, std::uint64_t to_us) {
  script::reset();
  seeking_seen = landed = false;
  session::set_frame_watch(watch);
  session::pace_seek(to_us);
  const char* args[] = {"duvo", "--replay", path.c_str()};
  const auto start = std::chrono::steady_clock::now();
  run_command_line(3, args);
  session::set_frame_watch(nullptr);
  if (!landed) return -1;
  return std::chrono::duration<double, std::milli>(landed_at - start).count();
}

}  // namespace
}  // namespace duvo

int main(int argc, char** argv) {
  using namespace duvo;
  namespace fs = std::filesystem;
  if (argc < 2) {
    std::fputs("usage: duvo_seek_bench DATA_DIR [ROUNDS [KEEP.duvo]]\n", stderr);
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const fs::path keep = argc > 3 ? fs::absolute(argv[3]) : fs::path();
  const fs::path dir = bench_folder("duvo-seek-bench", fs::absolute(argv[1]).c_str());
  long polls = 0;
  const std::string path = record_ten_minutes(&polls);
  session::summary found;
  if (!session::reader_open(path.c_str(), &found)) return 1;
  session::reader_close();
  // Half-way, and twenty seconds before the end.
  const std::uint64_t moments[] = {found.length_us / 2, found.length_us - 20000000};
  std::string seeks;
  for (const std::uint64_t to : moments) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
      const double ms = time_seek(path, to);
      if (ms < 0) {
        std::fprintf(stderr, "duvo_seek_bench: the seek to %.1f s never landed\n",
                     static_cast<double>(to) / 1e6);
        return 1;
      }
      times.push_back(ms);
    }
    char item[256];
    std::snprintf(item, sizeof item, "%s{\"to_s\": %.1f, \"ms\": %s}",
                  seeks.empty() ? "" : ", ", static_cast<double>(to) / 1e6,
                  stats(times, 1).c_str());
    seeks += item;
  }
#ifdef __EMSCRIPTEN__
  const char* build = "wasm";
#else
  const char* build = "native";
#endif
  std::printf(
      "{\"build\": \"%s\", \"session_seconds\": %.1f, \"session_bytes\": %llu, "
      "\"rounds\": %d,\n \"seeks\": [%s]}\n",
      build, static_cast<double>(found.length_us) / 1e6,
      static_cast<unsigned long long>(fs::file_size(path)), rounds, seeks.c_str());
  // The session, for the player's seek in a browser (bench/player_seek_bench.mjs).
  if (argc > 3) fs::copy_file(path, keep, fs::copy_options::overwrite_existing);
  fs::current_path("/");
  fs::remove_all(dir);
  return 0;
}
