// Files dropped onto the real window reach the device, the first of each drop
// only, and a drop ends a wait for input. The X test tools cannot make a drag and
// drop, so the drop's events are pushed into the window's event queue as the window
// system's would arrive.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kit/device.h"
#include "kit/kit.h"

namespace duvo {
namespace {

class WindowDropTest : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    reset_kit();
    set_video_mode(graphics_mode);
    ASSERT_FALSE(display_failed());
  }
  void TearDown() override { reset_kit(); }

  static void push(Uint32 type, const char* file = nullptr) {
    SDL_Event e{};
    e.type = type;
    // The device frees each file name, as it must free SDL's own.
    e.drop.file = file != nullptr ? SDL_strdup(file) : nullptr;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  static void drop(std::initializer_list<const char*> files) {
    push(SDL_DROPBEGIN);
    for (const char* f : files) push(SDL_DROPFILE, f);
    push(SDL_DROPCOMPLETE);
  }
};

TEST_F(WindowDropTest, TheFirstFileOfEachDropIsTakenOnce) {
  char path[64];
  EXPECT_FALSE(device_take_dropped_file(path, sizeof path));
  drop({"/home/someone/pictures/first.png", "/home/someone/second.pcx"});
  ASSERT_TRUE(device_take_dropped_file(path, sizeof path));
  EXPECT_EQ(std::string(path), "/home/someone/pictures/first.png");
  EXPECT_FALSE(device_take_dropped_file(path, sizeof path));

  // The next drop is a drop of its own; one that does not fit is not cut short.
  drop({"/tmp/a name with spaces.pcx"});
  char small[8];
  EXPECT_FALSE(device_take_dropped_file(small, sizeof small));
  EXPECT_FALSE(device_take_dropped_file(path, sizeof path));
  drop({std::string(5000, 'x').c_str()});
  EXPECT_FALSE(device_take_dropped_file(path, sizeof path));
}

TEST_F(WindowDropTest, ADropEndsAWaitForInput) {
  // Settle first, so nothing else is left to end the wait.
  for (int i = 0; i < 3; ++i) wait_ticks(1);
  std::int16_t x, y, buttons;
  device_pointer(&x, &y, &buttons);
  drop({"/tmp/picture.png"});
  const std::uint64_t until = device_now_us() + 20000000;
  device_wait(until, true);
  EXPECT_LT(device_now_us(), until);
  char path[64];
  ASSERT_TRUE(device_take_dropped_file(path, sizeof path));
  EXPECT_EQ(std::string(path), "/tmp/picture.png");
}

}  // namespace
}  // namespace duvo
