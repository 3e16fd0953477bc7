#!/usr/bin/env bash
# Speech frame decoder speed next to the reference decoder's, on the same
# streams, in one run: builds bench/speech_bench (Release, build-bench/),
# runs it, then runs the reference's node benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/silk-material.sh
dir="${BRISELA_BENCH_DIR:-build-bench}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISELA_BENCH=ON -DBRISELA_TESTS=OFF >/dev/null
cmake --build "$dir" --target speech_bench
echo "=== ours (bench/speech_bench, Release, single thread)"
"$dir/speech_bench" --benchmark_min_time=1
echo "=== reference (silk-wasm 3.7.1 under node $(node --version))"
node tests/material/bench_silk.mjs
