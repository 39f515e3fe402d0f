// The window device's pure helpers: where the page sits, and which bytes keys give.
#include <gtest/gtest.h>

#include "devices/window_keys.h"
#include "devices/window_layout.h"

namespace duvo {
namespace {

// Checks, from tables and without opening a window, the arithmetic that places the 320 x 240 page
// in a window and the rules that sort keys. The layout from fit_page feeds both directions of the
// pointer mapping, so an error in scale or offset shows there too. The key tests keep the groups
// apart: control bytes, extended codes, Ctrl commands, full-screen keys and typed text, with -1
// where a function has no byte for a key.
TEST(WindowLayout, ThePageTakesTheLargestWholeScaleCentred) {
  struct {
    int w, h, scale, x, y;
  } cases[] = {
      {320, 240, 1, 0, 0},     {960, 720, 3, 0, 0},
      {1000, 500, 2, 180, 10},  // bars left and right
      {640, 900, 2, 0, 210},    // bars above and below
      {639, 479, 1, 159, 119},  // one pixel short of scale 2
      {200, 100, 1, -60, -70},  // too small: scale 1, cut off around the centre
  };
  // For 1000 x 500, the width holds 3 pages and the height 2, so the scale is 2 and the 640 x 480
  // page leaves bars of 180 and 10. Odd leftovers round down: 639 - 320 = 319 gives 159.
  for (const auto& c : cases) {
    const page_layout l = fit_page(c.w, c.h);
    EXPECT_EQ(l.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(l.x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(l.y, c.y) << c.w << "x" << c.h;
  }
}

TEST(WindowLayout, ANewWindowFitsFourFifthsOfTheDesktop) {
  // Four fifths of 1280 x 1024 is 1024 x 819, which holds three pages each way.
  EXPECT_EQ(starting_scale(1280, 1024), 3);
  EXPECT_EQ(starting_scale(1920, 1080), 3);
  EXPECT_EQ(starting_scale(3840, 2160), 7);
  // Four fifths of this holds no whole page, so the scale stops at 1.
  EXPECT_EQ(starting_scale(320, 240), 1);
}

TEST(WindowLayout, WindowPixelsMapToPagePixelsClamped) {
  const page_layout l = fit_page(1000, 500);  // scale 2 at (180, 10)
  struct {
    int wx, wy;
    std::int16_t x, y;
  } cases[] = {
      {180, 10, 0, 0},      {181, 11, 0, 0},      {182, 12, 1, 1},
      {179, 9, 0, 0},       {0, 0, 0, 0},         {819, 489, 319, 239},
      {820, 490, 319, 239}, {999, 499, 319, 239}, {500, 250, 160, 120},
  };
  for (const auto& c : cases) {
    // No row expects -1, so an output left unwritten fails.
    std::int16_t x = -1, y = -1;
    window_to_page(l, c.wx, c.wy, &x, &y);
    EXPECT_EQ(x, c.x) << c.wx << "," << c.wy;
    EXPECT_EQ(y, c.y) << c.wx << "," << c.wy;
  }
  // Each page pixel's centre maps back to it, also when the page is cut off.
  for (const page_layout& cut : {l, fit_page(200, 100), fit_page(1283, 977)}) {
    // The row 239 - px % 240 stays within the page and differs from the column, so swapped axes
    // fail. In the cut-off layout some of these centres lie at negative window coordinates and
    // must still map back.
    for (int px : {0, 1, 159, 318, 319}) {
      int wx = 0, wy = 0;
      page_to_window(cut, px, 239 - px % 240, &wx, &wy);
      std::int16_t x = -1, y = -1;
      window_to_page(cut, wx, wy, &x, &y);
      EXPECT_EQ(x, px);
      EXPECT_EQ(y, 239 - px % 240);
    }
  }
}

TEST(WindowKeys, ControlAndExtendedKeysGiveTheirBytes) {
  struct {
    SDL_Keycode key;
    int control, extended;
  } cases[] = {
      {SDLK_RETURN, 13, -1},   {SDLK_KP_ENTER, 13, -1}, {SDLK_ESCAPE, 27, -1},
      {SDLK_BACKSPACE, 8, -1}, {SDLK_TAB, 9, -1},       {SDLK_UP, -1, 72},
      {SDLK_DOWN, -1, 80},     {SDLK_LEFT, -1, 75},     {SDLK_RIGHT, -1, 77},
      {SDLK_HOME, -1, 71},     {SDLK_END, -1, 79},      {SDLK_PAGEUP, -1, 73},
      {SDLK_PAGEDOWN, -1, 81}, {SDLK_INSERT, -1, 82},   {SDLK_DELETE, -1, 83},
      {SDLK_F1, -1, 59},       {SDLK_F5, -1, 63},       {SDLK_F10, -1, 68},
      {SDLK_F12, -1, 134},     {SDLK_F11, -1, -1},      {SDLK_a, -1, -1},
      {SDLK_SPACE, -1, -1},    {SDLK_LSHIFT, -1, -1},
  };
  // Both functions see each key, so a key answered by the wrong one fails as well.
  for (const auto& c : cases) {
    EXPECT_EQ(control_key_byte(c.key), c.control) << c.key;
    EXPECT_EQ(extended_scan_code(c.key), c.extended) << c.key;
  }
}

TEST(WindowKeys, CtrlZUndoesAndCtrlYOrCtrlShiftZRedo) {
  struct {
    SDL_Keycode key;
    std::uint16_t mod;
    int byte;
  } cases[] = {
      {SDLK_z, KMOD_LCTRL, 26},
      {SDLK_z, KMOD_RCTRL, 26},
      {SDLK_y, KMOD_LCTRL, 25},
      {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, 25},
      {SDLK_z, KMOD_RCTRL | KMOD_RSHIFT | KMOD_CAPS, 25},
      {SDLK_z, KMOD_NONE, -1},  // typed text, not a command
      {SDLK_z, KMOD_LSHIFT, -1},
      {SDLK_z, KMOD_LCTRL | KMOD_LALT, -1},  // the desktop's, not ours
      {SDLK_x, KMOD_LCTRL, -1},
  };
  // Either Ctrl key counts and Caps Lock makes no difference, while Alt cancels the command.
  for (const auto& c : cases)
    EXPECT_EQ(command_key_byte(c.key, c.mod), c.byte) << c.key << " with " << c.mod;
}

TEST(WindowKeys, FullScreenKeysAndTypedText) {
  EXPECT_TRUE(toggles_full_screen(SDLK_F11, KMOD_NONE));
  EXPECT_TRUE(toggles_full_screen(SDLK_RETURN, KMOD_LALT));
  // Enter needs Alt here, because Enter alone must still reach the program as 13.
  EXPECT_TRUE(toggles_full_screen(SDLK_RETURN, KMOD_RALT));
  EXPECT_FALSE(toggles_full_screen(SDLK_RETURN, KMOD_NONE));
  EXPECT_FALSE(toggles_full_screen(SDLK_RETURN, KMOD_LCTRL));
  for (int c : {32, int('A'), int('z'), int('~'), 126})
    EXPECT_TRUE(is_typed_byte(c)) << c;
  // 0xc3 opens a two-byte UTF-8 letter, so accented text is refused from its first byte.
  for (int c : {0, 9, 31, 127, 128, 0xc3, 255}) EXPECT_FALSE(is_typed_byte(c)) << c;
}

}  // namespace
}  // namespace duvo
