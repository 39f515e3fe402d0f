// The cost of one step of each brush on the scripted device: the left button held
// for a fixed number of polls, then the right button. The virtual clock takes the
// place of the poll pacing, so what is timed is the brush's own work plus one poll
// and one present of the page per step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "devices/scripted.h"
#include "kit/kit.h"
#include "kit/random.h"
#include "shell/reset_globals.h"
#include "state/globals.h"
#include "tools/tools.h"

namespace duvo::bench {
namespace {

constexpr int steps = 1000;
constexpr std::int16_t centre_x = screen_width / 2, centre_y = screen_height / 2;

enum class pointer { still, moving };

// The motion-gated brushes step only when the pointer moves, so for them it goes
// round a circle of radius 40, a few pixels a poll, as in a steady drag.
void script_stroke(pointer how) {
  for (int i = 0; i < steps; ++i) {
    if (how == pointer::still) {
      script::mouse(centre_x, centre_y, 1, steps);
      break;
    }
    const double a = i * (2 * 3.14159265358979 / 64);
    script::mouse(static_cast<std::int16_t>(centre_x + std::lround(40 * std::cos(a))),
                  static_cast<std::int16_t>(centre_y + std::lround(40 * std::sin(a))),
                  1);
  }
  script::mouse(centre_x, centre_y, 2);
}

// The state the menu tree hands a brush: canvas page active and shown, canvas
// colour 28, cursor shown, drawing colour current_color; then the brush's settings.
void prepare(std::int16_t radius, std::int16_t density, std::int16_t drips) {
  script::reset();
  reset_globals();
  set_video_mode(graphics_mode);
  mouse_init();
  set_color(28);
  fill_rect(0, screen_width - 1, 0, screen_height - 1);
  set_color(current_color);
  mouse_visible(1);
  seed_random(20240611u);
  brush_radius = radius;
  spray_density = density;
  drip_enabled = drips;
}

void run_brush(benchmark::State& state, void (*brush)(), pointer how,
               std::int16_t radius = 10, std::int16_t density = 20,
               std::int16_t drips = 0) {
  for (auto _ : state) {
    state.PauseTiming();
    prepare(radius, density, drips);
    script_stroke(how);
    state.ResumeTiming();
    brush();
  }
  if (script::polls() != steps + 1)
    state.SkipWithError("the brush did not take every poll");
  state.SetItemsProcessed(state.iterations() * steps);
  // Seconds a step (shown in the table as microseconds).
  state.counters["step"] =
      benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate |
                                    benchmark::Counter::kInvert);
}

// The floors under every step. A poll alone, with nothing to present (the freehand
// line with a still pointer draws nothing):
void BM_poll_only(benchmark::State& s) { run_brush(s, freehand_line, pointer::still); }
BENCHMARK(BM_poll_only);

// A step that draws nothing: the cursor hidden and shown, so the next poll presents.
void empty_steps() {
  for (;;) {
    mouse_state(&mouse_x, &mouse_y, &mouse_buttons);
    if (mouse_buttons == 2) return;
    mouse_visible(0);
    mouse_visible(1);
  }
}
void BM_empty_step(benchmark::State& s) { run_brush(s, empty_steps, pointer::still); }
BENCHMARK(BM_empty_step);

void BM_freehand_line(benchmark::State& s) {
  run_brush(s, freehand_line, pointer::moving);
}
void BM_disc_stamp(benchmark::State& s) {
  run_brush(s, disc_stamp, pointer::still, 15);
}
void BM_capsule_stamp(benchmark::State& s) {
  run_brush(s, capsule_stamp, pointer::moving);
}
void BM_dot_grid_stamp(benchmark::State& s) {
  run_brush(s, dot_grid_stamp, pointer::still);
}
void BM_shaded_ball_stamp(benchmark::State& s) {
  run_brush(s, shaded_ball_stamp, pointer::still);
}
// The spray of the first button of tool menu 4 (drips on), and the widest one.
void BM_radial_spray_drips(benchmark::State& s) {
  run_brush(s, radial_spray, pointer::still, 12, 22, 1);
}
void BM_radial_spray_wide(benchmark::State& s) {
  run_brush(s, radial_spray, pointer::still, 35, 35, 0);
}
void BM_trail_spray(benchmark::State& s) { run_brush(s, trail_spray, pointer::moving); }
void BM_confetti_spray(benchmark::State& s) {
  run_brush(s, confetti_spray, pointer::still);
}
void BM_speckle_spray(benchmark::State& s) {
  run_brush(s, speckle_spray, pointer::still);
}
void BM_blend_spray(benchmark::State& s) { run_brush(s, blend_spray, pointer::still); }
void BM_bubble_brush(benchmark::State& s) {
  run_brush(s, bubble_brush, pointer::still);
}
void BM_color_bubble_brush(benchmark::State& s) {
  run_brush(s, color_bubble_brush, pointer::still);
}
void BM_rimmed_bubble_brush(benchmark::State& s) {
  run_brush(s, rimmed_bubble_brush, pointer::still);
}
void BM_fuzz_brush(benchmark::State& s) { run_brush(s, fuzz_brush, pointer::still); }
void BM_block_brush(benchmark::State& s) { run_brush(s, block_brush, pointer::still); }

BENCHMARK(BM_freehand_line);
BENCHMARK(BM_disc_stamp);
BENCHMARK(BM_capsule_stamp);
BENCHMARK(BM_dot_grid_stamp);
BENCHMARK(BM_shaded_ball_stamp);
BENCHMARK(BM_radial_spray_drips);
BENCHMARK(BM_radial_spray_wide);
BENCHMARK(BM_trail_spray);
BENCHMARK(BM_confetti_spray);
BENCHMARK(BM_speckle_spray);
BENCHMARK(BM_blend_spray);
BENCHMARK(BM_bubble_brush);
BENCHMARK(BM_color_bubble_brush);
BENCHMARK(BM_rimmed_bubble_brush);
BENCHMARK(BM_fuzz_brush);
BENCHMARK(BM_block_brush);

}  // namespace
}  // namespace duvo::bench
