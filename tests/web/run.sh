#!/usr/bin/env bash
# The browser tests: builds the page (scripts/web.sh --build-only), installs
# playwright-core from the lock file, and drives the page in headless Chromium (the
# system's; DUVO_CHROMIUM names another). Needs the desktop build's helpers
# (web_expected_canvas, and web_replay_frame beside it for the player's seek bar)
# and PNG probe (the page's PNGs are checked against the desktop's):
#
#     bash tests/web/run.sh [DESKTOP_BUILD_DIR]      (build by default)
#
# Ends on one line in the form of CTest's summary; screenshots go to
# build-web/test-artefacts/, and so do the monkey's logs and, when it fails, the
# session it kept (monkey-SEED.duvo, which `duvo --replay` plays).
set -euo pipefail
cd "$(dirname "$0")/../.."
desktop="${1:-build}"
helper="$desktop/tests/web/web_expected_canvas"
if [ ! -x "$helper" ] || [ ! -x "$desktop/tests/web/web_replay_frame" ]; then
  echo "web tests: the helpers in $desktop/tests/web are missing; build $desktop first" >&2
  echo "0% tests passed, 1 tests failed out of 1"
  exit 1
fi
bash scripts/web.sh --build-only >/dev/null
# The page's session checker, which replays the desktop's sessions under node.
NODE_PATH=/usr/share/nodejs cmake --build build-web --target session_check -j4 >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
rm -rf build-web/test-artefacts
exec node tests/web/run.mjs --site build-web/site --expected "$helper" \
  --probe "$desktop/tests/formats/png/png_probe" --artefacts build-web/test-artefacts --duvo "$desktop/duvo" \
  --session-check "$desktop/tests/sessions/cross_build/session_check" \
  --session-check-web build-web/tests/sessions/cross_build/session_check.js --data data
