#!/usr/bin/env bash
# The page's monkey (tests/web/monkey.mjs) for a long run: an hour by default, with a
# fresh seed unless one is given. Builds the page first; a desktop build, when there
# is one, reads back the session a failure keeps.
#
#     bash tests/soak/web_monkey.sh [SECONDS] [SEED] [MONKEY OPTIONS...]
#
# (a seed of "" takes a fresh one; further options go to monkey.mjs, such as
# --leave-out REGEX for picture files not to drop.)
# Its log, and on a failure its session (monkey-SEED.duvo), go to
# build-web/monkey-artefacts/; DUVO_DESKTOP_BUILD names the desktop build (build).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-3600}"
seed="${2:-}"
desktop="${DUVO_DESKTOP_BUILD:-build}"
bash scripts/web.sh --build-only >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
args=(--site build-web/site --artefacts build-web/monkey-artefacts --seconds "$seconds")
if [ -n "$seed" ]; then args+=(--seed "$seed"); fi
if [ -x "$desktop/duvo" ]; then args+=(--duvo "$desktop/duvo"); fi
exec node tests/web/monkey.mjs "${args[@]}" "${@:3}"
