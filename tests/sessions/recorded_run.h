// Helpers for the sessions' tests: a scripted run recorded, then replayed on the
// scripted device, with every frame presented kept as a hash of what it showed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "devices/scripted.h"
#include "formats/byte_hash.h"
#include "kit/kit.h"
#include "runs/session_runs.h"
#include "sessions/recorder.h"
#include "sessions/replayer.h"
#include "sessions/session_format.h"
#include "shell/startup.h"
#include "shell/state_dir.h"
#include "tests/fixtures/session.h"

namespace duvo::testing {

// Every frame the run presents: the canvas page, the prompt's page, which page is
// shown, the palette and the cursor.
inline std::vector<std::uint64_t> frames_seen;

inline void note_frame() {
  std::uint64_t h = byte_hash_start;
  h = byte_hash(h, page_pixels(0), page_size);
  h = byte_hash(h, page_pixels(2), page_size);
  h = byte_hash(h, palette_in_force(), 768);
  const std::uint8_t extra[2] = {static_cast<std::uint8_t>(visual_page()),
                                 static_cast<std::uint8_t>(cursor_shown() ? 1 : 0)};
  h = byte_hash(h, extra, sizeof extra);
  frames_seen.push_back(h);
}

// What a run showed: its frames, its last frame and its status.
struct run_seen {
  std::vector<std::uint64_t> frames;
  std::vector<std::uint8_t> last_frame;
  int status = -1;
};

inline run_seen take_run(int status) {
  run_seen seen;
  seen.frames = frames_seen;
  seen.last_frame.assign(script::shown_pixels(), script::shown_pixels() + page_size);
  seen.status = status;
  return seen;
}

// The sessions directory of the picture_dir's state.
inline std::string sessions_dir() {
  char dir[session::store_path_size];
  EXPECT_TRUE(find_sessions_dir(dir));
  EXPECT_EQ(make_state_dir(dir), 0);
  return dir;
}

// Runs what is scripted, recording it; the session's path goes to *path.
inline run_seen record_run(const char* picture, std::string* path) {
  const std::string dir = sessions_dir();
  session::start_recording(dir.c_str());
  session::record_picture(picture);
  frames_seen.clear();
  session::set_frame_watch(note_frame);
  const int status = run_program(picture);
  session::set_frame_watch(nullptr);
  session::finish_recording();
  *path = session::recording_path();
  return take_run(status);
}

// Replays the session at path on the scripted device (with what is scripted for
// the user: only keys reach the replayer).
inline run_seen replay_run(const std::string& path, int speed = 1) {
  session::replay_options options;
  options.speed = speed;
  EXPECT_TRUE(session::start_replay(path.c_str(), options));
  static char picture[session::name_limit + 1];
  const bool named = session::replay_picture(picture);
  frames_seen.clear();
  session::set_frame_watch(note_frame);
  const int status = run_program(named ? picture : nullptr);
  session::set_frame_watch(nullptr);
  session::finish_replay();
  return take_run(status);
}

// A session file's bytes, and where each of its blocks ends (a block's size is the
// first four bytes of its header), as far as whole blocks reach.
inline std::vector<char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline std::vector<std::size_t> block_ends(const std::vector<char>& bytes) {
  std::vector<std::size_t> ends;
  std::size_t at = session::header_bytes;
  while (at + session::block_header_bytes <= bytes.size()) {
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i)
      size = size << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    at += session::block_header_bytes + size;
    if (at > bytes.size()) break;
    ends.push_back(at);
  }
  return ends;
}

// Every file under root with its size and last change, to see that nothing changed.
inline std::vector<std::string> files_under(const std::filesystem::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string line = entry.path().string();
    if (entry.is_regular_file()) {
      line += " " + std::to_string(entry.file_size()) + " " +
              std::to_string(entry.last_write_time().time_since_epoch().count());
    }
    found.push_back(line);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace duvo::testing
