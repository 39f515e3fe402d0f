// A copy of the canvas for the device, which takes it on (to the page's clipboard).
#include "shell/canvas_copy.h"

#include "formats/picture_formats.h"
#include "kit/kit.h"
#include "shell/strip_canvas.h"

namespace duvo {

void copy_canvas(const char* path) {
  lift_strip();
  // A failed write leaves no file: the device finds none at path and says so. Kept
  // out of the record: a replay makes no copy, and a save noted here would be taken
  // by the replay's next save, its pause with it, and the run replay out of step.
  write_picture_unrecorded(path);
  lay_strip();
  keep_file(path);
}

}  // namespace duvo
