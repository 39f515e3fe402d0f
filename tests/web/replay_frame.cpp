// The frame the desktop's replay shows at a moment of a session: `duvo --replay` on
// the scripted device, sought to that moment as the player's seek bar seeks, and the
// first frame it shows there written out (320 x 240 colour indices, then the 768
// 6-bit palette components). The browser tests compare the player's canvas with it.
//
//     web_replay_frame DATA_DIR SESSION MS OUT
//
// DATA_DIR holds the menu sheet and the title; the replay runs in a fresh folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "devices/scripted.h"
#include "kit/kit.h"
#include "runs/command_line.h"
#include "sessions/replay_window.h"
#include "sessions/replayer.h"

namespace {

std::uint8_t frame[duvo::page_size + 768];
bool skipped = false, caught = false;

void catch_frame() {
  using namespace duvo;
  std::memcpy(frame, script::shown_pixels(), page_size);
  std::memcpy(frame + page_size, script::shown_palette(), 768);
  caught = true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace duvo;
  if (argc != 5) {
    std::fputs("usage: web_replay_frame DATA_DIR SESSION MS OUT\n", stderr);
    return 2;
  }
  const fs::path session = fs::absolute(argv[2]), out = fs::absolute(argv[4]);
  char pattern[] = "/tmp/duvo-replay-frame-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  for (const char* name : {"duvo01.chk", "duvo02.chk"}) {
    fs::copy_file(fs::path(argv[1]) / name, dir / name);
  }
  fs::current_path(dir);
  setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  script::reset();
  // What the window shows once the seek has run on unseen (the frames passed over are
  // presented to the session device only), seen at the next frame: the replay then
  // closes.
  session::set_frame_watch([] {
    if (session::pace_seeking()) {
      skipped = true;
    } else if (skipped && !caught) {
      catch_frame();
      script::request_close();
    }
  });
  session::pace_seek(static_cast<std::uint64_t>(std::atof(argv[3]) * 1000));
  const std::string path = session.string();
  const char* args[] = {"duvo", "--replay", path.c_str()};
  run_command_line(3, args);
  session::set_frame_watch(nullptr);
  // A seek past the last frame: the end holds it.
  if (!caught && skipped) catch_frame();
  fs::current_path("/");
  fs::remove_all(dir);
  std::FILE* file = std::fopen(out.c_str(), "wb");
  if (!caught || file == nullptr ||
      std::fwrite(frame, 1, sizeof frame, file) != sizeof frame) {
    std::fputs("web_replay_frame: no frame shown\n", stderr);
    return 1;
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
