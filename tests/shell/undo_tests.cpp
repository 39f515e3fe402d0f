// Undo and redo in whole-program runs on the scripted device: each sequence ends on
// a canvas that must equal, byte for byte, the canvas of a run without the undone
// work; the depth and the budget; the dimmed buttons.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "shell/change_codec.h"
#include "shell/globals.h"
#include "shell/saved_state.h"
#include "shell/startup.h"
#include "shell/strip_canvas.h"
#include "shell/undo_buttons.h"
#include "shell/undo_history.h"
#include "tests/shell/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

// What the run leaves, seen at every poll: the canvas under any strip, and whether
// the sheet page or the palette ever changed.
struct watch {
  sheet_pixels canvas{};
  sheet_pixels sheet{};
  std::array<std::uint8_t, 768> palette{};
  bool started = false, sheet_or_palette_changed = false;
  bool unsaved = false, could_undo = false, could_redo = false;
  std::vector<std::string> titles;
};
watch w;

void observe() {
  for (int y = 0; y < screen_height; ++y)
    std::memcpy(w.canvas.data() + y * screen_width, canvas_row(y), screen_width);
  if (!w.started) {
    std::memcpy(w.sheet.data(), page_pixels(1), page_size);
    std::memcpy(w.palette.data(), palette_in_force(), w.palette.size());
    w.started = true;
  } else if (std::memcmp(w.sheet.data(), page_pixels(1), page_size) != 0 ||
             std::memcmp(w.palette.data(), palette_in_force(), w.palette.size()) != 0) {
    w.sheet_or_palette_changed = true;
  }
  w.unsaved = canvas_unsaved();
  w.could_undo = can_undo();
  w.could_redo = can_redo();
  const std::string title = script::shown_title();
  if (!title.empty() && (w.titles.empty() || w.titles.back() != title))
    w.titles.push_back(title);
}

// What the user does, each from the main menu back to it.
enum class act {
  line,         // a freehand line, a new one each time
  strip_line,   // a freehand line within the strip area's rows
  clear,        // the file menu's clear
  load,         // the file menu's load of a noise picture
  load_other,   // and of another
  undo_key,     // Ctrl+Z while the main menu waits
  redo_key,     // Ctrl+Y (or Ctrl+Shift+Z) while it waits
  undo_button,  // the main menu's buttons
  redo_button,
  picker,      // the colour picker, picking nothing
  round_trip,  // the right button: the main strip closed and opened again
  save,        // the file menu's save, as saved.pcx
};

// Short names: a long run types each of them a hundred times.
constexpr const char* noise_picture = "n.pcx";
constexpr const char* other_picture = "o.pcx";

struct scripter {
  const sheet_pixels& sheet;
  int lines = 0;

  void idle() { script::mouse(300, 20, 0, 2); }

  void freehand(std::int16_t y0, std::int16_t y1) {
    go_to(sheet, tool_menu_6);
    click(sheet, tool_menu_6, 39);
    const auto x = static_cast<std::int16_t>(10 + 3 * (lines % 90));
    script::mouse(x, y0, 1);
    script::mouse(static_cast<std::int16_t>(x + 40), y1, 1);
    script::mouse(static_cast<std::int16_t>(x + 40), y1, 0);
    right_click();  // the tool ends, tool menu 6 opens again
    right_click();  // and the main menu
    ++lines;
  }

  void file_command(int code, const char* name = nullptr) {
    go_to(sheet, file_menu);
    click(sheet, file_menu, code);
    if (name != nullptr) {
      script::type(name);
      script::key(' ');
      script::key(13);
    }
    right_click();
  }

  void run(act a) {
    switch (a) {
      case act::line: {
        // Rows of their own, so every line changes pixels.
        const auto y = static_cast<std::int16_t>(4 + 2 * (lines % 98));
        freehand(y, static_cast<std::int16_t>(y + 1));
        break;
      }
      case act::strip_line:
        freehand(203, 209);
        break;
      case act::clear:
        file_command(79);
        break;
      case act::load:
        file_command(39, noise_picture);
        break;
      case act::load_other:
        file_command(39, other_picture);
        break;
      case act::undo_key:
        script::key_during(26);
        idle();
        break;
      case act::redo_key:
        script::key_during(25);
        idle();
        break;
      case act::undo_button:
        click(sheet, main_menu, undo_button);
        break;
      case act::redo_button:
        click(sheet, main_menu, redo_button);
        break;
      case act::picker:
        click(sheet, main_menu, 79);
        right_click();
        break;
      case act::round_trip:
        right_click();
        break;
      case act::save:
        file_command(47, "saved.pcx");
        break;
    }
  }
};

