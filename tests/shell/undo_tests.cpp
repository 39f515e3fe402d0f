// Undo and redo in whole-program runs on the scripted device: each sequence ends on
// a canvas that must equal, byte for byte, the canvas of a run without the undone
// work; the depth and the budget; the dimmed buttons.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "formats/change_codec.h"
#include "shell/undo_buttons.h"
#include "state/globals.h"
#include "tests/shell/canvas_session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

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
      {"a new step drops redo, both undone",
       {line, undo_key, line, undo_key, undo_key},
       {}},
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
      {"a clear that changed nothing adds no step",
       {line, clear, clear, undo_key},
       {line}},
      {"a tool run that painted nothing adds no step", {line, idle_tool, undo_key}, {}},
      {"after a click between buttons", {line, miss_click, undo_key}, {}},
      {"after a click between buttons, redone",
       {line, miss_click, undo_key, miss_click, redo_key},
       {line}},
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
  run_acts(sheet_,
           {round_trip, line, save_cancelled, save, strip_line, undo_key, round_trip,
            undo_key, load, round_trip, line, save, bottom_line, undo_key, redo_key});
  const std::vector<std::string> expected = {
      "duvo",                    // at start, and after a round trip of the strip
      "*untitled \u2013 duvo",   // a stroke, and a save cancelled
      "saved.pcx \u2013 duvo",   // saved
      "*saved.pcx \u2013 duvo",  // a stroke under the strip
      "saved.pcx \u2013 duvo",   // undone: as saved again, the strip still open
      "*saved.pcx \u2013 duvo",  // the first stroke undone too
      "n.pcx \u2013 duvo",       // a load, then a round trip
      "*n.pcx \u2013 duvo",      // a stroke
      "saved.pcx \u2013 duvo",   // saved
      "*saved.pcx \u2013 duvo",  // a stroke on the bottom row alone
      "saved.pcx \u2013 duvo",   // undone, the menu still waiting
      "*saved.pcx \u2013 duvo",  // and redone
  };
  EXPECT_EQ(w.titles, expected);
  EXPECT_TRUE(w.unsaved);
}

}  // namespace
}  // namespace duvo
