// The fifteen brushes. Each runs its own polling loop, paints on the canvas page while
// the left button alone is held, and returns on the right button alone, leaving the
// canvas page active and shown, the cursor shown and the drawing colour current_color.
#pragma once

namespace duvo {

// Fixed figures.
void freehand_line();
void disc_stamp();
void capsule_stamp();
void dot_grid_stamp();
void shaded_ball_stamp();
// The airbrush, with brush_radius, spray_density and drip_enabled.
void radial_spray();
// Sprays of fixed sizes.
void trail_spray();
void confetti_spray();
void speckle_spray();
void blend_spray();
// Scatter brushes.
void bubble_brush();
void color_bubble_brush();
void rimmed_bubble_brush();
void fuzz_brush();
void block_brush();

}  // namespace duvo
