// The one writer of an encoded canvas: begin, encode, commit or abandon.
#include "formats/canvas_file.h"

#include <cerrno>

#include "formats/atomic_file.h"

namespace duvo {
namespace {

int reason() { return errno != 0 ? errno : EIO; }

}  // namespace

int write_encoded_canvas(const char* name, canvas_encoder encode,
                         const encoded_canvas& canvas) {
  errno = 0;
  if (!atomic_file_begin(name)) return reason();
  if (!encode(canvas, atomic_file_write, nullptr)) {
    atomic_file_abandon();
    return reason();
  }
  return atomic_file_commit() ? 0 : reason();
}

}  // namespace duvo
