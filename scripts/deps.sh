#!/usr/bin/env bash
# Installs what the build, the tests and the benchmarks need on a Debian machine,
# and any further packages named as arguments, only when something is missing;
# through sudo when not root.
set -euo pipefail
# clang and its runtime give the fuzzer; python3, Pillow and ImageMagick drive and
# check the real-window tests; groff checks the man page.
packages=(g++ cmake make pkg-config libsdl2-dev libgtest-dev libgmock-dev
          libbenchmark-dev xvfb xauth xdotool x11-utils
          clang libclang-rt-14-dev python3 python3-pil imagemagick groff-base "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y "${missing[@]}"
fi
