// A picture dropped onto the window, opened between two menus.
#include "files/dropped_picture.h"

#include "files/open_picture.h"
#include "platform/kit.h"

namespace duvo {

void open_dropped_picture() {
  static char path[dropped_path_size];
  if (!take_dropped_file(path)) return;
  // The cursor is hidden while the canvas is drawn, as the load command hides it.
  mouse_visible(0);
  open_named_picture(path);
  mouse_visible(1);
}

}  // namespace duvo
