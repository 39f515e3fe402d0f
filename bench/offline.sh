#!/usr/bin/env bash
# The page's load to the title, first visit and a reload served by the offline
# worker, in headless Chromium (bench/offline_bench.mjs): builds the page and prints
# one JSON line for ROUNDS interleaved rounds (7 by default).
#
#     bash bench/offline.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-7}"
bash scripts/web.sh --build-only >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node bench/offline_bench.mjs build-web/site "$rounds"
