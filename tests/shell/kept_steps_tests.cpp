// Keeping the canvas at every step, as the web page does: one file of the run's own,
// brought up to date after each step while a menu waits, removed once the canvas is
// saved again, and the device told each time; with keeping off, nothing during the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/kept_canvas.h"
#include "shell/menu_input.h"
#include "shell/startup.h"
#include "shell/strip_canvas.h"
#include "tests/shell/directory_syncs.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;
namespace fs = std::filesystem;

// What the run kept, seen at each poll: each time the device is told, the bytes of
// the kept file (empty when it was removed), the canvas as painted then, and whether
// the state directory's names as they then stood had been synced to the disk.
struct kept_seen {
  std::string bytes;
  sheet_pixels canvas{};
  bool names_synced = false;
};
std::vector<kept_seen> seen;
long told = 0;

void observe() {
  if (script::files_kept() == told) return;
  told = script::files_kept();
  kept_seen k;
  std::ifstream in(script::file_kept_last(), std::ios::binary);
  k.bytes.assign(std::istreambuf_iterator<char>(in), {});
  take_canvas(k.canvas);
  const fs::path dir = fs::path(script::file_kept_last()).parent_path();
  std::vector<std::string> names, synced;
  for (const auto& e : fs::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  k.names_synced = names_at_last_sync(dir, &synced) && synced == names;
  seen.push_back(k);
}

// The pixels of a kept file's bytes, read back by the kit.
sheet_pixels pixels_of(const std::string& bytes) {
  const fs::path path = fs::temp_directory_path() / "duvo-kept-step.pcx";
  std::ofstream(path, std::ios::binary) << bytes;
  script::reset();
  set_video_mode(graphics_mode);
  EXPECT_EQ(show_pcx(path.c_str(), 0), 0);
  sheet_pixels pixels{};
  std::memcpy(pixels.data(), page_pixels(0), page_size);
  set_video_mode(text_mode);
  script::reset();
  fs::remove(path);
  return pixels;
}

void stroke(const sheet_pixels& sheet, std::int16_t y) {
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 39);
  script::mouse(20, y, 1);
  script::mouse(200, static_cast<std::int16_t>(y + 30), 1);
  script::mouse(200, static_cast<std::int16_t>(y + 30), 0);
  right_click();
  right_click();
}

enum class then { nothing, save, undo_all, undo_redo };

struct kept_case {
  const char* name;
  bool keeping;
  int strokes;
  then after;
  // The device told, and the files left in the state directory at the end.
  int times_told;
  std::size_t files_left;
};

TEST(KeptSteps, EachStepReplacesTheRunsOwnFile) {
  const kept_case cases[] = {
      {"keeping off: nothing until the way out", false, 2, then::nothing, 0, 1},
      {"one stroke", true, 1, then::nothing, 1, 1},
      {"two strokes, one file", true, 2, then::nothing, 2, 1},
      {"saved again: the file goes", true, 2, then::save, 3, 0},
      {"undone to the blank canvas: the file goes", true, 2, then::undo_all, 4, 0},
      {"an undo and a redo by key: each kept by the next poll", true, 2,
       then::undo_redo, 4, 1},
  };
  for (const kept_case& c : cases) {
    SCOPED_TRACE(c.name);
    picture_dir dir;
    const sheet_pixels sheet = load_sheet();
    script::reset();
    keep_canvas_at_every_step(c.keeping);
    script::key(' ');
    for (int i = 0; i < c.strokes; ++i)
      stroke(sheet, static_cast<std::int16_t>(30 + 60 * i));
    if (c.after == then::save) {
      go_to(sheet, file_menu);
      click(sheet, file_menu, 47);
      script::type("STEPS.PCX");
      script::key(13);
      right_click();
    } else if (c.after == then::undo_all) {
      for (int i = 0; i < c.strokes; ++i) {
        script::key_during(undo_key);
        script::mouse(300, 20, 0, 8);
      }
    } else if (c.after == then::undo_redo) {
      for (const std::int16_t key : {undo_key, redo_key}) {
        script::key_during(key);
        script::mouse(300, 20, 0, 1);
      }
    }
    script::mouse(300, 20, 0, 20);
    seen.clear();
    told = 0;
    forget_directory_syncs();
    script::set_poll_observer(observe);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_program(), exit_quit);
    const std::string err = ::testing::internal::GetCapturedStderr();
    script::set_poll_observer(nullptr);
    keep_canvas_at_every_step(false);

    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.times_told));
    std::vector<std::string> names;
    if (fs::is_directory(dir.kept_dir())) {
      for (const auto& e : fs::directory_iterator(dir.kept_dir())) {
        names.push_back(e.path().filename().string());
      }
    }
    ASSERT_EQ(names.size(), c.files_left) << err;
    if (!c.keeping) continue;
    // Each step's file is the canvas as it stood after that step; a removal leaves
    // nothing to read.
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_TRUE(seen[i].names_synced) << "step " << i;
      const bool removed =
          (c.after == then::save && i == 2) || (c.after == then::undo_all && i == 3);
      if (removed) {
        EXPECT_TRUE(seen[i].bytes.empty()) << "step " << i;
        continue;
      }
      ASSERT_FALSE(seen[i].bytes.empty()) << "step " << i;
      EXPECT_TRUE(pixels_of(seen[i].bytes) == seen[i].canvas) << "step " << i;
    }
    if (c.files_left == 1) {
      const std::string name = names[0];
      EXPECT_NE(kept_canvas_order(name.c_str()), 0u) << name;
      EXPECT_EQ(err, "duvo: unsaved canvas kept as " +
                         (dir.kept_dir() / name).string() + "\n");
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

}  // namespace
}  // namespace duvo
