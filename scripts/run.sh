#!/usr/bin/env bash
# Builds duvo and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target duvo -j"$(nproc)"
exec ./build/duvo
