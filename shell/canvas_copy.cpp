// A copy of the canvas for the device, which takes it on (to the page's clipboard).
#include "shell/canvas_copy.h"

#include "formats/picture_formats.h"
#include "kit/kit.h"
#include "shell/strip_canvas.h"

namespace duvo {

void copy_canvas(const char* path) {
  lift_strip();
  // A failed write leaves no file: the device finds none at path and says so.
  write_picture(path);
  lay_strip();
  keep_file(path);
}

}  // namespace duvo
