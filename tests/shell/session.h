// Helpers for whole-program tests on the scripted device: a working directory with
// a small menu sheet and title, buttons found by their hit-map codes, and clicks.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/scripted.h"
#include "kit/kit.h"
#include "shell/menu_strip.h"
#include "shell/menu_tree.h"
#include "shell/picture_files.h"
#include "tests/shell/strip_buttons.h"

namespace duvo::testing {

// A code that no menu answers, drawn in every fixture hit map.
constexpr std::uint8_t unknown_code = 200;

// The codes each menu answers, in table order, without 999.
inline std::vector<std::int16_t> codes_of(std::int16_t menu) {
  switch (menu) {
    case tool_menu_1:
      return {39, 47, 79, 158, 33, 113, 89};
    case main_menu:
      return {39, 47, 79, undo_button, redo_button};
    case tool_menu_3:
      return {39, 47, 79, 158, 33, 176, 113, 89};
    case tool_menu_4:
      return {39, 47, 79, 113, 89};
    case file_menu:
      return {39, 47, 79, 42};
    default:
      return {39, 47, 79, 158, 33, 113, 89};
  }
}

// The strip picture of the fixture: a colour of its own per menu, with see-through
// (colour 0) columns, so a test can tell the menus and the canvas apart.
inline std::uint8_t fixture_strip_color(int menu, int x) {
  return (x / 3) % 4 == 0 ? 0 : static_cast<std::uint8_t>(60 + menu);
}

// A palette unlike the kit's default, so a test can see whose palette is in force.
inline std::array<std::uint8_t, 768> fixture_palette() {
  std::array<std::uint8_t, 768> rgb{};
  for (int i = 0; i < 768; ++i) rgb[i] = static_cast<std::uint8_t>((i * 7 + 3) % 64);
  return rgb;
}

// Draws the fixture sheet on the active page: every menu's buttons in its hit map,
// 24 columns wide with gaps of 0 between, its strip picture, and a palette panel of
// many colours.
inline void draw_fixture_sheet() {
  for (std::int16_t menu = 1; menu <= 6; ++menu) {
    std::vector<std::int16_t> codes = codes_of(menu);
    codes.push_back(unknown_code);
    const std::int16_t top = hitmap_top_row[menu];
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const auto left = static_cast<std::int16_t>(8 + 32 * i);
      set_color(codes[i]);
      fill_rect(left, static_cast<std::int16_t>(left + 23), top,
                static_cast<std::int16_t>(top + 10));
    }
    const std::int16_t bottom = strip_bottom_row[menu];
    for (std::int16_t x = 0; x < screen_width; ++x) {
      set_color(fixture_strip_color(menu, x));
      fill_rect(x, x, static_cast<std::int16_t>(bottom - 10), bottom);
    }
  }
  for (std::int16_t y = 105; y <= 140; ++y) {
    for (std::int16_t x = 7; x <= 319; ++x) {
      set_color(static_cast<std::int16_t>(2 + (x + 3 * y) % 250));
      plot_point(x, y);
    }
  }
}

// A fresh working directory holding the fixture's two picture files (or the real
// artwork), entered for the test's life and removed after it. A picture missing
// there is looked for only in its subdirectory "elsewhere" (absent unless a test
// makes it), never where duvo may be installed on the machine. Canvases kept at a
// way out go to its state/ directory, never into the real home.
class picture_dir {
 public:
  explicit picture_dir(bool real_artwork = false) {
    char pattern[] = "/tmp/duvo-test-XXXXXX";
    path_ = mkdtemp(pattern);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    if (const char* old_state = std::getenv("XDG_STATE_HOME")) old_state_ = old_state;
    had_state_ = std::getenv("XDG_STATE_HOME") != nullptr;
    setenv("XDG_STATE_HOME", (path_ / "state").c_str(), 1);
    elsewhere_ = (path_ / "elsewhere").string();
    set_picture_search_dir(elsewhere_.c_str());
    if (real_artwork) {
      for (const char* name : {"duvo01.chk", "duvo02.chk"}) {
        std::filesystem::copy_file(std::string(DUVO_SOURCE_DIR "/data/") + name, name);
      }
    } else {
      write_fixture_pictures();
    }
  }
  ~picture_dir() {
    if (had_state_) {
      setenv("XDG_STATE_HOME", old_state_.c_str(), 1);
    } else {
      unsetenv("XDG_STATE_HOME");
    }
    set_picture_search_dir(nullptr);
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(path_);
  }
  picture_dir(const picture_dir&) = delete;
  picture_dir& operator=(const picture_dir&) = delete;

  // Where this run's kept canvases go: $XDG_STATE_HOME/duvo.
  std::filesystem::path kept_dir() const { return path_ / "state" / "duvo"; }

  static bool real_artwork_present() {
    return std::filesystem::exists(DUVO_SOURCE_DIR "/data/duvo01.chk") &&
           std::filesystem::exists(DUVO_SOURCE_DIR "/data/duvo02.chk");
  }

 private:
  static void write_fixture_pictures() {
    script::reset();
    set_video_mode(graphics_mode);
    // The title: a small picture in its own corner.
    set_color(5);
    fill_rect(0, 63, 0, 31);
    make_pcx(0, 63, 0, 31, "duvo02.chk");
    erase_page();
    const auto rgb = fixture_palette();
    set_palette(rgb.data());
    draw_fixture_sheet();
    make_pcx(0, 319, 0, 239, "duvo01.chk");
    set_video_mode(text_mode);
    script::reset();
  }

  std::filesystem::path path_, old_;
  std::string old_state_;
  bool had_state_ = false;
  std::string elsewhere_;
};

// A left click on the button with this code of the open menu: one poll.
inline void click(const sheet_pixels& sheet, std::int16_t menu, int code) {
  const point p = find_button(sheet, menu, code);
  ASSERT_TRUE(p.found()) << "menu " << menu << " has no button " << code;
  script::mouse(p.x, p.y, 1);
}

// Clicks from the main menu to the menu with this id.
inline void go_to(const sheet_pixels& sheet, std::int16_t menu) {
  ASSERT_TRUE(go_to_menu(sheet, menu)) << "no way to menu " << menu;
}

// The screen pixel at (x, y) of the last frame shown.
inline std::uint8_t shown(int x, int y) {
  return script::shown_pixels()[y * screen_width + x];
}

inline bool page_is_all(int page, std::uint8_t color) {
  const std::uint8_t* pixels = page_pixels(page);
  for (int i = 0; i < page_size; ++i) {
    if (pixels[i] != color) return false;
  }
  return true;
}

// The strip of the menu as it must look over a canvas of one colour.
inline bool strip_shown_over(const sheet_pixels& sheet, std::int16_t menu,
                             std::uint8_t canvas) {
  const int top = strip_bottom_row[menu] - 10;
  for (int k = 0; k < strip_height; ++k) {
    for (int x = 0; x < screen_width; ++x) {
      const std::uint8_t strip = sheet[(top + k) * screen_width + x];
      if (shown(x, 201 + k) != (strip != 0 ? strip : canvas)) return false;
    }
  }
  return true;
}

}  // namespace duvo::testing
