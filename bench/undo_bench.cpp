// Undo and redo on the scripted device: one undo or redo of a whole-page step (one
// noise picture over another, which no code can shrink) and of a typical stroke
// (the airbrush of tool menu 4 dragged for two seconds) while the main menu waits,
// and the history's bytes for a hundred such strokes.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "devices/scripted.h"
#include "kit/kit.h"
#include "kit/random.h"
#include "shell/menu_input.h"
#include "shell/menu_strip.h"
#include "shell/menu_tree.h"
#include "shell/reset_globals.h"
#include "shell/undo_history.h"
#include "state/globals.h"
#include "tools/tools.h"

namespace duvo::bench {
namespace {

// Two seconds of polls at the menu tree's pace.
constexpr int stroke_polls = 120;

// The canvas page active and shown, of colour 28, with no steps kept.
void prepare_canvas() {
  script::reset();
  reset_globals();
  set_video_mode(graphics_mode);
  mouse_init();
  set_color(28);
  fill_rect(0, screen_width - 1, 0, screen_height - 1);
  set_color(current_color);
  seed_random(20240611u);
}

void fill_with_noise(std::uint32_t seed) {
  for (std::int16_t y = 0; y < screen_height; ++y) {
    for (std::int16_t x = 0; x < screen_width; ++x) {
      seed = seed * 1103515245u + 12345u;
      set_color(static_cast<std::int16_t>(seed >> 24));
      plot_point(x, y);
    }
  }
}

// Stroke i of a run: the airbrush (radius 12, density 22, drips) dragged along a
// slanted line 120 pixels long, each stroke elsewhere and in a colour of its own,
// then the right button; recorded as one step as the menu tree records it.
void airbrush_stroke(int i) {
  const int x0 = 20 + (i * 7) % 160, y0 = 20 + (i * 13) % 150;
  for (int k = 0; k < stroke_polls; ++k)
    script::mouse(static_cast<std::int16_t>(x0 + k),
                  static_cast<std::int16_t>(y0 + k / 4), 1);
  script::mouse(static_cast<std::int16_t>(x0 + stroke_polls),
                static_cast<std::int16_t>(y0), 2);
  brush_radius = 12;
  spray_density = 22;
  drip_enabled = 1;
  current_color = static_cast<std::int16_t>(1 + (i * 37) % 250);
  set_color(current_color);
  mouse_visible(0);
  begin_step();
  mouse_visible(1);
  radial_spray();
  mouse_visible(0);
  end_step();
  mouse_visible(1);
}

// Undo (or, with redo_timed, redo) of the one step kept, the other way untimed, as
// the main menu does them on Ctrl+Z and Ctrl+Y: the strip lifted and laid again,
// the buttons dimmed or lit, the saved state compared and the title set.
void time_undo_or_redo(benchmark::State& state, bool redo_timed) {
  current_menu = main_menu;
  open_menu();
  for (auto _ : state) {
    if (redo_timed) {
      state.PauseTiming();
      undo_in_menu();
      state.ResumeTiming();
      redo_in_menu();
    } else {
      undo_in_menu();
      state.PauseTiming();
      redo_in_menu();
      state.ResumeTiming();
    }
  }
  if (undo_steps_kept() != 1 || !can_undo())
    state.SkipWithError("the step was not kept whole");
  state.counters["history_bytes"] = static_cast<double>(undo_history_bytes());
}

void whole_page_step() {
  prepare_canvas();
  fill_with_noise(1);
  begin_step();
  fill_with_noise(2);
  end_step();
}

void BM_undo_whole_page(benchmark::State& s) {
  whole_page_step();
  time_undo_or_redo(s, false);
}
void BM_redo_whole_page(benchmark::State& s) {
  whole_page_step();
  time_undo_or_redo(s, true);
}

void BM_undo_stroke(benchmark::State& s) {
  prepare_canvas();
  airbrush_stroke(0);
  time_undo_or_redo(s, false);
}
void BM_redo_stroke(benchmark::State& s) {
  prepare_canvas();
  airbrush_stroke(0);
  time_undo_or_redo(s, true);
}

BENCHMARK(BM_undo_whole_page);
BENCHMARK(BM_redo_whole_page);
BENCHMARK(BM_undo_stroke);
BENCHMARK(BM_redo_stroke);

// A hundred strokes, each recorded as the menu tree records it: what the history
// then takes, and the time a stroke's recording adds (the stroke's own drawing
// included). The changed pixels of the first stroke show what "typical" means.
std::array<std::uint8_t, page_size> blank;

void BM_history_of_100_strokes(benchmark::State& state) {
  std::size_t bytes = 0;
  long changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    prepare_canvas();
    std::memcpy(blank.data(), page_pixels(0), page_size);
    state.ResumeTiming();
    airbrush_stroke(0);
    state.PauseTiming();
    changed = 0;
    for (int i = 0; i < page_size; ++i) changed += page_pixels(0)[i] != blank[i];
    state.ResumeTiming();
    for (int i = 1; i < undo_depth; ++i) airbrush_stroke(i);
    bytes = undo_history_bytes();
  }
  if (undo_steps_kept() != undo_depth) state.SkipWithError("a stroke changed nothing");
  state.counters["history_bytes"] = static_cast<double>(bytes);
  state.counters["bytes_a_stroke"] = static_cast<double>(bytes) / undo_depth;
  state.counters["pixels_a_stroke"] = static_cast<double>(changed);
}
BENCHMARK(BM_history_of_100_strokes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace duvo::bench
