// Start-up, the quit sequence and the two early ways out (no display, no mouse).
#pragma once

namespace duvo {

// Exit statuses of run_program.
constexpr int exit_quit = 0;
constexpr int exit_no_mouse = 1;
constexpr int exit_bad_picture = 2;
constexpr int exit_usage = 2;
constexpr int exit_no_display = 3;

// Starts the display, shows the title, loads the menu sheet, clears the canvas,
// finds the mouse and runs the menu tree until quit. Puts every global back to its
// first value first, so it can run more than once in one process. A picture, when
// named, is opened onto the blank canvas after the title.
int run_program(const char* picture = nullptr);
// Keeps the canvas when it holds unsaved work, then detaches the cursor, erases the
// three pages (canvas first) and restores the starting video mode. Called once the
// menu tree returns: after the quit button with the file menu's strip still open, or
// with no strip open when the window was closed or a signal came.
void quit_program();

}  // namespace duvo
