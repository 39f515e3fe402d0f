// Opening a picture named outside the prompt.
#include "shell/open_picture.h"

#include <cstring>

#include "formats/picture_formats.h"
#include "kit/kit.h"
#include "shell/saved_state.h"
#include "shell/window_title.h"
#include "state/globals.h"

namespace duvo {

bool open_named_picture(const char* path) {
  const std::int16_t result = read_picture(path);
  if (result != 0) {
    std::memcpy(file_name, read_failure_message(path, result), sizeof file_name);
    return false;
  }
  const char* slash = std::strrchr(path, '/');
  const char* base = slash != nullptr ? slash + 1 : path;
  const std::size_t length = std::strlen(base);
  // A name that does not fit leaves the field empty, never the last picture's
  // name, which SAVE would then write this picture over.
  std::memset(file_name, 0, sizeof file_name);
  if (length < sizeof file_name) std::memcpy(file_name, base, length);
  // A file now holds the canvas as it stands, and names the window.
  mark_canvas_saved();
  name_picture(path);
  return true;
}

}  // namespace duvo
