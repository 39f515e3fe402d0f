#!/usr/bin/env bash
# Builds the page's C libraries (scripts/web_libs.list: zlib, libpng, giflib) with
# emcc from Debian's own source packages of this machine's release, as static
# libraries and headers in BUILD/libs/prefix (BUILD is build-web by default), where
# the web build's CMake finds them. scripts/web.sh calls it.
#
#     bash scripts/web_libs.sh [BUILD]
#
# The sources come through apt-get source with a source list and package lists of
# this script's own under BUILD/libs/apt: the machine's own apt set-up is read, never
# changed, and apt checks the release's signature with the machine's Debian keyring
# as for any other download. Once the sources are unpacked under BUILD/libs/src
# nothing is fetched again, and once the libraries are built nothing is rebuilt
# until this script or its list changes.
set -euo pipefail
build="$(realpath -m "${1:-build-web}")"
cd "$(dirname "$0")/.."
libs="$build/libs"
prefix="$libs/prefix"
list=scripts/web_libs.list
mapfile -t packages < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | grep -v '^$')

# The recipe: this script and its list. Built libraries are kept while it holds.
recipe="$(cat scripts/web_libs.sh "$list" | sha256sum | cut -c1-16)"
if [ -f "$prefix/.recipe" ] && [ "$(cat "$prefix/.recipe")" = "$recipe" ]; then
  exit 0
fi

# Debian's emcc runs its JavaScript tools with Debian's node modules.
export NODE_PATH=/usr/share/nodejs
jobs="$(nproc)"

# --- The sources ------------------------------------------------------------------

# The machine's Debian entry for its own release (in deb822 .sources or one-line
# .list form): "URI|KEYRING|SUITES", the suites being the release and its
# -updates where that entry has them.
release_entry() {
  local codename
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  if [ -z "$codename" ]; then
    echo "web_libs: /etc/os-release names no Debian release" >&2
    return 1
  fi
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  local f
  for f in "${files[@]}"; do
    case "$f" in
      *.sources)
        awk -v want="$codename" '
          function flush() {
            if (!found && enabled != "no" && (" " types " ") ~ / deb / &&
                (" " suites " ") ~ (" " want " ")) {
              n = split(suites, s, " "); keep = ""
              for (i = 1; i <= n; ++i)
                if (s[i] == want || s[i] == want "-updates") keep = keep (keep == "" ? "" : " ") s[i]
              split(uris, u, " ")
              printf "%s|%s|%s\n", u[1], signed, keep
              found = 1
            }
            types = uris = suites = signed = enabled = ""
          }
          /^[ \t]*#/ { next }
          /^[ \t]*$/ { flush(); next }
          { line = $0; key = tolower(line); sub(/:.*/, "", key); sub(/^[^:]*:[ \t]*/, "", line) }
          key == "types" { types = line }
          key == "uris" { uris = line }
          key == "suites" { suites = line }
          key == "signed-by" { signed = line }
          key == "enabled" { enabled = tolower(line) }
          END { flush() }' "$f"
        ;;
      *)
        awk -v want="$codename" '
          $1 == "deb" {
            i = 2; signed = ""
            if ($2 ~ /^\[/) {
              for (; i <= NF; ++i) {
                if ($i ~ /^\[?signed-by=/) { signed = $i; sub(/^\[?signed-by=/, "", signed); sub(/\]$/, "", signed) }
                if ($i ~ /\]$/) { ++i; break }
              }
            }
            if ($(i + 1) == want) { printf "%s|%s|%s\n", $i, signed, want; exit }
          }' "$f"
        ;;
    esac
  done | head -n 1
}

apt_options=(-o "Dir::Etc::sourcelist=$libs/apt/sources.list" -o Dir::Etc::sourceparts=-
             -o "Dir::State::Lists=$libs/apt/lists" -o "Dir::Cache=$libs/apt/cache"
             -o APT::Get::Only-Source=true -q)
apt_ready=0

