#!/usr/bin/env bash
# One session file, every build: the session checker's table of runs recorded by the
# desktop's build and replayed by the page's, then recorded by the page's and
# replayed by the desktop's, every frame's hash and the time-lapse compared; each
# build also replays its own. Without the page's checker, the desktop's alone.
#
#     bash cross_build.sh NATIVE_CHECK DATA_DIR [WEB_CHECK_JS]
#
# (NATIVE_CHECK: build/tests/sessions/cross_build/session_check; WEB_CHECK_JS:
# build-web/tests/sessions/cross_build/session_check.js, run with node.)
set -uo pipefail
native="$1"
data="$2"
web="${3:-}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failed=0
step() { # NAME COMMAND...
  local name="$1"
  shift
  echo "== $name"
  if ! "$@"; then
    echo "FAILED: $name"
    failed=1
  fi
}
mkdir -p "$tmp/desktop" "$tmp/page"
step "recorded by the desktop" "$native" record "$data" "$tmp/desktop"
step "the desktop's replayed by the desktop" "$native" replay "$tmp/desktop"
if [ -n "$web" ]; then
  step "the desktop's replayed by the page" node "$web" replay "$tmp/desktop"
  step "recorded by the page" node "$web" record "$data" "$tmp/page"
  step "the page's replayed by the page" node "$web" replay "$tmp/page"
  step "the page's replayed by the desktop" "$native" replay "$tmp/page"
fi
exit "$failed"
