// The real SDL window, under a display: opening, presenting, the pointer mapping,
// keys, the ways to close, and failing cleanly without a display.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "devices/window_layout.h"
#include "kit/device.h"
#include "kit/kit.h"
#include "tests/devices/poll_counter.h"
#include "tests/devices/x_geometry.h"

namespace duvo {
namespace {

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    reset_kit();
    set_video_mode(graphics_mode);
    ASSERT_FALSE(display_failed());
    for (Uint32 id = 1; id < 64 && window == nullptr; ++id) {
      window = SDL_GetWindowFromID(id);
    }
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { reset_kit(); }

  // Lets the window system deliver what the test asked of it.
  static void settle() {
    for (int i = 0; i < 3; ++i) wait_ticks(1);
  }

  SDL_Window* window = nullptr;
};

TEST_F(WindowTest, OpensTitledResizableAtAWholeScale) {
  EXPECT_STREQ(SDL_GetWindowTitle(window), "duvo");
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w % screen_width, 0);
  EXPECT_EQ(w / screen_width, h / screen_height);
  EXPECT_EQ(h % screen_height, 0);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_EQ(mouse_init(), 3);

  set_video_mode(text_mode);
  EXPECT_EQ(SDL_GetWindowFromID(SDL_GetWindowID(window)), nullptr);
  window = nullptr;
}

// The gamepad reader costs the run its pages (the device database's library, SDL's
// table of pads) only once a pad may be there.
TEST_F(WindowTest, StartsNoGamepadReaderWithNoPadPluggedIn) {
  if (access("/dev/input/js0", F_OK) == 0) GTEST_SKIP() << "a pad is plugged in";
  EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK), 0u);
}

TEST_F(WindowTest, ShowsThePageLetterboxedInThePalette) {
  SDL_SetWindowSize(window, 1000, 500);
  settle();
  std::uint8_t rgb[768] = {};
  rgb[3 * 7] = 63;      // entry 7: full red
  rgb[3 * 7 + 2] = 21;  // and blue 21, shown as 85
  set_palette(rgb);
  set_color(7);
  fill_rect(0, 319, 0, 239);
  set_color(0);
  plot_point(319, 239);  // the last pixel stays black, at the bottom-right corner
  mouse_init();          // the cursor stays hidden, so every page pixel shows
  settle();

  // The device draws into the window's own surface: read what it drew there.
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  ASSERT_NE(surface, nullptr);
  const page_layout l = fit_page(surface->w, surface->h);
  ASSERT_EQ(l.scale, 2);  // 1000 x 500 holds 640 x 480
  auto pixel_at = [&](int x, int y) {
    std::uint32_t p = 0;
    SDL_LockSurface(surface);
    const auto* line =
        static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    SDL_ConvertPixels(1, 1, surface->format->format,
                      line + x * surface->format->BytesPerPixel, surface->pitch,
                      SDL_PIXELFORMAT_ARGB8888, &p, 4);
    SDL_UnlockSurface(surface);
    return p & 0xffffffu;
  };
  EXPECT_EQ(pixel_at(l.x, l.y), 0xff0055u);
  EXPECT_EQ(pixel_at(l.x + 320 * l.scale - 3, l.y + 240 * l.scale - 1), 0xff0055u);
  EXPECT_EQ(pixel_at(l.x + 320 * l.scale - 1, l.y + 240 * l.scale - 1), 0u);
  EXPECT_EQ(pixel_at(l.x + 320 * l.scale - 2, l.y + 240 * l.scale - 2), 0u);
  // The bars are black.
  EXPECT_EQ(pixel_at(l.x - 1, surface->h / 2), 0u);
  EXPECT_EQ(pixel_at(0, 0), 0u);

  // A later change is drawn where it happened, and only there.
  set_color(0);
  plot_point(100, 50);
  settle();
  surface = SDL_GetWindowSurface(window);
  EXPECT_EQ(pixel_at(l.x + 100 * l.scale + 1, l.y + 50 * l.scale + 1), 0u);
  EXPECT_EQ(pixel_at(l.x + 101 * l.scale, l.y + 50 * l.scale), 0xff0055u);
  EXPECT_EQ(pixel_at(l.x + 100 * l.scale, l.y + 49 * l.scale + 1), 0xff0055u);
}

