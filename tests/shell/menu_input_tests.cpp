// What a menu takes while it waits, besides the click: keys typed before a click
// never reach the prompt it opens, a Ctrl+Z typed while a tool runs undoes nothing,
// and a dropped file (the first of several) loads
// as one step, but only while a menu waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "state/globals.h"
#include "tests/shell/canvas_session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

class MenuInput : public ::testing::Test {
 protected:
  void SetUp() override {
    write_noise(noise_picture, 1);
    write_noise(other_picture, 2);
    sheet_ = load_sheet();
  }
  // The canvas after a plain stroke, for the runs that stroke too.
  sheet_pixels stroked() {
    run_acts(sheet_, {act::line});
    return w.canvas;
  }

  picture_dir dir_;
  sheet_pixels sheet_{};
};

// The stray keys: x, Escape and Enter, each of which would show in the prompt (or
// end it) if it got there.
void type_stray_keys() {
  for (std::uint8_t k : {std::uint8_t{'x'}, std::uint8_t{27}, std::uint8_t{13}})
    script::key_during(k);
}

// Ctrl+Z typed where no menu waits: the menu that opens next must not take it and
// undo the stroke.
void type_stray_undo() { script::key_during(26); }

TEST_F(MenuInput, KeysTypedBeforeTheClickNeverReachThePrompt) {
  enum class where { main_menu, file_menu, with_click, tool, picker, prompt };
  struct key_case {
    const char* name;
    where typed;
  };
  const key_case cases[] = {
      {"typed while the main menu waits", where::main_menu},
      {"typed while the file menu waits", where::file_menu},
      {"typed as the button goes down", where::with_click},
      {"typed while a tool runs", where::tool},
      {"typed while the picker runs", where::picker},
      {"Ctrl+Z and Ctrl+Y typed in the prompt", where::prompt},
  };
  const sheet_pixels after_stroke = stroked();
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("a.pcx");
    script::reset();
    script::key(' ');
    scripter s{sheet_};
    if (c.typed == where::main_menu) {
      type_stray_keys();
      s.idle();
    }
    s.run(act::line);
    if (c.typed == where::tool) {
      go_to(sheet_, tool_menu_6);
      click(sheet_, tool_menu_6, 39);
      type_stray_keys();
      type_stray_undo();
      script::mouse(5, 5, 0, 3);
      right_click();
      right_click();
    }
    if (c.typed == where::picker) {
      click(sheet_, main_menu, 79);
      type_stray_keys();
      type_stray_undo();
      script::mouse(5, 5, 0, 3);
      right_click();
    }
    go_to(sheet_, file_menu);
    if (c.typed == where::file_menu) {
      type_stray_keys();
      s.idle();
    }
    // Typed in the poll that sees the click, after the menu's last look at the keys.
    if (c.typed == where::with_click) type_stray_keys();
    click(sheet_, file_menu, 47);
    // Keys typed from the click on reach the prompt, whatever came before.
    if (c.typed == where::prompt) {
      script::key(26);
      script::key(25);
    }
    script::type("a.pcx");
    script::key(13);
    s.idle();
    run_watched();
    EXPECT_EQ(script::keys_left(), 0);
    EXPECT_EQ(script::mouse_left(), 0);
    EXPECT_EQ(std::string(file_name), "a.pcx");
    EXPECT_EQ(prompt_cancelled, 0);
    EXPECT_TRUE(std::filesystem::exists("a.pcx"));
    // Nothing was undone or redone on the way.
    EXPECT_TRUE(w.canvas == after_stroke);
    EXPECT_FALSE(w.unsaved);
  }
}

TEST_F(MenuInput, AFileDroppedInAMenuLoadsAsOneStep) {
  // The picture as the load command draws it, for comparison.
  run_acts(sheet_, {act::load});
  const sheet_pixels loaded = w.canvas;

  script::reset();
  script::key(' ');
  scripter s{sheet_};
  // Two files in one drop: the first loads.
  script::drop((std::filesystem::current_path() / noise_picture).c_str());
  script::drop(other_picture);
  s.idle();
  run_watched();
  EXPECT_TRUE(w.canvas == loaded);
  EXPECT_EQ(std::string(file_name), noise_picture);
  EXPECT_FALSE(w.unsaved);
  EXPECT_EQ(undo_steps_kept(), 1);
  EXPECT_EQ(w.titles.back(), std::string(noise_picture) + " \u2013 duvo");

  // Dropped onto a stroke and undone: the stroke is back.
  const sheet_pixels after_stroke = stroked();
  script::reset();
  script::key(' ');
  s.run(act::line);
  script::drop(noise_picture);
  s.idle();
  s.run(act::undo_key);
  run_watched();
  EXPECT_TRUE(w.canvas == after_stroke);
  EXPECT_TRUE(w.could_redo);
  EXPECT_TRUE(w.unsaved);
}

TEST_F(MenuInput, DropsOutsideAMenuAndFailedDropsChangeNothing) {
  enum class where { menu, tool, picker, prompt };
  struct drop_case {
    const char* name;
    const char* path;
    where dropped;
    const char* field;
    const char* title;
  };
  const char* const stroked_title = "*untitled \u2013 duvo";
  const drop_case cases[] = {
      {"dropped while a tool runs", noise_picture, where::tool, "", stroked_title},
      {"dropped while the picker runs", noise_picture, where::picker, "",
       stroked_title},
      // Saved first, so the name is the save's and the stroke is unsaved.
      {"dropped while the save prompt runs", noise_picture, where::prompt, "p.pcx",
       "*p.pcx \u2013 duvo"},
      {"a file that is not there", "missing.pcx", where::menu, "not found...",
       stroked_title},
      {"a file that is not a picture", "notes.txt", where::menu, "not a PCX...",
       stroked_title},
  };
  std::FILE* notes = std::fopen("notes.txt", "w");
  std::fputs("not a picture\n", notes);
  std::fclose(notes);
  const sheet_pixels after_stroke = stroked();
  for (const drop_case& c : cases) {
    SCOPED_TRACE(c.name);
    script::reset();
    script::key(' ');
    scripter s{sheet_};
    switch (c.dropped) {
      case where::tool:
        go_to(sheet_, tool_menu_6);
        click(sheet_, tool_menu_6, 39);
        script::drop(c.path);
        script::mouse(5, 5, 0, 3);
        right_click();
        right_click();
        break;
      case where::picker:
        click(sheet_, main_menu, 79);
        script::drop(c.path);
        script::mouse(5, 5, 0, 3);
        right_click();
        break;
      case where::prompt:
        // The drop comes with the click that opens the prompt, after the menu's
        // last look.
        go_to(sheet_, file_menu);
        script::drop(c.path);
        click(sheet_, file_menu, 47);
        script::type("p.pcx");
        script::key(13);
        right_click();
        break;
      case where::menu:
        break;
    }
    s.run(act::line);
    if (c.dropped == where::menu) script::drop(c.path);
    s.idle();
    run_watched();
    EXPECT_EQ(script::mouse_left(), 0);
    EXPECT_TRUE(w.canvas == after_stroke);
    EXPECT_EQ(std::string(file_name), c.field);
    EXPECT_EQ(undo_steps_kept(), 1);
    EXPECT_EQ(w.titles.back(), c.title);
  }
}

}  // namespace
}  // namespace duvo
