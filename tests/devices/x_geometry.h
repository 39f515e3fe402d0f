// Where the X server itself has a window: what is really shown, whatever SDL
// believes. Kept apart because the X headers' macros clash with GoogleTest's names.
#pragma once

#include <SDL.h>

namespace duvo {

struct x_geometry {
  int x, y, w, h;
};

// The window's place on the root window and its size; all 0 when not on X.
x_geometry x_window_geometry(SDL_Window* window);
// The size of the window's X screen; 0 x 0 when not on X.
void x_screen_size(SDL_Window* window, int* w, int* h);

}  // namespace duvo
