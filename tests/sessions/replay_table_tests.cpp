// Scripted runs recorded and replayed on the scripted device: the replay presents
// the same frames, every one of them, as the run did, and writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>

#include "formats/picture_formats.h"
#include "formats/png_writer.h"
#include "state/globals.h"
#include "tests/fixtures/recorded_run.h"

namespace duvo {
namespace {

using namespace duvo::testing;

constexpr std::uint8_t enter = 13, escape = 27, backspace = 8, ctrl_z = 26, ctrl_y = 25;

void stroke(int polls, int from_x, int from_y) {
  for (int i = 0; i < polls; ++i) {
    script::mouse(static_cast<std::int16_t>(from_x + (i * 7) % 60),
                  static_cast<std::int16_t>(from_y + (i * 5) % 40), 1);
  }
}

// Some polls with nothing pressed, as a user who moves about a menu.
void idle(int polls) { script::mouse(300, 150, 0, polls); }

void every_tool(const sheet_pixels& sheet) {
  for (const std::int16_t menu : {tool_menu_1, tool_menu_3, tool_menu_4, tool_menu_6}) {
    go_to(sheet, menu);
    for (const std::int16_t code : codes_of(menu)) {
      if (code == 113 || code == 89) continue;
      click(sheet, menu, code);
      stroke(20, 40 + code % 100, 40);
      right_click();
    }
    right_click();
  }
}

void picker(const sheet_pixels& sheet) {
  click(sheet, main_menu, 79);
  script::mouse(100, 120, 1, 4);  // the panel
  script::mouse(20, 20, 1, 4);    // the picture
  right_click();
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 39);
  stroke(15, 60, 60);
  right_click();
  right_click();
}

void undo_redo(const sheet_pixels& sheet) {
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 47);
  stroke(15, 60, 60);
  right_click();
  right_click();
  script::key_during(ctrl_z);
  idle(5);
  script::key_during(ctrl_y);
  idle(5);
  click(sheet, main_menu, undo_button);
  idle(3);
  click(sheet, main_menu, redo_button);
  idle(3);
}

void clear(const sheet_pixels& sheet) {
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 79);
  stroke(10, 60, 60);
  right_click();
  right_click();
  go_to(sheet, file_menu);
  click(sheet, file_menu, 79);
  right_click();
}

void load_named(const sheet_pixels& sheet, const char* name) {
  go_to(sheet, file_menu);
  click(sheet, file_menu, 39);
  script::type(name);
  script::key(enter);
  idle(3);
  right_click();
}

void load_pcx(const sheet_pixels& sheet) { load_named(sheet, "pic.pcx"); }
void load_png(const sheet_pixels& sheet) { load_named(sheet, "pic.png"); }
void load_gif(const sheet_pixels& sheet) { load_named(sheet, "pic.gif"); }

// Typing with Backspace and Escape, a save and a load that fail, and a save.
void prompt(const sheet_pixels& sheet) {
  go_to(sheet, file_menu);
  click(sheet, file_menu, 39);
  script::type("abc");
  script::key(backspace);
  script::type("x");
  script::key(escape);
  click(sheet, file_menu, 47);
  script::type("no/such/folder.pcx");
  script::key(enter);
  script::key(escape);
  click(sheet, file_menu, 39);
  script::type("missing.pcx");
  script::key(enter);
  script::key(escape);
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 158);
  stroke(12, 80, 80);
  right_click();
  right_click();
  go_to(sheet, file_menu);
  click(sheet, file_menu, 47);
  script::type("out.pcx");
  script::key(enter);
  idle(3);
  right_click();
}

// A drop, then one from deep in folders: a path longer than any one name may be.
void drop(const sheet_pixels&) {
  idle(3);
  script::drop((std::filesystem::current_path() / "pic.pcx").c_str());
  idle(10);
  const auto deep =
      std::filesystem::current_path() / std::string(200, 'd') / std::string(200, 'e');
  std::filesystem::create_directories(deep);
  std::filesystem::copy_file("pic.png", deep / "pic.png");
  script::drop((deep / "pic.png").c_str());
  idle(10);
}

void stray_key(const sheet_pixels& sheet) {
  script::key_during('q');
  idle(4);
  script::key_during(enter);
  go_to(sheet, tool_menu_4);
  click(sheet, tool_menu_4, 79);
  stroke(10, 100, 60);
  right_click();
  right_click();
}

