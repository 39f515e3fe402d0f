// A long scripted session, a million polls over every tool, menu and command, with
// the pages watched at every poll and the memory in use measured before and after.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "devices/scripted.h"
#include "kit/kit.h"
#include "shell/menu_strip.h"
#include "shell/menu_tree.h"
#include "shell/startup.h"
#include "shell/undo_buttons.h"
#include "state/globals.h"
#include "tests/fixtures/session.h"

namespace duvo {
namespace {

using namespace duvo::testing;

constexpr long target_polls = 1000000;
constexpr int cycles = 40;
constexpr int polls_per_place = 160;
constexpr int strip_top = 201;
constexpr int strip_rows = 11;

// The pages seen so far, and the first broken rule.
struct watch {
  sheet_pixels sheet{};
  bool have_sheet = false;
  std::array<std::uint8_t, page_size> canvas_in_picker{};
  bool in_picker = false;
  long menu_polls = 0, command_polls = 0, picker_polls = 0;
  std::string fault;
  long fault_poll = 0;
  long rss_early_kb = 0;
  std::size_t heap_early = 0;
};
watch w;
const std::array<std::uint8_t, page_size> zeros{};

long max_rss_kb() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

std::size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void note(const char* fault) {
  if (w.fault.empty()) {
    w.fault = fault;
    w.fault_poll = script::polls();
  }
}

bool rows_zero(const std::uint8_t* page, int first, int count) {
  return std::memcmp(page + first * screen_width, zeros.data(),
                     static_cast<std::size_t>(count) * screen_width) == 0;
}

// The rules every poll must meet. The first poll comes after start-up, with the
// sheet loaded for good, so its sheet page is the one to keep.
void observe() {
  if (!w.have_sheet) {
    std::memcpy(w.sheet.data(), page_pixels(1), page_size);
    w.have_sheet = true;
  } else if (std::memcmp(w.sheet.data(), page_pixels(1), page_size) != 0) {
    note("the sheet page changed");
  }
  if (script::polls() == 2000) {
    w.rss_early_kb = max_rss_kb();
    w.heap_early = heap_in_use();
  }

  // The picker shows the overlay page and never writes the canvas.
  if (visual_page() == 2) {
    if (!w.in_picker)
      std::memcpy(w.canvas_in_picker.data(), page_pixels(0), page_size);
    else if (std::memcmp(w.canvas_in_picker.data(), page_pixels(0), page_size) != 0)
      note("the picker wrote the canvas");
    w.in_picker = true;
    ++w.picker_polls;
    return;
  }
  w.in_picker = false;
  if (visual_page() != 0) return note("a page other than the canvas is shown");
  if (!cursor_shown()) note("the cursor is hidden at a poll");

  const std::uint8_t* overlay = page_pixels(2);
  if (!rows_zero(overlay, 0, strip_top) ||
      !rows_zero(overlay, strip_top + strip_rows,
                 screen_height - strip_top - strip_rows))
    return note("the overlay page holds pixels outside the strip area");
  if (rows_zero(overlay, strip_top, strip_rows)) {
    // A command runs: its overlay page is all colour 0.
    ++w.command_polls;
    return;
  }
  // Otherwise a menu waits: its hit map on the overlay page, its strip over the
  // canvas, and the drawing colour the painting colour.
  if (current_menu < 1 || current_menu > 6) return note("a hit map without a menu");
  const int hit_top = hitmap_top_row[current_menu];
  const int strip_first = strip_bottom_row[current_menu] - (strip_rows - 1);
  for (int k = 0; k < strip_rows; ++k) {
    const int at = (strip_top + k) * screen_width;
    if (std::memcmp(overlay + at, w.sheet.data() + (hit_top + k) * screen_width,
                    screen_width) != 0)
      return note("the overlay strip area is neither empty nor the menu's hit map");
    for (int x = 0; x < screen_width; ++x) {
      const std::uint8_t s = w.sheet[(strip_first + k) * screen_width + x];
      const std::uint8_t shown_pixel = page_pixels(0)[at + x];
      // The main menu's undo and redo buttons may show their dimmed copy instead.
      const std::uint8_t code = w.sheet[(hit_top + k) * screen_width + x];
      const std::uint8_t dimmed =
          w.sheet[(dimmed_buttons_bottom_row - (strip_rows - 1) + k) * screen_width +
                  x];
      const bool dim = current_menu == main_menu &&
                       (code == undo_button || code == redo_button) && dimmed != 0 &&
                       shown_pixel == dimmed;
      if (s != 0 && shown_pixel != s && !dim)
        return note("a hit map is up without its strip");
    }
  }
  if (drawing_color() != static_cast<std::uint8_t>(current_color))
    note("the drawing colour is not the painting colour while a menu waits");
  ++w.menu_polls;
}

// A stroke with the left button held over eight places, released, then the right
// button to end the tool, and one still poll for the menu that opens again.
void stroke(int seed) {
  for (int k = 0; k < 8; ++k) {
    const auto x = static_cast<std::int16_t>(20 + (seed * 37 + k * 41) % 280);
    const auto y = static_cast<std::int16_t>(10 + (seed * 23 + k * 29) % 180);
    script::mouse(x, y, 1, polls_per_place);
  }
  script::mouse(150, 100, 0, 3);
  script::mouse(150, 100, 2, 1);
  script::mouse(150, 100, 0, 1);
}

void tools_of(const sheet_pixels& sheet, std::int16_t menu,
              std::initializer_list<int> codes, int& seed) {
  for (int code : codes) {
    click(sheet, menu, code);
    stroke(seed++);
  }
}

// One pass over every menu, tool and command, back at the main menu.
void script_cycle(const sheet_pixels& sheet, int cycle) {
  int seed = cycle * 19;
  click(sheet, main_menu, 47);
  tools_of(sheet, tool_menu_4, {39, 47, 79}, seed);
  click(sheet, tool_menu_4, 113);
  tools_of(sheet, tool_menu_6, {39, 47, 79, 158, 33}, seed);
  click(sheet, tool_menu_6, 113);
  tools_of(sheet, tool_menu_3, {39, 47, 79, 158, 33, 176}, seed);
  click(sheet, tool_menu_3, 113);
  tools_of(sheet, tool_menu_1, {39, 47, 79, 158, 33}, seed);
  // Back round the ring the other way, then home.
  click(sheet, tool_menu_1, 89);
  click(sheet, tool_menu_3, 89);
  click(sheet, tool_menu_6, 89);
  right_click();

  // The picker: the panel, the picture, then back.
  click(sheet, main_menu, 79);
  script::mouse(40 + cycle, 20, 1, 500);
  script::mouse(200, 150, 1, 500);
  script::mouse(100 + cycle, 30, 1, 500);
  script::mouse(100, 30, 2, 1);
  script::mouse(100, 30, 0, 1);

  // Save, load it back, a load that fails and is left with Escape, clear.
  click(sheet, main_menu, 39);
  click(sheet, file_menu, 47);
  script::type("soak.pcx ");
  script::key(13);
  click(sheet, file_menu, 39);
  script::key(13);
  click(sheet, file_menu, 39);
  script::type("nofile.pcx ");
  script::key(13);
  script::key(27);
  click(sheet, file_menu, 79);
  right_click();
}

TEST(Soak, AMillionPollsKeepEveryPageRuleAndTheMemoryFlat) {
  picture_dir dir(picture_dir::real_artwork_present());
  const sheet_pixels sheet = load_sheet();
  script::reset();
  script::key(' ');
  for (int c = 0; c < cycles; ++c) script_cycle(sheet, c);
  // Whatever polls remain to reach the target, in the main menu; then the quit.
  const long scripted = script::mouse_left();
  if (scripted < target_polls)
    script::mouse(300, 20, 0, static_cast<int>(target_polls - scripted));
  go_to(sheet, file_menu);
  click(sheet, file_menu, 42);

  w = watch{};
  script::set_poll_observer(observe);
  const int status = run_program();
  script::set_poll_observer(nullptr);

  EXPECT_EQ(status, exit_quit);
  EXPECT_EQ(menu_choice, 42) << "the session ended before the quit button";
  EXPECT_EQ(script::mouse_left(), 0);
  EXPECT_EQ(script::keys_left(), 0);
  EXPECT_GE(script::polls(), target_polls);
  EXPECT_EQ(w.fault, "") << "at poll " << w.fault_poll;
  // Every kind of state was seen.
  EXPECT_GT(w.menu_polls, 1000);
  EXPECT_GT(w.command_polls, 500000);
  EXPECT_GT(w.picker_polls, 10000);
  // No heap in the program and fixed buffers: what is in use stays put.
  EXPECT_LE(max_rss_kb() - w.rss_early_kb, 16 * 1024);
  EXPECT_LE(heap_in_use(), w.heap_early + 256 * 1024);
  for (int p = 0; p < page_count; ++p) EXPECT_TRUE(page_is_all(p, 0)) << "page " << p;
  EXPECT_EQ(get_video_mode(), text_mode);
  script::reset();
}

}  // namespace
}  // namespace duvo
