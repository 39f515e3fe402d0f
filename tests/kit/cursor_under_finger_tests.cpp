// The cursor as a window would draw it over the kit's frames, told by the scripted
// device: gone while the last pointer was a finger, back for the mouse or a pen.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "devices/scripted.h"
#include "kit/kit.h"

namespace duvo {
namespace {

constexpr std::uint64_t ms = 1000;

TEST(CursorUnderFinger, HiddenAfterAFingerShownAgainForTheMouseOrAPen) {
  script::reset();
  set_video_mode(graphics_mode);
  ASSERT_GE(mouse_init(), 0);
  mouse_visible(1);
  script::mouse(100, 100, 0);
  // Once the mouse step is taken: a finger rests, slips and lifts (a tap of 150 ms),
  // the mouse moves, a pen touches and lifts, a finger comes down and lifts again.
  struct {
    pointer_phase phase;
    pointer_kind kind;
    int id, x, y, buttons;
    std::uint64_t at_us;
  } events[] = {
      {pointer_phase::down, pointer_kind::finger, 1, 40, 50, 0, 50 * ms},
      {pointer_phase::move, pointer_kind::finger, 1, 42, 51, 0, 120 * ms},
      {pointer_phase::up, pointer_kind::finger, 1, 42, 51, 0, 200 * ms},
      {pointer_phase::move, pointer_kind::mouse, 0, 60, 70, 0, 500 * ms},
      {pointer_phase::down, pointer_kind::pen, 2, 80, 90, 1, 800 * ms},
      {pointer_phase::up, pointer_kind::pen, 2, 80, 90, 0, 880 * ms},
      {pointer_phase::down, pointer_kind::finger, 3, 90, 90, 0, 1100 * ms},
      {pointer_phase::up, pointer_kind::finger, 3, 90, 90, 0, 1180 * ms},
  };
  for (const auto& e : events) {
    script::held_pointer(e.phase, e.kind, e.id, static_cast<std::int16_t>(e.x),
                         static_cast<std::int16_t>(e.y), e.buttons, e.at_us);
  }
  std::int16_t x = 0, y = 0, buttons = 0;
  mouse_state(&x, &y, &buttons);
  // Held input begins as this first poll ends, with the script run out.
  const std::uint64_t began = script::now_us();
  EXPECT_TRUE(script::cursor_drawn());

  // Every poll after that, as a menu polls, sees the cursor as the last event left it.
  int polls_after[std::size(events)] = {};
  while (!quit_requested()) {
    mouse_state(&x, &y, &buttons);
    if (quit_requested()) break;
    int last = -1;
    for (int i = 0; i < static_cast<int>(std::size(events)); ++i) {
      if (began + events[i].at_us <= script::now_us()) last = i;
    }
    const bool drawn = last < 0 || events[last].kind != pointer_kind::finger;
    ASSERT_EQ(script::cursor_drawn(), drawn)
        << (script::now_us() - began) / ms << " ms";
    EXPECT_TRUE(script::shown_cursor());  // the kit shows it all along
    if (last >= 0) ++polls_after[last];
  }
  // The poll that takes the last lift also ends the script, with a finger last.
  for (int i = 0; i + 1 < static_cast<int>(std::size(events)); ++i) {
    EXPECT_GT(polls_after[i], 0) << "no poll after event " << i;
  }
  EXPECT_FALSE(script::cursor_drawn());
  script::reset();
}

}  // namespace
}  // namespace duvo
