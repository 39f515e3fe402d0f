#!/usr/bin/env bash
# The web build's figures in headless Chromium (bench/web_bench.mjs): builds the
# page and prints, for each of RUNS runs (3 by default), one JSON line.
#
#     bash bench/web.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
bash scripts/web.sh --build-only >/dev/null
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
for _ in $(seq "$runs"); do node bench/web_bench.mjs build-web/site; done
