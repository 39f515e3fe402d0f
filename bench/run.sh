#!/usr/bin/env bash
# Runs every benchmark and writes the results into bench/README.md: the PCX codec
# beside Pillow and a memory copy, the PNG codec and nearest colours beside Pillow,
# the GIF codec beside Pillow, every codec on each class of canvas beside Pillow and
# the plain PCX loop, the time-lapse GIF beside gifsicle -O3 and ImageMagick, each
# brush's step, the kit's polls a second, duvo
# beside GrafX2, Tux Paint and mtPaint in real windows under Xvfb, undo and redo
# with the memory their history takes, what recording a run costs, how fast a
# session becomes a time-lapse and how long a seek in a replay takes (natively, the
# page's program under node and the player in Chromium, with the player's
# first-visit bytes beside the page's).
# Usage: bash bench/run.sh [runs of each desktop program, default 3]
# DUVO_BENCH_NOTE, when set, is a sentence on the run's conditions (say, other work
# on a shared machine) written beside the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"

# The build's packages, the peers measured beside duvo, and what drives and
# watches their windows.
bash scripts/deps.sh grafx2 tuxpaint mtpaint python3-pil xvfb xauth xdotool \
  x11-utils imagemagick gifsicle chromium

build="$PWD/build-bench"
out="$build/bench-results"
mkdir -p "$out"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDUVO_BENCH=ON
cmake --build "$build" --target duvo duvo_bench duvo_poll_rate duvo_session_bench duvo_seek_bench png_probe \
  -j"$(nproc)"

# Debian's python3 has Pillow; another python3 first on PATH may not.
python=/usr/bin/python3

echo "== Google Benchmark: PCX codec, brushes, undo and redo"
"$build/bench/duvo_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/google.json" --benchmark_out_format=json
echo "== the PCX codec and Pillow's, interleaved"
"$python" bench/codec_rounds.py --bench "$build/bench/duvo_bench" | tee "$out/codec.json"
echo "== the PNG codec and nearest colours and Pillow's, interleaved"
"$python" bench/pillow_png.py --bench "$build/bench/duvo_bench" \
  --probe "$build/tests/formats/png/png_probe" --readme bench/README.md
echo "== the GIF codec and Pillow's, interleaved"
"$python" bench/pillow_gif.py --bench "$build/bench/duvo_bench" \
  --probe "$build/tests/formats/png/png_probe" --readme bench/README.md
echo "== every codec on each class of canvas, beside Pillow and the plain PCX loop"
"$python" bench/codec_classes.py --bench "$build/bench/duvo_bench" --readme bench/README.md
echo "== the time-lapse GIF beside gifsicle -O3 and ImageMagick"
"$python" bench/timelapse_peers.py --duvo "$build/duvo" \
  --session-bench "$build/bench/duvo_session_bench" --readme bench/README.md
echo "== real windows under Xvfb ($runs runs each)"
"$python" bench/desktop_bench.py --duvo "$build/duvo" \
  --poll-rate "$build/bench/duvo_poll_rate" --runs "$runs" \
  --out "$out/desktop.json" --shots "$out/shots" >/dev/null
echo "== duvo's peak memory as its undo history fills, in a real window"
"$python" bench/undo_memory.py --duvo "$build/duvo" --out "$out/undo_memory.json"
echo "== recording in real windows, with and without --no-record, interleaved"
"$python" bench/record_bench.py --duvo "$build/duvo" --rounds 5 --readme bench/README.md \
  > "$out/record.json"
echo "== a ten-minute session replayed and made a time-lapse"
"$build/bench/duvo_session_bench" 5 | tee "$out/session.json"
"$python" bench/session_report.py --results "$out/session.json" --readme bench/README.md
echo "== the seek: natively, the page's program under node, the player in Chromium"
"$build/bench/seek/duvo_seek_bench" data 5 "$out/ten.duvo" | tee "$out/seek-native.json"
bash scripts/web.sh --build-only >/dev/null
NODE_PATH=/usr/share/nodejs cmake --build build-web --target duvo_seek_bench -j4 >/dev/null
node build-web/bench/seek/duvo_seek_bench.js data 5 | tee "$out/seek-node.json"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node bench/player_seek_bench.mjs build-web/site "$out/ten.duvo" 5 | tee "$out/seek-browser.json"
"$python" bench/seek_report.py --native "$out/seek-native.json" --node "$out/seek-node.json" \
  --browser "$out/seek-browser.json" --site build-web/site --readme bench/README.md
echo "== writing bench/README.md"
"$python" bench/report.py --results "$out" --readme bench/README.md \
  --command "bash bench/run.sh${1:+ $1}" ${DUVO_BENCH_NOTE:+--note "$DUVO_BENCH_NOTE"}
