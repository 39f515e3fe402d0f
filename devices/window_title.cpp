// The window's title, set as UTF-8 on the X display where SDL's own would fail.
#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

#include "devices/real_device.h"
#include "devices/window_parts.h"

namespace duvo {

using desk::title_display;
using desk::title_window;
using desk::window;

void real::device_set_title(const char* title) {
  if (window == nullptr || title == nullptr) return;
  SDL_SetWindowTitle(window, title);
  // SDL passes the title through the C library's locale, and in the "C" locale
  // duvo runs in anything beyond ASCII fails to become the UTF-8 name that desktops
  // show; so that name is set as it stands.
  if (title_display == nullptr) return;
  const Atom name = XInternAtom(title_display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(title_display, "UTF8_STRING", False);
  XChangeProperty(title_display, title_window, name, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title),
                  static_cast<int>(std::strlen(title)));
  XFlush(title_display);
}

}  // namespace duvo
