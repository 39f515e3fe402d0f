// Start-up, the quit sequence and the two early ways out (no display, no mouse).
#pragma once

namespace duvo {

// Exit statuses of run_program.
constexpr int exit_quit = 0;
constexpr int exit_no_mouse = 1;
constexpr int exit_bad_picture = 2;
constexpr int exit_no_display = 3;

// Starts the display, shows the title, loads the menu sheet, clears the canvas,
// finds the mouse and runs the menu tree until quit. Puts every global back to its
// first value first, so it can run more than once in one process.
int run_program();
// Detaches the cursor, erases the three pages (canvas first) and restores the
// starting video mode. Called by the menu tree with a strip still open.
void quit_program();

}  // namespace duvo