TEST_F(WindowTest, ThePointerMapsThroughTheScaleAndOffset) {
  SDL_SetWindowSize(window, 1000, 500);
  settle();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  const page_layout l = fit_page(ww, wh);
  // The pointer is shared with the other window tests running beside this one, and
  // their windows may open over ours: raise ours and try again a few times.
  auto poll_at = [&](int wx, int wy, int want_x, int want_y) {
    std::int16_t x = -1, y = -1, b = -1;
    for (int attempt = 0; attempt < 5 && (x != want_x || y != want_y); ++attempt) {
      SDL_RaiseWindow(window);
      SDL_WarpMouseInWindow(window, wx, wy);
      settle();
      mouse_state(&x, &y, &b);
    }
    EXPECT_EQ(x, want_x) << "window " << wx << "," << wy;
    EXPECT_EQ(y, want_y) << "window " << wx << "," << wy;
    EXPECT_EQ(b, 0);
  };
  for (auto [px, py] : {std::pair{10, 20}, {0, 0}, {319, 239}, {160, 120}}) {
    int wx = 0, wy = 0;
    page_to_window(l, px, py, &wx, &wy);
    poll_at(wx, wy, px, py);
  }
  // In a bar, off the page, the pointer stays on the page's edge.
  poll_at(1, wh - 1, 0, 239);
}

void push_key(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  e.key.windowID = 0;
  SDL_PushEvent(&e);
}

void push_text(const char* text) {
  SDL_Event e = {};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, text, sizeof e.text.text);
  SDL_PushEvent(&e);
}

TEST_F(WindowTest, KeysReachTheProgramOnceEach) {
  push_key(SDLK_a);  // a printable key comes from its text alone
  push_text("a");
  push_key(SDLK_LEFT);
  push_key(SDLK_F11);  // full screen: kept from the program
  push_key(SDLK_F11);
  push_text("B\xc3\xa9~");  // the accented letter is not ASCII
  push_key(SDLK_KP_ENTER);
  push_key(SDLK_ESCAPE);
  const int expected[] = {'a', 0, 75, 'B', '~', 13, 27};
  for (int k : expected) EXPECT_EQ(read_key(), k);
  EXPECT_FALSE(quit_requested());
}

TEST_F(WindowTest, AFullKeyBufferDropsNewKeys) {
  for (int i = 0; i < 100; ++i) push_text(i < 64 ? "x" : "y");
  for (int i = 0; i < 64; ++i) ASSERT_EQ(read_key(), 'x') << i;
  push_text("z");
  EXPECT_EQ(read_key(), 'z');
}

TEST_F(WindowTest, AClickBetweenTwoPollsIsSeenOnce) {
  std::int16_t x = 0, y = 0, b = -1;
  mouse_state(&x, &y, &b);
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e = {};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&e);
  }
  mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 1);  // pressed and released before the poll: held for this one
  mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 0);
}

TEST_F(WindowTest, ClosingTheWindowEndsEveryWait) {
  SDL_Event e = {};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  std::int16_t x = 0, y = 0, b = 0;
  mouse_state(&x, &y, &b);
  EXPECT_EQ(b, 2);
  EXPECT_TRUE(quit_requested());
  EXPECT_EQ(read_key(), 27);
  wait_key();
  wait_ticks(30000);  // would be half an hour
}

// Waits shorter than a millisecond, as a paced poll's remainders are: each sleeps on
// the window system once or twice, never looking at it again and again until its time
// (a spinning wait polls hundreds of times each; SDL's own pump polls a few).
TEST_F(WindowTest, AShortWaitSleepsInsteadOfSpinning) {
  settle();
  const long before = poll_calls();
  constexpr int waits = 100;
  for (int i = 0; i < waits; ++i) device_wait(device_now_us() + 700, false);
  EXPECT_LT(poll_calls() - before, waits * 20);
}

TEST_F(WindowTest, ASignalIsHeardWithTheWindowOpen) {
  for (int sig : {SIGINT, SIGTERM}) {
    reset_kit();
    set_video_mode(graphics_mode);
    std::raise(sig);
    EXPECT_TRUE(quit_requested()) << sig;
    EXPECT_EQ(read_key(), 27);
  }
}

