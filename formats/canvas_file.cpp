// The one writer of an encoded canvas: begin, encode, commit or abandon.
#include "formats/canvas_file.h"

#include <cerrno>

#include "formats/atomic_file.h"
#include "formats/gif_writer.h"
#include "formats/pcx_codec.h"
#include "formats/png_writer.h"

namespace duvo {
namespace {

bool encode(canvas_encoding encoding, const encoded_canvas& c) {
  switch (encoding) {
    case canvas_encoding::pcx:
      return pcx_encode(c.pixels, c.minx, c.maxx, c.miny, c.maxy, c.palette,
                        atomic_file_write, nullptr);
    case canvas_encoding::png:
      return png_encode(c.pixels, screen_width, screen_height, c.palette,
                        atomic_file_write, nullptr);
    case canvas_encoding::gif:
      return gif_encode(c.pixels, screen_width, screen_height, c.palette,
                        atomic_file_write, nullptr);
  }
  return false;
}

int reason() { return errno != 0 ? errno : EIO; }

}  // namespace

int write_encoded_canvas(const char* name, canvas_encoding encoding,
                         const encoded_canvas& canvas) {
  errno = 0;
  if (!atomic_file_begin(name)) return reason();
  if (!encode(encoding, canvas)) {
    atomic_file_abandon();
    return reason();
  }
  return atomic_file_commit() ? 0 : reason();
}

}  // namespace duvo
