// How many times the process has called poll() since it started.
#pragma once

namespace duvo {
long poll_calls();
}  // namespace duvo
