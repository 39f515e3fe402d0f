// The tool buttons' pictures: each paints, in miniature and on the canvas colour,
// what its brush paints, with the same kinds of figures the brush is made of.
#include "art/icons.h"

#include <cmath>
#include <cstdint>

#include "art/draw.h"
#include "art/palette.h"
#include "kit/kit.h"
#include "kit/random.h"

namespace duvo::art {

namespace {

void disc(int x, int y, int r, std::uint8_t c) {
  set_color(c);
  move_to(x, y);
  fill_circle(r);
}

void line(int x0, int y0, int x1, int y1, std::uint8_t c) {
  set_color(c);
  move_to(x0, y0);
  draw_to(x1, y1);
}

// A puff of the spray: points in a disc of diameter size, squashed to three
// quarters of its height, as the sprays scatter them.
void puff(rect box, double cx, double cy, int size, int points, std::uint8_t c) {
  for (int n = 0; n < points;) {
    const double dx = draw_below(size) - 0.5 * size;
    const double dy = 0.75 * draw_below(size) - 0.375 * size;
    if (4 * (dx * dx + dy * dy) > size * size) continue;
    plot_inside(box, static_cast<int>(std::floor(cx + dx)),
                static_cast<int>(std::floor(cy + dy)), c);
    ++n;
  }
}

// Points of colour c thrown into box that land only on pixels of colour on.
void sprinkle_on(rect box, std::uint8_t on, int tries, std::uint8_t first,
                 int colours) {
  for (int n = 0; n < tries; ++n) {
    const int x = box.minx + draw_below(box.maxx - box.minx + 1);
    const int y = box.miny + draw_below(box.maxy - box.miny + 1);
    const auto c = static_cast<std::uint8_t>(first + draw_below(colours));
    if (read_pixel(x, y) == on) plot_inside(box, x, y, c);
  }
}

void dripping_spray(rect box, int size, int points, const int (*drips)[3], int count) {
  const int cx = box.minx + 12, cy = box.miny + 3;
  puff(box, cx, cy, size, points, paint_blue);
  for (int i = 0; i < count; ++i)
    line(cx + drips[i][0], cy + drips[i][1], cx + drips[i][0], cy + drips[i][2],
         paint_blue);
}

void freehand(rect box) {
  constexpr int path[][2] = {{1, 6},  {4, 3},  {7, 1},  {10, 2}, {12, 5},
                             {15, 7}, {18, 6}, {20, 3}, {22, 1}};
  for (int i = 1; i < 9; ++i)
    line(box.minx + path[i - 1][0], box.miny + path[i - 1][1], box.minx + path[i][0],
         box.miny + path[i][1], paint_blue);
}

// The small spray's stroke: many small puffs close together along a curve.
void small_spray(rect box) {
  for (int x = 3; x <= 20; ++x) {
    const double y = 4 + 2.5 * std::sin((x - 3) * 0.37);
    puff(box, box.minx + x + 0.5, box.miny + y + 0.5, 5, 4, paint_blue);
  }
}

void capsule(rect box) {
  const int x = box.minx + 7, y = box.miny + 4;
  disc(x, y, 2, paint_blue);
  disc(x + 9, y, 2, paint_blue);
  set_color(paint_blue);
  fill_rect(x, x + 8, y - 3, y + 3);
}

// The trail spray leaves one puff per move, so a quick stroke is a dotted trail.
void trail_spray(rect box) {
  constexpr int at[][2] = {{3, 6}, {9, 4}, {15, 3}, {21, 5}};
  for (const auto& p : at)
    puff(box, box.minx + p[0], box.miny + p[1], 6, 9, paint_blue);
}

void blend_spray(rect box) {
  puff(box, box.minx + 12, box.miny + 4.5, 16, 90, paint_blue);
  sprinkle_on(box, paint_blue, 60, ramp_dark + 4, 9);
}

void disc_stamp(rect box) { disc(box.minx + 12, box.miny + 4, 4, paint_blue); }

// The block brush's square with points of its colour's neighbours; shown in an
// orange, whose neighbours are plainly lighter and darker.
void block_brush(rect box) {
  const std::uint8_t c = hue_ramp(1, 4);
  const int x = box.minx + 8, y = box.miny + 1;
  set_color(c);
  fill_rect(x, x + 7, y, y + 6);
  const rect square = {x, x + 7, y, y + 6};
  for (int k = -1; k <= 2; ++k)
    for (int n = 0; n < 3; ++n)
      plot_inside(square, x + draw_below(8), y + draw_below(7),
                  static_cast<std::uint8_t>(c + k));
}

void shaded_ball(rect box) {
  const std::uint8_t c = hue_ramp(0, 4);
  const int x = box.minx + 12, y = box.miny + 4;
  disc(x, y, 4, c);
  disc(x + 2, y + 1, 1, static_cast<std::uint8_t>(c + 2));
  disc(x - 2, y - 1, 1, static_cast<std::uint8_t>(c - 2));
}

// White paint only shows on colour, so the white spray crosses a painted band.
void white_spray(rect box) {
  set_color(paint_blue);
  fill_rect(box.minx, box.maxx, box.miny + 2, box.miny + 6);
  puff(box, box.minx + 12, box.miny + 4.5, 18, 80, near_white);
}

void speckle_spray(rect box) {
  constexpr int at[][2] = {{4, 3}, {10, 6}, {15, 3}, {20, 6}};
  for (int i = 0; i < 4; ++i)
    puff(box, box.minx + at[i][0], box.miny + at[i][1], 8, 14,
         static_cast<std::uint8_t>(ramp_dark + 2 * i));
}

void dot_grid(rect box) {
  for (int i = -2; i <= 2; ++i)
    for (int j = 0; j < 2; ++j)
      disc(box.minx + 12 + 4 * i, box.miny + 2 + 4 * j, 1, paint_blue);
}

// The bubbles of the three bubble brushes: a short random-looking walk.
constexpr int bubble_walk[][3] = {
    {3, 5, 2}, {8, 2, 2}, {13, 5, 3}, {18, 2, 1}, {21, 6, 2}};

void bubbles(rect box) {
  for (const auto& b : bubble_walk)
    disc(box.minx + b[0], box.miny + b[1], b[2], paint_blue);
}

void colour_bubbles(rect box) {
  constexpr int hue[5] = {0, 9, 4, 12, 6};
  for (int i = 0; i < 5; ++i)
    disc(box.minx + bubble_walk[i][0], box.miny + bubble_walk[i][1], bubble_walk[i][2],
         static_cast<std::uint8_t>(bubble_hues + hue[i]));
}

// Rimmed bubbles shown in a light fill, so that the dark rim reads.
void rimmed_bubbles(rect box) {
  constexpr int at[][3] = {{5, 4, 2}, {12, 5, 1}, {18, 4, 3}};
  for (const auto& b : at) {
    disc(box.minx + b[0], box.miny + b[1], b[2] + 1, bubble_rim);
    disc(box.minx + b[0], box.miny + b[1], b[2], hue_ramp(10, 2));
  }
}

void confetti(rect box) {
  constexpr std::uint8_t colours[3] = {confetti_gold, confetti_pink, confetti_green};
  for (int step = 0; step < 9; ++step)
    puff(box, box.minx + 12, box.miny + 4.5, 26, 5, colours[step % 3]);
}

void fuzz(rect box) {
  constexpr int walk[][2] = {{4, 4}, {8, 5}, {12, 3}, {16, 5}, {20, 4}};
  for (const auto& p : walk) disc(box.minx + p[0], box.miny + p[1], 3, paint_blue);
  sprinkle_on(box, paint_blue, 70, static_cast<std::uint8_t>(paint_blue - 2), 1);
}

}  // namespace

void draw_tool_icon(int menu, int code, rect box) {
  // Each picture has its own fixed seed, so the sheet is the same on every run.
  seed_random(static_cast<std::uint32_t>(1000 * menu + code));
  set_color(canvas_color);
  fill_rect(box.minx, box.maxx, box.miny, box.maxy);
  constexpr int small_drips[][3] = {{-2, 1, 5}, {2, 0, 4}};
  constexpr int large_drips[][3] = {{-6, 1, 5}, {-1, 2, 5}, {5, 1, 4}};
  switch (menu * 1000 + code) {
    case 4039:
      dripping_spray(box, 10, 34, small_drips, 2);
      break;
    case 4047:
      dripping_spray(box, 17, 75, large_drips, 3);
      break;
    case 4079:
      puff(box, box.minx + 12, box.miny + 4.5, 24, 120, paint_blue);
      break;
    case 6039:
      freehand(box);
      break;
    case 6047:
      small_spray(box);
      break;
    case 6079:
      capsule(box);
      break;
    case 6158:
      trail_spray(box);
      break;
    case 6033:
      blend_spray(box);
      break;
    case 3039:
      disc_stamp(box);
      break;
    case 3047:
      block_brush(box);
      break;
    case 3079:
      shaded_ball(box);
      break;
    case 3158:
      white_spray(box);
      break;
    case 3033:
      speckle_spray(box);
      break;
    case 3176:
      dot_grid(box);
      break;
    case 1039:
      bubbles(box);
      break;
    case 1047:
      colour_bubbles(box);
      break;
    case 1079:
      rimmed_bubbles(box);
      break;
    case 1158:
      confetti(box);
      break;
    case 1033:
      fuzz(box);
      break;
    default:
      break;
  }
}

void draw_arrow(rect box, bool pointing_right) {
  const int cx = (box.minx + box.maxx) / 2, cy = (box.miny + box.maxy) / 2;
  for (int i = 0; i < 4; ++i) {
    const int x = pointing_right ? cx + 2 - i : cx - 2 + i;
    line(x, cy - i, x, cy + i, grey(11));
  }
  const int tail = pointing_right ? cx - 4 : cx + 2;
  set_color(grey(11));
  fill_rect(tail, tail + 2, cy - 1, cy + 1);
}

void draw_right_button_hint(int x, int y) {
  // Body with rounded corners, a seam between the buttons, the right one lit.
  set_color(grey(2));
  fill_rect(x + 1, x + 5, y, y + 8);
  fill_rect(x, x + 6, y + 1, y + 7);
  set_color(confetti_gold);
  fill_rect(x + 4, x + 6, y + 1, y + 3);
  plot_inside({x, x + 6, y, y + 8}, x + 4, y, confetti_gold);
  set_color(grey(8));
  fill_rect(x + 3, x + 3, y, y + 3);
  fill_rect(x, x + 6, y + 4, y + 4);
}

}  // namespace duvo::art