# The source list of this script's own: the release's deb-src line, from the same
# mirror and with the same keyring as the machine's deb line. The keyring stays the
# machine's: apt verifies the signed release file as for any package.
apt_prepare() {
  [ "$apt_ready" -eq 0 ] || return 0
  local entry uri keyring suites options=""
  entry="$(release_entry)"
  if [ -z "$entry" ]; then
    echo "web_libs: no deb line for this machine's Debian release in /etc/apt" >&2
    return 1
  fi
  IFS="|" read -r uri keyring suites <<<"$entry"
  # A keyring given as a file is named again; one written inline in a .sources
  # entry is not, and apt then checks with the machine's trusted keys.
  case "$keyring" in /*) [ -f "$keyring" ] && options="[signed-by=$keyring] " ;; esac
  mkdir -p "$libs/apt/lists/partial" "$libs/apt/cache/archives/partial"
  local suite
  for suite in $suites; do echo "deb-src $options$uri $suite main"; done >"$libs/apt/sources.list"
  echo "web_libs: apt-get source from:"
  sed 's/^/  /' "$libs/apt/sources.list"
  apt-get "${apt_options[@]}" update >"$libs/apt/update.log" 2>&1 ||
    { cat "$libs/apt/update.log" >&2; return 1; }
  apt_ready=1
}

# Fetches and unpacks one source package (dpkg-source applies Debian's patches)
# into BUILD/libs/src/PACKAGE, once.
fetch() {
  local dir="$libs/src/$1"
  [ -f "$dir/.unpacked" ] && return 0
  apt_prepare
  rm -rf "$dir"
  mkdir -p "$dir"
  # As root apt downloads as its own user, which must be able to write here.
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$dir"; fi
  (cd "$dir" && apt-get "${apt_options[@]}" source "$1") >"$dir.log" 2>&1 ||
    { cat "$dir.log" >&2; return 1; }
  touch "$dir/.unpacked"
}

# The unpacked tree of a package.
tree() {
  find "$libs/src/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# --- The builds: each from a copy of the unpacked tree, into the one prefix ------------
# Optimised for size, as every byte is sent to each new visitor; the code is
# Debian's, so what it reads and writes is the same as on the desktop.

build_zlib() {
  (cd "$2" && CFLAGS=-Oz emconfigure ./configure --static --prefix="$prefix" &&
     emmake make -j"$jobs" libz.a && emmake make install)
}

# Static only, without its tests and programs, and with none of its code for one
# processor's vector instructions.
build_libpng1_6() {
  emcmake cmake -S "$2" -B "$2/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  cmake --build "$2/build" -j"$jobs"
  cmake --install "$2/build"
}

# Its Makefile has no configure step; only the library and its header are taken.
build_giflib() {
  emmake make -C "$2" -j"$jobs" CC=emcc AR=emar CFLAGS="-std=gnu99 -Wall -Oz" libgif.a
  install -m 644 "$2/libgif.a" "$prefix/lib/libgif.a"
  install -m 644 "$2/gif_lib.h" "$prefix/include/gif_lib.h"
}

for p in "${packages[@]}"; do
  if ! declare -F "build_${p//[^A-Za-z0-9]/_}" >/dev/null; then
    echo "web_libs: $list names $p, but this script has no build_${p//[^A-Za-z0-9]/_}" >&2
    exit 1
  fi
  fetch "$p"
done

rm -rf "$prefix" "$libs/build"
mkdir -p "$prefix/lib" "$prefix/include" "$libs/build"
for p in "${packages[@]}"; do
  work="$libs/build/$p"
  cp -a "$(tree "$p")" "$work"
  log="$libs/build/$p.log"
  echo "web_libs: building $(basename "$(tree "$p")")"
  if ! "build_${p//[^A-Za-z0-9]/_}" "$p" "$work" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "web_libs: building $p failed; the whole log is $log" >&2
    exit 1
  fi
done
echo "$recipe" >"$prefix/.recipe"
