// Every tool button of every tool menu, picked in a whole-program run, runs its own
// brush with its own settings: the stroke it paints from a fixed seed is the stroke
// of that brush called directly with the table's settings.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>

#include "kit/random.h"
#include "shell/reset_globals.h"
#include "shell/startup.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"
#include "tools/tools.h"

namespace duvo {
namespace {

using namespace duvo::testing;

struct tool_button {
  const char* name;
  std::int16_t menu;
  int code;
  void (*brush)();
  std::int16_t radius, density, drip;  // what the brush is run with (0: not read)
  int colour;                          // the drawing colour it paints in; -1: current
};

void PrintTo(const tool_button& b, std::ostream* os) { *os << b.name; }

// The menus' tool rows, written out here on their own.
const tool_button buttons[] = {
    {"menu_1_bubbles", tool_menu_1, 39, bubble_brush, 0, 0, 0, -1},
    {"menu_1_colour_bubbles", tool_menu_1, 47, color_bubble_brush, 0, 0, 0, -1},
    {"menu_1_rimmed_bubbles", tool_menu_1, 79, rimmed_bubble_brush, 0, 0, 0, -1},
    {"menu_1_confetti", tool_menu_1, 158, confetti_spray, 0, 0, 0, -1},
    {"menu_1_fuzz", tool_menu_1, 33, fuzz_brush, 0, 0, 0, -1},
    {"menu_3_disc", tool_menu_3, 39, disc_stamp, 15, 0, 0, -1},
    {"menu_3_blocks", tool_menu_3, 47, block_brush, 0, 0, 0, -1},
    {"menu_3_shaded_ball", tool_menu_3, 79, shaded_ball_stamp, 0, 0, 0, -1},
    {"menu_3_spray_in_254", tool_menu_3, 158, radial_spray, 30, 20, 0, 254},
    {"menu_3_speckle", tool_menu_3, 33, speckle_spray, 0, 0, 0, -1},
    {"menu_3_dot_grid", tool_menu_3, 176, dot_grid_stamp, 0, 0, 0, -1},
    {"menu_4_dripping_12", tool_menu_4, 39, radial_spray, 12, 22, 1, -1},
    {"menu_4_dripping_20", tool_menu_4, 47, radial_spray, 20, 20, 1, -1},
    {"menu_4_spray_35", tool_menu_4, 79, radial_spray, 35, 35, 0, -1},
    {"menu_6_freehand", tool_menu_6, 39, freehand_line, 0, 0, 0, -1},
    {"menu_6_spray_5", tool_menu_6, 47, radial_spray, 5, 10, 0, -1},
    {"menu_6_capsule", tool_menu_6, 79, capsule_stamp, 0, 0, 0, -1},
    {"menu_6_trail", tool_menu_6, 158, trail_spray, 0, 0, 0, -1},
    {"menu_6_blend", tool_menu_6, 33, blend_spray, 0, 0, 0, -1},
};

constexpr std::uint32_t stroke_seed = 777u;
// The stroke: the left button held along a path that moves every poll (for the
// motion-gated tools) and comes back over itself (for the walks and the blend).
constexpr int stroke_polls = 60;
std::int16_t stroke_x(int i) { return static_cast<std::int16_t>(120 + (i * 7) % 80); }
std::int16_t stroke_y(int i) { return static_cast<std::int16_t>(90 + (i * 5) % 40); }

void script_stroke() {
  for (int i = 0; i < stroke_polls; ++i) script::mouse(stroke_x(i), stroke_y(i), 1);
  script::mouse(stroke_x(stroke_polls), stroke_y(stroke_polls), 2);
}

// Watches the run: seeds the generator at the tool's first poll and keeps the
// canvas as it is at the tool's last poll (the right button), before the menu opens.
struct run_watch {
  int tool_polls = 0;
  std::array<std::uint8_t, page_size> canvas{};
  std::int16_t drip_seen = -1;
};
run_watch watch;

void watch_poll() {
  const int left = script::mouse_left();
  if (left == watch.tool_polls) {
    random_state = stroke_seed;
    watch.drip_seen = drip_enabled;
  }
  if (left == 1) std::memcpy(watch.canvas.data(), page_pixels(0), page_size);
}

class ToolButtons : public ::testing::TestWithParam<tool_button> {};

TEST_P(ToolButtons, RunTheirOwnBrushWithTheirOwnSettings) {
  const tool_button& b = GetParam();
  picture_dir dir;
  const sheet_pixels sheet = load_sheet();

  // The whole program: the title key, the way to the menu, the button, the stroke.
  script::reset();
  script::key(' ');
  go_to(sheet, b.menu);
  click(sheet, b.menu, b.code);
  script_stroke();
  watch = {};
  watch.tool_polls = stroke_polls + 1;
  script::set_poll_observer(watch_poll);
  EXPECT_EQ(run_program(), exit_quit);
  script::set_poll_observer(nullptr);
  EXPECT_EQ(current_menu, b.menu);
  EXPECT_EQ(watch.drip_seen, b.drip);

  // The same stroke through the brush alone, on the canvas start-up leaves.
  script::reset();
  reset_globals();
  set_video_mode(graphics_mode);
  ASSERT_GE(mouse_init(), 0);
  mouse_visible(1);
  set_color(28);
  fill_rect(0, 319, 0, 239);
  current_color = 1;
  set_color(static_cast<std::int16_t>(b.colour < 0 ? current_color : b.colour));
  if (b.radius != 0) brush_radius = b.radius;
  if (b.density != 0) spray_density = b.density;
  drip_enabled = b.drip;
  script_stroke();
  random_state = stroke_seed;
  b.brush();
  const std::uint8_t* expected = page_pixels(0);

  int differ = 0, painted = 0;
  for (int i = 0; i < page_size; ++i) {
    differ += watch.canvas[i] != expected[i];
    painted += expected[i] != 28;
  }
  EXPECT_GT(painted, 0) << "the stroke paints nothing to compare";
  EXPECT_EQ(differ, 0) << "pixels that differ from " << b.name << " called directly";
  set_video_mode(text_mode);
  script::reset();
}

INSTANTIATE_TEST_SUITE_P(EveryToolButton, ToolButtons, ::testing::ValuesIn(buttons),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duvo
