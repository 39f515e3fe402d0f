#!/usr/bin/env bash
# Builds duvo and runs every test: the plain build, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, bounded fuzzing runs of the
# PCX, PNG, GIF and session readers, the web build's page driven in headless
# Chromium, and the release files (the Debian package, checked with lintian, and the
# web archive).
# The real-window tests run under a private Xvfb display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs="$(nproc)"

# Tests and benchmarks on, whatever an earlier scripts/run.sh left in the cache.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUVO_TESTS=ON -DDUVO_BENCH=ON
cmake --build build -j"$jobs"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DDUVO_SANITIZE=ON -DDUVO_TESTS=ON -DDUVO_BENCH=OFF
cmake --build build-sanitize -j"$jobs"

# A display of our own, so the window tests run the same on a desktop and in CI.
# Xvfb picks a free display number itself and writes it to fd 3, so a display
# already in use on the machine is never shared.
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 3>"$display_file" &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
if [ ! -s "$display_file" ]; then
  echo "test: Xvfb did not start" >&2
  exit 1
fi
display=":$(head -n 1 "$display_file")"
for _ in $(seq 50); do
  DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
export DISPLAY="$display"

# Each ctest run's summary is kept for the closing line.
summaries="$(mktemp)"
trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$display_file" "$summaries"' EXIT

echo "== tests, plain build"
ctest --test-dir build --output-on-failure -j"$jobs" | tee -a "$summaries"
echo "== tests, sanitizer build"
# Leaks inside the window system's libraries are theirs, not ours: tests/lsan.supp.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs" | tee -a "$summaries"
echo "== fuzzing the PCX, PNG, GIF and session readers"
bash scripts/fuzz.sh
echo "== the page in headless Chromium"
# deps.sh installs emscripten and chromium; only a machine without them skips this.
if command -v emcc >/dev/null && command -v node >/dev/null && command -v npm >/dev/null &&
   { [ -n "${DUVO_CHROMIUM:-}" ] || command -v chromium >/dev/null; }; then
  bash tests/web/run.sh build | tee -a "$summaries"
else
  echo "skipped: emcc, node, npm or chromium is missing"
fi
echo "== the release files: the Debian package and the web site's archive"
bash tests/package/run.sh | tee -a "$summaries"

# One closing line for both runs: "N passed, N failed".
awk '/tests failed out of/ { failed += $4; total += $NF }
     END { printf "tests: %d passed, %d failed\n", total - failed, failed }' "$summaries"