// A stroke of the smallest and largest one-byte moves between rests of either side
// of the short count's reach, then a save, whose block ends the counts run so far.
void rests_and_small_moves(const sheet_pixels& sheet) {
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 47);
  std::int16_t x = 100, y = 80;
  for (const int rest : {63, 64, 65, 66, 200}) {
    for (const auto& [dx, dy] : {std::pair{3, 3}, {-4, -4}, {3, -4}, {-4, 3}, {4, 0}}) {
      x = static_cast<std::int16_t>(x + dx);
      y = static_cast<std::int16_t>(y + dy);
      script::mouse(x, y, 1);
    }
    script::mouse(x, y, 1, rest);
  }
  right_click();
  right_click();
  go_to(sheet, file_menu);
  click(sheet, file_menu, 47);
  script::type("rests.pcx");
  script::key(enter);
  idle(3);
  right_click();
  go_to(sheet, tool_menu_6);
  click(sheet, tool_menu_6, 47);
  stroke(10, 150, 100);
  right_click();
  right_click();
}

// The quit button: the way out with the file menu's strip open.
void quit_button(const sheet_pixels& sheet) {
  go_to(sheet, tool_menu_1);
  click(sheet, tool_menu_1, 33);
  stroke(10, 100, 60);
  right_click();
  right_click();
  go_to(sheet, file_menu);
  click(sheet, file_menu, 42);
}

struct run_case {
  const char* name;
  void (*script)(const sheet_pixels&);
  const char* picture;  // named at start, as duvo PICTURE
  bool needs_gif = false;
};

const run_case cases[] = {
    {"every_tool", every_tool, nullptr},
    {"picker", picker, nullptr},
    {"undo_redo", undo_redo, nullptr},
    {"clear", clear, nullptr},
    {"load_pcx", load_pcx, nullptr},
    {"load_png", load_png, nullptr},
    {"load_gif", load_gif, nullptr, true},
    {"prompt", prompt, nullptr},
    {"drop", drop, nullptr},
    {"stray_key", stray_key, nullptr},
    {"quit_button", quit_button, nullptr},
    {"rests_and_small_moves", rests_and_small_moves, nullptr},
    {"picture_at_start", stray_key, "pic.png"},
};

void PrintTo(const run_case& c, std::ostream* os) { *os << c.name; }

// Pictures for the loads: a PCX, a PNG and a GIF of a few colours in a corner.
void write_pictures() {
  script::reset();
  set_video_mode(graphics_mode);
  set_palette(fixture_palette().data());
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 70; ++x) {
      set_color(static_cast<std::int16_t>(3 + (x / 5 + y / 7) % 9));
      plot_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
    }
  }
  ASSERT_EQ(make_pcx(0, 69, 0, 49, "pic.pcx"), 0);
  ASSERT_EQ(make_png("pic.png"), 0);
  set_video_mode(text_mode);
  // A 2 x 2 GIF of four colours, written out byte by byte.
  const unsigned char gif[] = {
      'G',  'I', 'F',  '8',  '9',  'a', 2,   0, 2,   0,   0x81, 0,
      0,  // screen, 4-colour table
      255,  0,   0,    0,    255,  0,   0,   0, 255, 255, 255,  255,  // the table
      0x2c, 0,   0,    0,    0,    2,   0,   2, 0,   0,               // the image
      2,    3,   0x44, 0x34, 0x05, 0,   0x3b};  // its codes, the end
  std::ofstream("pic.gif", std::ios::binary)
      .write(reinterpret_cast<const char*>(gif), sizeof gif);
  script::reset();
}

bool gif_loads() {
  script::reset();
  set_video_mode(graphics_mode);
  const bool loads = read_picture("pic.gif") == 0;
  set_video_mode(text_mode);
  script::reset();
  return loads;
}

class ReplayTable : public ::testing::TestWithParam<run_case> {};

TEST_P(ReplayTable, ReplaysFrameForFrameAndWritesNothing) {
  const run_case& c = GetParam();
  picture_dir dir;
  write_pictures();
  // GIF pictures load only in a build that reads them; until then the row waits.
  if (c.needs_gif && !gif_loads()) GTEST_SKIP() << "this build loads no GIF pictures";
  const sheet_pixels sheet = load_sheet();
  script::reset();
  script::key(' ');
  c.script(sheet);
  std::string path;
  const run_seen run = record_run(c.picture, &path);
  ASSERT_EQ(run.status, exit_quit);
  ASSERT_GT(run.frames.size(), 2u);

  const auto before = files_under(std::filesystem::current_path());
  script::reset();
  const run_seen again = replay_run(path);
  EXPECT_EQ(again.status, exit_quit);
  EXPECT_EQ(files_under(std::filesystem::current_path()), before)
      << "a replay writes no picture, keeps no canvas, records no session";
  ASSERT_EQ(again.frames.size(), run.frames.size());
  for (std::size_t i = 0; i < run.frames.size(); ++i) {
    ASSERT_EQ(again.frames[i], run.frames[i]) << "frame " << i;
  }
  EXPECT_EQ(again.last_frame, run.last_frame);
}

INSTANTIATE_TEST_SUITE_P(Runs, ReplayTable, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace duvo
