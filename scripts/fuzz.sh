#!/usr/bin/env bash
# Builds the picture readers' fuzz entries with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz and runs each for a bounded time on a
# copy of its seed corpus: the PCX reader, then the PNG reader. Fails on any crash,
# leak, timeout or sanitizer report.
# DUVO_FUZZ_SECONDS sets the time of each (60 by default). Inputs it finds stay in
# build-fuzz/corpus (PNG: build-fuzz/png_corpus); worth keeping ones are minimized
# and committed by hand.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${DUVO_FUZZ_SECONDS:-60}"

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDUVO_FUZZ=ON -DDUVO_BENCH=OFF >/dev/null
cmake --build build-fuzz --target pcx_reader_fuzz png_reader_fuzz -j"$(nproc)"

# Each entry: its name in the build, its seed corpus, its working folder, its label.
for entry in "pcx_reader_fuzz tests/fuzz/corpus corpus PCX" \
             "png_reader_fuzz tests/fuzz/png_corpus png_corpus PNG"; do
  read -r target seeds folder label <<<"$entry"
  work="build-fuzz/$folder"
  artifacts="build-fuzz/artifacts-$folder"
  log="build-fuzz/fuzz-$folder.log"
  rm -rf "$artifacts"
  mkdir -p "$work" "$artifacts"
  cp "$seeds"/* "$work"/

  status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/tests/fuzz/$target" "$work" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=20000 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 >"$log" 2>&1 ||
    status=$?
  # The run's progress lines stay in its log; its end tells the story.
  tail -n 25 "$log"
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$artifacts")" ]; then
    echo "fuzz: the $label reader failed (status $status); inputs kept in $artifacts:" >&2
    ls -l "$artifacts" >&2
    exit 1
  fi
  echo "fuzz: no fault in the $label reader in ${seconds}s"
done
