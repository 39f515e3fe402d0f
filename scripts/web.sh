#!/usr/bin/env bash
# Builds duvo for the web into build-web/ (Debian's emscripten, with libpng, zlib
# and giflib built from Debian's source packages by scripts/web_libs.sh; nothing
# else downloaded) and serves the page on http://127.0.0.1:8320/ (--port N for
# another port).
# --build-only builds and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
port=8320
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --port=*) port="${1#--port=}"; shift ;;
    --build-only) serve=0; shift ;;
    *) echo "web.sh: unknown option $1 (use --port N or --build-only)" >&2; exit 2 ;;
  esac
done
case "$port" in
  ''|*[!0-9]*) echo "web.sh: the port must be a number, not '$port'" >&2; exit 2 ;;
esac
# dpkg-dev unpacks the libraries' Debian source packages (scripts/web_libs.sh).
{ command -v emcmake && command -v dpkg-source; } >/dev/null ||
  bash scripts/deps.sh --build emscripten python3 dpkg-dev
# Debian's emcc runs its JavaScript optimizer with Debian's node modules.
export NODE_PATH=/usr/share/nodejs
# libpng, zlib and giflib from Debian's sources, built once into build-web/libs/.
bash scripts/web_libs.sh build-web
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr/local >/dev/null
cmake --build build-web -j"$(nproc)"
[ "$serve" -eq 1 ] || exit 0
echo "duvo: http://127.0.0.1:$port/"
exec python3 "$(dirname "$0")/../web/serve.py" --port "$port" build-web/site