// A picture of noise, seeded, in the kit's default palette.
void write_noise(const char* name, unsigned seed) {
  script::reset();
  set_video_mode(graphics_mode);
  std::uint32_t state = seed;
  for (std::int16_t y = 0; y < screen_height; ++y) {
    for (std::int16_t x = 0; x < screen_width; ++x) {
      state = state * 1103515245u + 12345u;
      set_color(static_cast<std::int16_t>(state >> 24));
      plot_point(x, y);
    }
  }
  make_pcx(0, 319, 0, 239, name);
  set_video_mode(text_mode);
  script::reset();
}

// Runs the acts from the title to the end of the script, watching every poll.
void run_acts(const sheet_pixels& sheet, const std::vector<act>& acts) {
  script::reset();
  script::key(' ');
  scripter s{sheet};
  for (act a : acts) s.run(a);
  s.idle();
  w = watch{};
  script::set_poll_observer(observe);
  EXPECT_EQ(run_program(), exit_quit);
  script::set_poll_observer(nullptr);
  EXPECT_EQ(script::mouse_left(), 0);
  EXPECT_EQ(script::keys_left(), 0);
  EXPECT_FALSE(w.sheet_or_palette_changed);
}

class Undo : public ::testing::Test {
 protected:
  void SetUp() override {
    write_noise(noise_picture, 1);
    write_noise(other_picture, 2);
    sheet_ = load_sheet();
  }
  // The canvas the acts leave.
  sheet_pixels canvas_after(const std::vector<act>& acts) {
    run_acts(sheet_, acts);
    return w.canvas;
  }

  picture_dir dir_;
  sheet_pixels sheet_{};
};

using acts = std::vector<act>;

TEST_F(Undo, EachSequenceEndsOnTheCanvasOfTheWorkItKeeps) {
  struct sequence {
    const char* name;
    acts done;
    acts same_as;
  };
  using enum act;
  const sequence cases[] = {
      {"a stroke undone", {line, undo_key}, {}},
      {"the last of two strokes undone", {line, line, undo_key}, {line}},
      {"a stroke redone", {line, undo_key, redo_key}, {line}},
      {"two undone, one redone", {line, line, undo_key, undo_key, redo_key}, {line}},
      {"clear undone", {line, clear, undo_key}, {line}},
      {"clear redone", {line, clear, undo_key, redo_key}, {line, clear}},
      {"a load undone", {line, load, undo_key}, {line}},
      {"a load redone", {load, undo_key, redo_key}, {load}},
      {"a load over a load undone", {load, load_other, undo_key}, {load}},
      {"a new step drops redo",
       {line, undo_key, line, redo_key},
       {line, undo_key, line}},
      {"undo with nothing to undo", {undo_key, undo_button}, {}},
      {"redo with nothing to redo", {line, redo_key, redo_button}, {line}},
      {"the buttons", {line, line, undo_button, undo_button, redo_button}, {line}},
      {"under the open strip", {strip_line, undo_key}, {}},
      {"under the strip, closed and opened", {strip_line, undo_key, round_trip}, {}},
      {"under the strip, redone",
       {strip_line, undo_key, redo_key, round_trip},
       {strip_line}},
      {"the picker adds no step", {line, picker, undo_key}, {}},
      {"a save adds no step", {line, save, undo_key}, {}},
  };
  for (const sequence& c : cases) {
    SCOPED_TRACE(c.name);
    const sheet_pixels expected = canvas_after(c.same_as);
    const sheet_pixels got = canvas_after(c.done);
    int first_difference = -1;
    for (int i = 0; i < page_size && first_difference < 0; ++i)
      if (got[i] != expected[i]) first_difference = i;
    EXPECT_EQ(first_difference, -1) << "at " << first_difference % screen_width << ", "
                                    << first_difference / screen_width;
  }
  // The work itself changed the canvas, so the sequences above say something.
  EXPECT_FALSE(canvas_after({act::line}) == canvas_after({}));
  EXPECT_FALSE(canvas_after({act::strip_line}) == canvas_after({}));
}

TEST_F(Undo, TheHundredAndFirstStepDropsTheOldest) {
  acts many(undo_depth + 1, act::line);
  many.insert(many.end(), undo_depth + 1, act::undo_key);
  const sheet_pixels got = canvas_after(many);
  EXPECT_FALSE(w.could_undo);
  EXPECT_TRUE(w.could_redo);
  EXPECT_TRUE(got == canvas_after({act::line}));
}

