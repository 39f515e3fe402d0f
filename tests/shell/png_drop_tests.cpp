// A PNG dropped onto the window while a menu waits: drawn as the load command
// draws it, named in the field by its base name, one step to undo; a broken one
// says so and leaves the canvas.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/png_writer.h"
#include "kit/kit.h"
#include "shell/startup.h"
#include "shell/undo_history.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

std::uint8_t mark(int x, int y) {
  return static_cast<std::uint8_t>((x * 3 + y) % 200 + 1);
}

TEST(PngDrop, ADroppedPngLoadsAsOneStepOrSaysWhyNot) {
  struct drop_case {
    const char* name;
    const char* dropped;  // under the picture folder
    bool drawn;
    const char* field;
  };
  const drop_case cases[] = {
      {"a PNG in the palette in force", "Photo.PNG", true, "Photo.PNG"},
      {"a broken PNG", "broken.png", false, "not a PNG..."},
  };
  for (const drop_case& c : cases) {
    SCOPED_TRACE(c.name);
    picture_dir dir;
    // A 40 x 30 picture in the sheet's palette, so it loads index for index.
    script::reset();
    set_video_mode(graphics_mode);
    set_palette(fixture_palette().data());
    for (int y = 0; y < screen_height; ++y)
      for (int x = 0; x < screen_width; ++x) {
        set_color(x < 40 && y < 30 ? mark(x, y) : 0);
        plot_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
      }
    std::filesystem::create_directory("pictures");
    ASSERT_EQ(make_png("pictures/Photo.PNG"), 0);
    set_video_mode(text_mode);
    std::ofstream("pictures/broken.png") << "\x89PNG\r\n\x1a\n and then nothing";

    // The canvas as it is without a drop.
    script::reset();
    script::key(' ');
    script::mouse(300, 120, 0, 20);
    ASSERT_EQ(run_program(), exit_quit);
    std::array<std::uint8_t, page_size> blank;
    std::memcpy(blank.data(), script::shown_pixels(), page_size);

    const std::string path = (std::filesystem::current_path() / "pictures" / c.dropped);
    script::reset();
    script::key(' ');
    script::drop(path.c_str());
    script::mouse(300, 120, 0, 20);
    EXPECT_EQ(run_program(), exit_quit);
    EXPECT_EQ(std::string(file_name), c.field);
    EXPECT_EQ(undo_steps_kept(), c.drawn ? 1 : 0);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        ASSERT_EQ(shown(x, y), c.drawn ? mark(x, y) : blank[y * screen_width + x])
            << x << "," << y;
  }
}

}  // namespace
}  // namespace duvo
