// Files that outlast the run: where files live in memory, the device carries them on.
#include "kit/device.h"
#include "kit/kit.h"

namespace duvo {

void keep_file(const char* path) {
  if (path != nullptr && path[0] != '\0') device_keep_file(path);
}

}  // namespace duvo
