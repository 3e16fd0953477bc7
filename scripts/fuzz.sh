#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer in build-fuzz/, then runs each target for a
# while over its corpus, at most six at once.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default: 60 seconds, every target
#
# New inputs go to build-fuzz/fuzz-out/TARGET/corpus (the corpus in the tree is
# only read); crashing inputs to build-fuzz/fuzz-out/TARGET/crash-*, the log to
# build-fuzz/fuzz-out/TARGET/log. Minimise a crash with
#   build-fuzz/TARGET_fuzz -minimize_crash=1 -runs=20000 CRASH
# and add the minimised file to tests/fuzz/corpus/TARGET.
# Environment: BRISELA_FUZZ_JOBS (default 6) parallel targets.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
if [ $# -gt 0 ]; then shift; fi
all=(voxdb silk codec_block tokens regexp words phones)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=("${all[@]}"); fi
jobs="${BRISELA_FUZZ_JOBS:-6}"

# clang with the libFuzzer runtime (Debian's clang and libclang-rt-14-dev).
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq clang libclang-rt-14-dev
fi

# Everything is instrumented for coverage and the sanitizers; only the
# *_fuzz executables link libFuzzer's main.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined -shared-libasan" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined -shared-libasan" \
  -DBRISELA_FUZZ=ON >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=("${t}_fuzz"); done
cmake --build build-fuzz -j "$(nproc)" --target "${build_targets[@]}" vorbisref

run_one() {
  local t="$1" out="build-fuzz/fuzz-out/$1"
  mkdir -p "$out/corpus"
  echo "=== fuzzing $t for ${seconds}s"
  # Allocation failure ends the library's process: 2 GB of memory is plenty
  # for every reader, more is a finding.
  # The loader's one-line "**Error: " reports are expected on bad files and left out of the log.
  set +e
  build-fuzz/"${t}_fuzz" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" "tests/fuzz/corpus/$t" 2>&1 |
    grep -av '^\*\*Error: ' >"$out/log"
  local rc=${PIPESTATUS[0]}
  set -e
  if [ "$rc" = 0 ]; then
    echo "=== $t: no crash ($(grep -a -m1 'stat::number_of_executed_units' "$out/log" | awk '{print $2}') runs)"
  else
    echo "=== $t: CRASH, see $out/log and $out/crash-* / $out/leak-* / $out/timeout-* / $out/oom-*"
  fi
}

status=0
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
wait || status=1
found=$(ls build-fuzz/fuzz-out/*/{crash,leak,timeout,oom}-* 2>/dev/null || true)
if [ -n "$found" ]; then
  echo "=== inputs that broke a target:"
  echo "$found"
  exit 1
fi
exit $status
