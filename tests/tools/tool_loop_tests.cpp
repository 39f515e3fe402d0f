// The polling loop every brush shares: which masks paint, which end the tool, and
// the state a brush returns in.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/tools/brush_fixture.h"
#include "tools/tools.h"

namespace duvo {
namespace {

struct brush_case {
  const char* name;
  void (*run)();
};

void PrintTo(const brush_case& c, std::ostream* os) { *os << c.name; }

const brush_case all_brushes[] = {
    {"freehand_line", freehand_line},
    {"disc_stamp", disc_stamp},
    {"capsule_stamp", capsule_stamp},
    {"dot_grid_stamp", dot_grid_stamp},
    {"shaded_ball_stamp", shaded_ball_stamp},
    {"radial_spray", radial_spray},
    {"trail_spray", trail_spray},
    {"confetti_spray", confetti_spray},
    {"speckle_spray", speckle_spray},
    {"blend_spray", blend_spray},
    {"bubble_brush", bubble_brush},
    {"color_bubble_brush", color_bubble_brush},
    {"rimmed_bubble_brush", rimmed_bubble_brush},
    {"fuzz_brush", fuzz_brush},
    {"block_brush", block_brush},
};

class ToolLoopTest : public BrushTest,
                     public ::testing::WithParamInterface<brush_case> {
 protected:
  void SetUp() override {
    BrushTest::SetUp();
    // A painting colour that none of the brushes' own colours equals.
    current_color = 40;
    set_color(current_color);
  }
};

// Both buttons, or right with middle, neither paint nor end the tool, wherever the
// pointer goes; the right button alone then ends it at once.
TEST_P(ToolLoopTest, OtherMasksNeitherPaintNorEnd) {
  script::mouse(160, 120, 3, 4);
  script::mouse(170, 125, 6, 4);
  script::mouse(180, 130, 3, 2);
  script::mouse(180, 130, 4, 2);
  script::mouse(180, 130, 2);
  script::mouse(160, 120, 1, 3);
  const canvas_copy before = copy_canvas();
  GetParam().run();
  EXPECT_EQ(count_changed(before), 0);
  EXPECT_EQ(script::polls(), 13);
  EXPECT_EQ(script::mouse_left(), 3);
  expect_return_state();
}

// The right button ends a tool on the first poll that sees it, in the middle of
// painting, without waiting for its release; the state is restored after painting.
TEST_P(ToolLoopTest, RightButtonEndsMidStroke) {
  script::mouse(160, 120, 1, 3);
  for (int i = 1; i <= 4; ++i) script::mouse(160 + 3 * i, 120 + i, 1);
  script::mouse(172, 124, 2);
  script::mouse(100, 100, 1, 4);
  const canvas_copy before = copy_canvas();
  GetParam().run();
  EXPECT_GT(count_changed(before), 0);
  EXPECT_EQ(script::mouse_left(), 4);
  expect_return_state();
}

INSTANTIATE_TEST_SUITE_P(EveryBrush, ToolLoopTest, ::testing::ValuesIn(all_brushes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duvo
