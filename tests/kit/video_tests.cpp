// Video modes and what happens without a display or a mouse.
#include <gtest/gtest.h>

#include "devices/scripted.h"
#include "kit/kit.h"

namespace duvo {
namespace {

class VideoTest : public testing::Test {
 protected:
  // The scripted devices are shared by all tests, so they are reset on both sides of each one.
  void SetUp() override { script::reset(); }
  void TearDown() override { script::reset(); }
};

TEST_F(VideoTest, Mode22OpensAFreshDisplayAndTheStartModeClosesIt) {
  EXPECT_EQ(get_video_mode(), text_mode);
  set_video_mode(graphics_mode);
  EXPECT_EQ(get_video_mode(), graphics_mode);
  EXPECT_FALSE(display_failed());
  EXPECT_EQ(active_page(), 0);
  EXPECT_EQ(visual_page(), 0);
  EXPECT_EQ(drawing_color(), 0);
  EXPECT_FALSE(cursor_shown());

  set_color(5);
  fill_rect(0, 319, 0, 239);
  wait_ticks(1);
  // Neither drawing call counts as a frame; the wait presents both changes as one.
  EXPECT_EQ(script::frames(), 1);
  EXPECT_EQ(script::shown_pixels()[0], 5);

  set_video_mode(text_mode);
  EXPECT_EQ(get_video_mode(), text_mode);
  reset_screen();
  // Closed: nothing more is presented.
  set_visual_page(1);
  // With a display open, changing the visual page would call for a present, so a count still at 1
  // shows that the display is closed.
  wait_ticks(1);
  EXPECT_EQ(script::frames(), 1);
}

TEST_F(VideoTest, NoDisplayFailsCleanlyAndTheKitRunsHeadless) {
  // This must come before the mode is set, since that is when the display is opened.
  script::set_display_present(false);
  set_video_mode(graphics_mode);
  EXPECT_TRUE(display_failed());
  set_color(7);
  plot_point(1, 1);
  // Drawing and reading back work on the page in memory, which needs no display.
  EXPECT_EQ(read_pixel(1, 1), 7);
  wait_ticks(2);
  EXPECT_EQ(script::frames(), 0);
  set_video_mode(text_mode);
  EXPECT_TRUE(display_failed());  // still there for the shell to report

  script::set_display_present(true);
  set_video_mode(graphics_mode);
  // A later opening that succeeds clears the earlier failure.
  EXPECT_FALSE(display_failed());
}

TEST_F(VideoTest, MouseInitIsNegativeWithoutAMouse) {
  set_video_mode(graphics_mode);
  EXPECT_EQ(mouse_init(), 3);
  script::set_mouse_present(false);
  // Only the sign matters here, and the display stays open throughout.
  EXPECT_LT(mouse_init(), 0);
}

}  // namespace
}  // namespace duvo