TEST_F(Undo, WholePageStepsStayWithinTheBudget) {
  // Noise that no code can shrink, loaded in turn: every step is the whole page.
  acts loads;
  for (int i = 0; i < undo_depth + 20; ++i)
    loads.push_back(i % 2 == 0 ? act::load : act::load_other);
  run_acts(sheet_, loads);
  EXPECT_EQ(undo_steps_kept(), undo_depth);
  EXPECT_LE(undo_history_bytes(), undo_budget_bytes);
  EXPECT_GT(undo_history_bytes(), std::size_t{undo_depth} * page_size);

  // A budget of three such steps keeps the newest few (a step needs room for its
  // largest code), each undone exactly, the oldest dropped.
  const std::size_t budget = 3 * max_encoded_changes(page_size);
  limit_undo_budget(budget);
  const acts five = {act::load, act::load_other, act::load, act::load_other, act::load};
  run_acts(sheet_, five);
  const int kept = undo_steps_kept();
  EXPECT_GE(kept, 2);
  EXPECT_LE(kept, 3);
  EXPECT_LE(undo_history_bytes(), budget);
  acts undos = five;
  undos.insert(undos.end(), 5, act::undo_key);
  const sheet_pixels got = canvas_after(undos);
  limit_undo_budget(undo_budget_bytes);
  EXPECT_FALSE(w.could_undo);
  EXPECT_TRUE(got == canvas_after(acts(five.begin(), five.end() - kept)));
}

TEST_F(Undo, ButtonsAreDimmedWhenThereIsNothingToDo) {
  if (!picture_dir::real_artwork_present()) GTEST_SKIP() << "artwork not built yet";
  picture_dir real(true);
  const sheet_pixels sheet = load_sheet();
  const int hit_top = hitmap_top_row[main_menu];
  const int strip_top = strip_bottom_row[main_menu] - 10;
  const int dim_top = dimmed_buttons_bottom_row - 10;
  // Each button shows its own picture or its dimmed copy; every other pixel of the
  // strip is as the sheet has it.
  const auto strip_shows = [&](bool undo_lit, bool redo_lit) {
    for (int k = 0; k < strip_height; ++k)
      for (int x = 0; x < screen_width; ++x) {
        const int code = sheet[(hit_top + k) * screen_width + x];
        const bool dim =
            (code == undo_button && !undo_lit) || (code == redo_button && !redo_lit);
        const std::uint8_t want =
            sheet[((dim ? dim_top : strip_top) + k) * screen_width + x];
        if (shown(x, 201 + k) != want) return false;
      }
    return true;
  };
  struct state_case {
    acts done;
    bool undo_lit, redo_lit;
  };
  const state_case cases[] = {
      {{}, false, false},
      {{act::line}, true, false},
      {{act::line, act::undo_key}, false, true},
      {{act::line, act::line, act::undo_key}, true, true},
  };
  for (const state_case& c : cases) {
    run_acts(sheet, c.done);
    EXPECT_TRUE(strip_shows(c.undo_lit, c.redo_lit))
        << "after " << c.done.size() << " acts";
  }
  // The dimmed copies differ from the buttons, so the test above tells them apart.
  EXPECT_NE(
      std::memcmp(sheet.data() + dim_top * screen_width,
                  sheet.data() + strip_top * screen_width, strip_height * screen_width),
      0);
}

// The saved state and the window's title over a run.
TEST_F(Undo, TheTitleFollowsTheSavedState) {
  using enum act;
  run_acts(sheet_, {round_trip, line, save, strip_line, undo_key, round_trip, undo_key,
                    load, round_trip, line});
  const std::vector<std::string> expected = {
      "duvo",                    // at start, and after a round trip of the strip
      "*untitled \u2013 duvo",   // a stroke
      "saved.pcx \u2013 duvo",   // saved
      "*saved.pcx \u2013 duvo",  // a stroke under the strip
      "saved.pcx \u2013 duvo",   // undone: as saved again, the strip still open
      "*saved.pcx \u2013 duvo",  // the first stroke undone too
      "n.pcx \u2013 duvo",       // a load, then a round trip
      "*n.pcx \u2013 duvo",      // a stroke
  };
  EXPECT_EQ(w.titles, expected);
  EXPECT_TRUE(w.unsaved);
}

}  // namespace
}  // namespace duvo
