// A copy of the canvas asked for while a menu waits: the picture as painted (the rows
// under the open strip put back), in the format its name gives, with nothing of the
// saved state changed, and the device told; a path that cannot be written leaves
// nothing there and still tells it.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "shell/startup.h"
#include "shell/strip_canvas.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;
namespace fs = std::filesystem;

sheet_pixels canvas_at_copy{};
long told_at_copy = 0;
bool copy_seen = false;

// At the first poll after the copy was told: the canvas as painted then.
void observe() {
  if (copy_seen || script::files_kept() == 0) return;
  copy_seen = true;
  told_at_copy = script::files_kept();
  take_canvas(canvas_at_copy);
}

TEST(CanvasCopy, TheCanvasAsPaintedWithoutSavingIt) {
  struct row {
    const char* name;
    const char* path;
    bool written;
  };
  const row rows[] = {{"a PCX", "copy.pcx", true},
                      {"a directory that is not there", "nowhere/copy.pcx", false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    picture_dir dir;
    const sheet_pixels sheet = load_sheet();
    script::reset();
    script::key(' ');
    // A stroke down into the strip area, then the copy asked for in the tool menu.
    go_to(sheet, tool_menu_6);
    click(sheet, tool_menu_6, 39);
    script::mouse(10, 150, 1);
    script::mouse(300, 232, 1);
    script::mouse(300, 232, 0);
    right_click();
    script::ask_copy(r.path);
    script::mouse(300, 20, 0, 20);
    copy_seen = false;
    script::set_poll_observer(observe);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_program(), exit_quit);
    const std::string err = ::testing::internal::GetCapturedStderr();
    script::set_poll_observer(nullptr);

    ASSERT_TRUE(copy_seen);
    EXPECT_STREQ(script::file_kept_last(), r.path);
    // The canvas still holds unsaved work, so the way out keeps it.
    EXPECT_NE(err.find("unsaved canvas kept"), std::string::npos) << err;
    ASSERT_EQ(fs::exists(r.path), r.written);
    if (!r.written) continue;
    script::reset();
    set_video_mode(graphics_mode);
    ASSERT_EQ(show_pcx(r.path, 0), 0);
    EXPECT_EQ(std::memcmp(page_pixels(0), canvas_at_copy.data(), page_size), 0);
    int under_strip = 0;
    for (int i = 201 * screen_width; i < 212 * screen_width; ++i) {
      under_strip += page_pixels(0)[i] == 1;
    }
    EXPECT_GT(under_strip, 10) << "the stroke under the strip is not in the copy";
    set_video_mode(text_mode);
  }
}

}  // namespace
}  // namespace duvo
