// The file-name prompt: its edits as one table of keys and the bytes they leave,
// and the panel it shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/prompt.h"
#include "kit/font.h"
#include "shell/reset_globals.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

class Prompt : public ::testing::Test {
 protected:
  void SetUp() override {
    script::reset();
    reset_globals();
    set_video_mode(graphics_mode);
    set_page(1);
    draw_fixture_sheet();
    set_page(0);
    set_color(28);
    fill_rect(0, 319, 0, 239);
    current_color = 7;
    set_color(7);
    std::memcpy(title_, "LOAD", 4);
    std::memcpy(prompt_title, title_, 4);
  }

  char title_[4] = {};
};

// 13 bytes of file_name from a text with NULs spelt as '_'.
std::string field(const char* text) {
  std::string bytes(13, '\0');
  for (std::size_t i = 0; i < 13 && text[i] != '\0'; ++i) {
    bytes[i] = text[i] == '_' ? '\0' : text[i];
  }
  return bytes;
}

TEST_F(Prompt, EditsTheNameInPlace) {
  struct edit_case {
    const char* name;
    const char* before;  // file_name on entry, '_' for NUL
    std::vector<std::uint8_t> keys;
    const char* after;
    bool cancelled;
    int keys_unread;  // keys after the one that ended the prompt
  };
  const std::vector<edit_case> cases = {
      {"Enter on an empty name does nothing", "", {13, 'A', 13}, "A", false, 0},
      {"Enter accepts the old name", "PICTURE.PCX", {13, 'X'}, "PICTURE.PCX", false, 1},
      {"typing overwrites from the start",
       "PICTURE.PCX",
       {'C', 'A', 'T', 13},
       "CATTURE.PCX",
       false,
       0},
      {"Space cuts the name and steps on",
       "PICTURE.PCX",
       {'C', 'A', 'T', ' ', 13},
       "CAT_URE.PCX",
       false,
       0},
      {"Backspace cuts and steps back", "", {'A', 'B', 'C', 8, 13}, "ABC", false, 0},
      {"Backspaces down to nothing",
       "",
       {'A', 'B', 'C', 8, 8, 8, 8, 8, 8, 'Z', 13},
       "Z",
       false,
       0},
      {"Space at the start empties the name",
       "PICTURE.PCX",
       {' ', 13, 8, 'Q', 13},
       "Q_CTURE.PCX",
       false,
       0},
      {"twelve characters at most",
       "",
       {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'a', 'b', 'c', ' ', 'd', 13},
       "1234567890ab",
       false,
       0},
      {"Backspace at twelve only steps back",
       "",
       {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'a', 'b', 8, 'Z', 13},
       "1234567890aZ",
       false,
       0},
      {"extended keys are ignored whole",
       "",
       {0, 'K', 'A', 0, 'M', 0, 0, 13},
       "A",
       false,
       0},
      {"bytes outside ! to z are ignored",
       "",
       {'{', '|', '}', '~', 127, 200, 255, 3, 9, 31, 'a', ':', '\\', '.', 13},
       "a:\\.",
       false,
       0},
      // The program's own messages are no names: Enter waits for an edit.
      {"Enter on not found... waits for an edit",
       "not found...",
       {13, 'n', 13},
       "not found...",
       false,
       0},
      {"Enter on not a PCX... waits for an edit",
       "not a PCX...",
       {13, 'b', 13},
       "bot a PCX...",
       false,
       0},
      {"Enter on not a PNG... waits for an edit",
       "not a PNG...",
       {13, 'x', 13},
       "xot a PNG...",
       false,
       0},
      {"Enter on not a GIF... waits for an edit",
       "not a GIF...",
       {13, 'g', 13},
       "got a GIF...",
       false,
       0},
      {"Enter on not saved... waits for an edit",
       "not saved...",
       {13, 8, 13, 'd', 13},
       "dot saved...",
       false,
       0},
      {"Escape keeps the edits",
       "PICTURE.PCX",
       {'D', 'O', 'G', 27, 'X'},
       "DOGTURE.PCX",
       true,
       1},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memcpy(file_name, field(c.before).data(), 13);
    for (std::uint8_t k : c.keys) script::key(k);
    prompt_cancelled = 0;
    prompt_file_name();
    EXPECT_EQ(std::string(file_name, 13), field(c.after));
    EXPECT_EQ(prompt_cancelled, c.cancelled ? 1 : 0);
    EXPECT_EQ(script::keys_left(), c.keys_unread);
    while (script::keys_left() > 0) read_key();

    // The canvas is back, untouched, and the overlay page is clean.
    EXPECT_EQ(visual_page(), 0);
    EXPECT_EQ(active_page(), 0);
    EXPECT_TRUE(page_is_all(0, 28));
    EXPECT_TRUE(page_is_all(2, 0));
    EXPECT_EQ(drawing_color(), 7);
  }
}

// A phone's keyboard is asked for while the name is typed, and let go after it,
// whether the prompt ends with Enter or Escape.
TEST_F(Prompt, AsksForTheKeyboardWhileItWaits) {
  for (std::uint8_t end : {13, 27}) {
    SCOPED_TRACE(end);
    script::reset();
    std::memcpy(file_name, field("").data(), 13);
    script::type("AB");
    script::key(end);
    prompt_cancelled = 0;
    prompt_file_name();
    EXPECT_TRUE(script::last_key_with_text_entry());
    EXPECT_FALSE(script::text_entry_on());
    EXPECT_EQ(script::text_entry_changes(), 2);
  }
}

// Whether the glyph of byte b has its pixel (col, row) set.
bool glyph_pixel(char b, int col, int row) {
  return (font_glyph(static_cast<std::uint8_t>(b))[row] >> (7 - col) & 1) != 0;
}

// The whole frame of the panel, pixel by pixel: the canvas, the palette panel moved
// to (3, 1), the face, the title, the name box and all 13 bytes of the name.
TEST_F(Prompt, PanelFrameIsExactlyTheLayout) {
  std::memcpy(file_name, field("AB_CDEFGHIJKL").data(), 13);
  // The prompt shows its panel while it waits for the key after this one; that read
  // ends the script, so the frame kept is the panel with X typed over the A.
  script::key('X');
  prompt_file_name();
  ASSERT_EQ(std::string(file_name, 13), field("XB_CDEFGHIJKL"));
  const std::uint8_t* sheet = page_pixels(1);
  const auto text_at = [](const char* text, int n, int left, int x, int y) {
    const int k = (x - left) / 8;
    return y >= 16 && y <= 23 && x >= left && k < n &&
           glyph_pixel(text[k], (x - left) % 8, y - 16);
  };
  for (int y = 0; y < screen_height; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      std::uint8_t expected = 28;
      if (x >= 3 && x <= 315 && y >= 1 && y <= 36)
        expected = sheet[(y + 104) * screen_width + x + 4];
      if (x >= 8 && x <= 310 && y >= 5 && y <= 29) expected = 29;
      if (text_at(title_, 4, 16, x, y)) expected = 254;
      if (x >= 50 && x <= 307 && y >= 10 && y <= 25) expected = 254;
      if (text_at(file_name, 13, 64, x, y)) expected = 49;
      ASSERT_EQ(shown(x, y), expected) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace duvo
