// The direct device: the kit's calls passed straight to the real device linked with
// it, for a program (a test, the artwork) that records nothing. The record calls
// are answered in unrecorded.cpp.
#include "devices/real_device.h"
#include "kit/device.h"

namespace duvo {

#define DEVICE_CALL(result, name, parameters, arguments) \
  result name parameters { return real::name arguments; }
#include "kit/device_calls.h"

}  // namespace duvo
