// Whole-program runs watched at every poll, and the user's acts that they are
// scripted from, each from the main menu back to it.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "shell/saved_state.h"
#include "shell/startup.h"
#include "shell/strip_canvas.h"
#include "shell/undo_history.h"
#include "tests/fixtures/session.h"

namespace duvo::testing {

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
inline watch w;

inline void observe() {
  take_canvas(w.canvas);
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
  bottom_line,  // a freehand line on the canvas's bottom row alone
  clear,        // the file menu's clear
  load,         // the file menu's load of a noise picture
  load_other,   // and of another
  undo_key,     // Ctrl+Z while the main menu waits
  redo_key,     // Ctrl+Y (or Ctrl+Shift+Z) while it waits
  undo_button,  // the main menu's buttons
  redo_button,
  picker,          // the colour picker, picking nothing
  round_trip,      // the right button: the main strip closed and opened again
  save,            // the file menu's save, as saved.pcx
  save_cancelled,  // the file menu's save, its prompt ended with Escape
  miss_click,      // a left click on the main strip between its buttons
  idle_tool,       // the freehand line picked and ended without painting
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
      case act::bottom_line:
        freehand(screen_height - 1, screen_height - 1);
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
      case act::save_cancelled:
        go_to(sheet, file_menu);
        click(sheet, file_menu, 47);
        script::key(27);
        right_click();
        break;
      case act::miss_click:
        script::mouse(2, 205, 1);
        break;
      case act::idle_tool:
        go_to(sheet, tool_menu_6);
        click(sheet, tool_menu_6, 39);
        script::mouse(60, 60, 0, 3);
        right_click();
        right_click();
        break;
    }
  }
};

// A picture of noise, seeded, in the kit's default palette.
inline void write_noise(const char* name, unsigned seed) {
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

// Runs the program to the end of the script, watching every poll; it must quit.
inline void run_watched() {
  w = watch{};
  script::set_poll_observer(observe);
  EXPECT_EQ(run_program(), exit_quit);
  script::set_poll_observer(nullptr);
}

// Runs the acts from the title to the end of the script, watching every poll.
inline void run_acts(const sheet_pixels& sheet, const std::vector<act>& acts) {
  script::reset();
  script::key(' ');
  scripter s{sheet};
  for (act a : acts) s.run(a);
  s.idle();
  run_watched();
  EXPECT_EQ(script::mouse_left(), 0);
  EXPECT_EQ(script::keys_left(), 0);
  EXPECT_FALSE(w.sheet_or_palette_changed);
}

}  // namespace duvo::testing
