#!/usr/bin/env bash
# Builds the PCX reader's fuzz entry with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz and runs it for a bounded time on a copy
# of the seed corpus. Fails on any crash, leak, timeout or sanitizer report.
# DUVO_FUZZ_SECONDS sets the time (60 by default). Inputs it finds stay in
# build-fuzz/corpus; worth keeping ones are minimized and committed by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${DUVO_FUZZ_SECONDS:-60}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDUVO_FUZZ=ON -DDUVO_BENCH=OFF >/dev/null
cmake --build build-fuzz --target pcx_reader_fuzz -j"$(nproc)"

work="build-fuzz/corpus"
artifacts="build-fuzz/artifacts"
rm -rf "$artifacts"
mkdir -p "$work" "$artifacts"
cp tests/fuzz/corpus/* "$work"/

status=0
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build-fuzz/tests/fuzz/pcx_reader_fuzz "$work" \
  -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=20000 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 >build-fuzz/fuzz.log 2>&1 ||
  status=$?
# The run's progress lines and the dictionary it recommends stay in
# build-fuzz/fuzz.log; its end tells the story.
sed '/Recommended dictionary/,/End of recommended dictionary/d' build-fuzz/fuzz.log |
  tail -n 25
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$artifacts")" ]; then
  echo "fuzz: the PCX reader failed (status $status); inputs kept in $artifacts:" >&2
  ls -l "$artifacts" >&2
  exit 1
fi
echo "fuzz: no fault in ${seconds}s"
