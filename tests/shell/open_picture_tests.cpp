// A picture opened by its path, as a drop or the command line does: drawn as the
// load command would, its base name in the name field when it fits, or the load's
// message with the canvas as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/gif_writer.h"
#include "formats/png_writer.h"
#include "kit/kit.h"
#include "shell/open_picture.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

TEST(OpenPicture, DrawsThePictureAndNamesItOrSaysWhyNot) {
  struct open_case {
    const char* name;
    const char* path;
    bool drawn;
    const char* field;  // the name field afterwards
  };
  const open_case cases[] = {
      {"a PNG in a folder", "pictures/Mark.PNG", true, "Mark.PNG"},
      {"a PCX by its own name", "mark.pcx", true, "mark.pcx"},
      {"a base name of 11", "pictures/eleven_.png", true, "eleven_.png"},
      {"a base name of exactly 12", "pictures/twelve_c.png", true, "twelve_c.png"},
      // One more than the field holds with its terminator.
      {"a base name of 13", "pictures/thirteen_.png", true, ""},
      // Never the last picture's name, which SAVE would write this one over.
      {"a base name too long for the field", "pictures/thirteen_c.png", true, ""},
      {"a missing PNG", "pictures/none.png", false, "not found..."},
      {"a text file named .png", "notes.png", false, "not a PNG..."},
      {"a GIF in a folder", "pictures/Mark.GIF", true, "Mark.GIF"},
      {"a text file named .gif", "notes.gif", false, "not a GIF..."},
  };
  for (const open_case& c : cases) {
    SCOPED_TRACE(c.name);
    picture_dir dir;
    script::reset();
    set_video_mode(graphics_mode);
    // The picture: colour 9 at (5, 6) on a canvas of 0, in every format and name.
    set_color(9);
    plot_point(5, 6);
    std::filesystem::create_directory("pictures");
    for (const char* name :
         {"pictures/Mark.PNG", "pictures/eleven_.png", "pictures/twelve_c.png",
          "pictures/thirteen_.png", "pictures/thirteen_c.png"})
      ASSERT_EQ(make_png(name), 0);
    ASSERT_EQ(make_pcx(0, 319, 0, 239, "mark.pcx"), 0);
    ASSERT_EQ(make_gif("pictures/Mark.GIF"), 0);
    std::ofstream("notes.png") << "not a picture\n";
    std::ofstream("notes.gif") << "not a picture\n";
    // The canvas before: colour 4 everywhere.
    set_color(4);
    fill_rect(0, 319, 0, 239);
    std::memset(file_name, 0, sizeof file_name);
    std::memcpy(file_name, "kept.pcx", 8);

    EXPECT_EQ(open_named_picture(c.path), c.drawn);
    EXPECT_EQ(std::string(file_name), c.field);
    EXPECT_EQ(read_pixel(5, 6), c.drawn ? 9 : 4);
    EXPECT_EQ(read_pixel(6, 6), c.drawn ? 0 : 4);
    set_video_mode(text_mode);
  }
}

}  // namespace
}  // namespace duvo
