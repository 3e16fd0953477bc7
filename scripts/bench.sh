#!/usr/bin/env bash
# Builds the benchmarks in a Release build (build-bench/, or $BRISELA_BENCH_DIR)
# and runs them: every bench/*_bench.cpp, or the ones named. Arguments after
# "--" are passed to each benchmark.
#   scripts/bench.sh                         all benchmarks
#   scripts/bench.sh voice_bench -- --benchmark_filter=HalfCost
set -euo pipefail
cd "$(dirname "$0")/.."
names=()
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then shift; break; fi
  names+=("$1"); shift
done
if [ ${#names[@]} -eq 0 ]; then
  for f in bench/*_bench.cpp; do names+=("$(basename "$f" .cpp)"); done
fi
for n in "${names[@]}"; do
  if [ ! -f "bench/$n.cpp" ]; then echo "bench.sh: no benchmark named $n (see bench/)" >&2; exit 2; fi
done
bash scripts/setup.sh
bash scripts/setup-bench.sh
bash scripts/silk-material.sh  # SILK streams for speech_bench and voice_bench
dir="${BRISELA_BENCH_DIR:-build-bench}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRISELA_BENCH=ON -DBRISELA_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${names[@]}"
for n in "${names[@]}"; do
  echo "=== $n (Release, $(nproc) cores, one thread)"
  "$dir/$n" "$@"
done
