#!/usr/bin/env bash
# Builds the picture and session readers' fuzz entries with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz and runs each for a
# bounded time on a copy of its seed corpus: the PCX reader, then the PNG, GIF and
# session readers.
# Fails on any crash, leak, timeout, sanitizer report or oracle fault. DUVO_FUZZ_SECONDS sets the time of
# each entry (60 by default).
# Inputs found stay in build-fuzz/<entry>/corpus; worth keeping ones are minimized
# and committed by hand. Each run's whole log (progress lines, the recommended
# dictionary) stays in build-fuzz/<entry>/fuzz.log; only its summary is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${DUVO_FUZZ_SECONDS:-60}"

# Each entry: its target name, its seed corpus, and the longest input it is given
# (above the readers' 16 KiB read buffer, so the seeds that cross it stay whole).
entries=(
  "pcx_reader_fuzz tests/fuzz/corpus 40000"
  "png_reader_fuzz tests/fuzz/png_corpus 20000"
  "gif_reader_fuzz tests/fuzz/gif_corpus 20000"
  "session_reader_fuzz tests/fuzz/session_corpus 20000"
)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDUVO_FUZZ=ON -DDUVO_BENCH=OFF >/dev/null
targets=()
for e in "${entries[@]}"; do targets+=("${e%% *}"); done
cmake --build build-fuzz --target "${targets[@]}" -j"$(nproc)"

failed=0
for e in "${entries[@]}"; do
  read -r entry seeds max_len <<<"$e"
  out="build-fuzz/$entry"
  work="$out/corpus"
  artifacts="$out/artifacts"
  rm -rf "$artifacts"
  mkdir -p "$work" "$artifacts"
  cp "$seeds"/* "$work"/
  status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "build-fuzz/tests/fuzz/$entry" "$work" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len="$max_len" \
    -artifact_prefix="$artifacts/" -print_final_stats=1 >"$out/fuzz.log" 2>&1 ||
    status=$?
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$artifacts")" ]; then
    # The fault's own report, without the dictionary and progress lines.
    grep -v -e '^#[0-9]' -e '^"' -e 'DICTIONARY' "$out/fuzz.log" | tail -n 40 >&2
    echo "fuzz: $entry failed (status $status); inputs kept in $artifacts:" >&2
    ls -l "$artifacts" >&2
    failed=1
    continue
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/fuzz.log")"
  cover="$(grep -o 'cov: [0-9]*' "$out/fuzz.log" | tail -n 1)"
  echo "fuzz: $entry: no fault in ${seconds}s, ${runs:-?} inputs, ${cover:-cov: ?}" \
    "(log: $out/fuzz.log)"
done
exit "$failed"
