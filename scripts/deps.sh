#!/usr/bin/env bash
# Installs what duvo needs on a Debian machine, and any further packages named as
# arguments, only when something is missing; through sudo when not root.
#   deps.sh --build [PACKAGE...]   building and running the program only
#   deps.sh [PACKAGE...]           that, and the tests' and benchmarks' tools too
set -euo pipefail
# A compiler, CMake, SDL2 (whose headers bring libX11's), libpng (PNG pictures) and
# giflib (GIF pictures, the time-lapse's animated GIF) build the program.
build_packages=(g++ cmake make pkg-config libsdl2-dev libpng-dev libgif-dev)
# GoogleTest and Google Benchmark; Xvfb and the X tools for the real-window tests;
# clang and its runtime give the fuzzer; python3, Pillow and ImageMagick drive and
# check the real-window tests, and with gifsicle are what the picture tests and the
# codec benchmarks compare duvo's files with; pngcheck and libpng's own pngfix check
# the PNGs duvo saves; groff checks the man page; emscripten builds the web page (dpkg-dev
# unpacks the Debian sources of its libraries), and chromium with node and npm (for
# playwright-core) drive it in the browser tests; dpkg-dev also makes the Debian
# package, and lintian, appstream and desktop-file-utils check it, with
# shared-mime-info and glib's gio, which tell a session file's type from the
# package's own MIME entry.
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool x11-utils
               clang libclang-rt-14-dev python3 python3-pil imagemagick gifsicle pngcheck
               libpng-tools groff-base emscripten chromium nodejs dpkg-dev lintian
               appstream desktop-file-utils shared-mime-info libglib2.0-bin)
packages=("${build_packages[@]}")
tests=1
if [ "${1:-}" = "--build" ]; then
  shift
  tests=0
else
  packages+=("${test_packages[@]}")
fi
packages+=("$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A node that brings its own npm (as some builds of nodejs do) needs no other.
[ "$tests" -eq 0 ] || command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y "${missing[@]}"
fi