// A picture that declares rows of 255 planes x 65,535 bytes, with a long sparse
// tail: drawing it whole takes long. A close or a signal ends the drawing where it
// stands, with the window never waited on, and the first rows drawn stay.
TEST_F(WindowTest, ACloseRequestEndsALongLoad) {
  char dir[] = "/tmp/duvo-huge-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string name = std::string(dir) + "/huge.pcx";
  std::uint8_t header[128] = {10, 5, 1, 8};
  header[8] = 319 & 0xff, header[9] = 319 >> 8;  // xmax
  header[10] = 239;                              // ymax
  header[65] = 255;                              // planes
  header[66] = header[67] = 0xff;                // bytes per line
  FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(header, 1, sizeof header, f);
  std::fclose(f);
  // Four declared rows of zeros, none of it on disk.
  ASSERT_EQ(truncate(name.c_str(), 128 + 4L * 255 * 65535), 0);

  for (const char* how : {"the window closed", "SIGTERM"}) {
    SCOPED_TRACE(how);
    reset_kit();
    set_video_mode(graphics_mode);
    set_color(3);
    fill_rect(0, 319, 0, 239);
    if (how[0] == 'S') {
      std::raise(SIGTERM);
    } else {
      SDL_Event e = {};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
    }
    SDL_Delay(50);
    EXPECT_EQ(show_pcx(name.c_str(), 1), 0);
    EXPECT_EQ(read_pixel(10, 0), 0);  // drawn before the request was seen
    EXPECT_EQ(read_pixel(10, 1), 3);  // never reached
    EXPECT_TRUE(quit_requested());
  }
  std::remove(name.c_str());
  rmdir(dir);
}

// F11 on an X server with no window manager (as the test display is): full screen
// covers the whole screen as the X server sees it, the page laid out for what is
// really shown, and F11 again gives back the window's own place and size.
TEST_F(WindowTest, FullScreenCoversTheScreenAndComesBack) {
  const auto real = [&] { return x_window_geometry(window); };
  const auto press_f11 = [&] {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.keysym.sym = SDLK_F11;
    SDL_PushEvent(&e);
    for (int i = 0; i < 6; ++i) wait_ticks(1);
  };
  const auto expect_drawn_as_shown = [&](x_geometry g) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->w, g.w);
    EXPECT_EQ(surface->h, g.h);
    const page_layout l = fit_page(g.w, g.h);
    EXPECT_GE(l.x, 0);
    EXPECT_GE(l.y, 0);  // the whole page, the strip area at its foot included
  };
  mouse_init();
  settle();
  const x_geometry before = real();
  int screen_w = 0, screen_h = 0;
  x_screen_size(window, &screen_w, &screen_h);
  ASSERT_GT(before.w, 0) << "not an X display";
  ASSERT_LT(before.w, screen_w);

  press_f11();
  const x_geometry full = real();
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  EXPECT_EQ(full.w, screen_w);
  EXPECT_EQ(full.h, screen_h);
  expect_drawn_as_shown(full);

  press_f11();
  const x_geometry back = real();
  EXPECT_EQ(back.x, before.x);
  EXPECT_EQ(back.y, before.y);
  EXPECT_EQ(back.w, before.w);
  EXPECT_EQ(back.h, before.h);
  expect_drawn_as_shown(back);
}

TEST(WindowDevice, NoDisplayFailsCleanly) {
  reset_kit();
  const char* old = std::getenv("SDL_VIDEODRIVER");
  const std::string saved = old != nullptr ? old : "";
  setenv("SDL_VIDEODRIVER", "no_such_driver", 1);
  set_video_mode(graphics_mode);
  EXPECT_TRUE(display_failed());
  EXPECT_LT(mouse_init(), 0);
  set_color(3);
  plot_point(5, 5);
  EXPECT_EQ(read_pixel(5, 5), 3);
  wait_ticks(1);
  set_video_mode(text_mode);
  if (old != nullptr) {
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_VIDEODRIVER");
  }
  reset_kit();
}

}  // namespace
}  // namespace duvo
