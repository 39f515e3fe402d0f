// The window's full screen, with or without a window manager to ask for it.
#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include "devices/window_parts.h"

namespace duvo::desk {

namespace {

// Whether a window manager runs on the X display (one that follows the desktop
// conventions says so on the root window). Other displays answer full screen
// requests themselves.
bool window_manager_running() {
  if (x_display == nullptr) return true;
  const Atom check = XInternAtom(x_display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found =
      XGetWindowProperty(x_display, DefaultRootWindow(x_display), check, 0, 1, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
      type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

// Full screen with no window manager to ask: the window itself is moved over the
// whole screen and back, since a request for full screen would go unanswered and
// leave the window as it was while the page is laid out for the screen.
bool full_by_hand = false;
SDL_Rect before_full = {0, 0, 0, 0};

}  // namespace

void reset_full_screen() { full_by_hand = false; }

void toggle_full_screen() {
  shown.repaint_due = true;
  if (full_by_hand) {
    full_by_hand = false;
    SDL_SetWindowSize(window, before_full.w, before_full.h);
    SDL_SetWindowPosition(window, before_full.x, before_full.y);
    return;
  }
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full && !window_manager_running()) {
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &screen) !=
        0)
      return;
    SDL_GetWindowPosition(window, &before_full.x, &before_full.y);
    SDL_GetWindowSize(window, &before_full.w, &before_full.h);
    full_by_hand = true;
    SDL_SetWindowPosition(window, screen.x, screen.y);
    SDL_SetWindowSize(window, screen.w, screen.h);
    return;
  }
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace duvo::desk
