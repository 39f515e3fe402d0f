// The X server's view of a window, for the full-screen test.
#include "tests/devices/x_geometry.h"

#include <SDL_syswm.h>

namespace duvo {
namespace {

bool x_info(SDL_Window* window, SDL_SysWMinfo* info) {
  // SDL reads this version before filling the struct, so the call fails unless it is set first.
  SDL_VERSION(&info->version);
  return SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11;
}

}  // namespace

x_geometry x_window_geometry(SDL_Window* window) {
  SDL_SysWMinfo info;
  if (!x_info(window, &info)) return {0, 0, 0, 0};
  Display* x = info.info.x11.display;
  // Waits until the server has handled every request sent so far; False leaves queued events for
  // SDL to read.
  XSync(x, False);
  XWindowAttributes a;
  XGetWindowAttributes(x, info.info.x11.window, &a);
  Window child;
  int rx = 0, ry = 0;
  // The attributes' x and y are relative to the parent, which may be a window manager's frame, so
  // the window's own origin is translated to the root instead.
  XTranslateCoordinates(x, info.info.x11.window, DefaultRootWindow(x), 0, 0, &rx, &ry,
                        &child);
  return {rx, ry, a.width, a.height};
}

void x_screen_size(SDL_Window* window, int* w, int* h) {
  *w = *h = 0;
  SDL_SysWMinfo info;
  if (!x_info(window, &info)) return;
  Display* x = info.info.x11.display;
  *w = DisplayWidth(x, DefaultScreen(x));
  *h = DisplayHeight(x, DefaultScreen(x));
}

}  // namespace duvo
