#!/usr/bin/env bash
# Builds duvo with only what building and running it needs, and starts it in the
# directory this was called from, so pictures are saved where the user is. duvo
# finds its own picture files beside the built program. Arguments go to duvo.
set -euo pipefail
here="$PWD"
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh" --build
# Without the tests and benchmarks, which need tools that running does not.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUVO_TESTS=OFF \
  -DDUVO_BENCH=OFF
cmake --build "$root/build" --target duvo -j"$(nproc)"
cd "$here"
exec "$root/build/duvo" "$@"
