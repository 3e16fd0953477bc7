#!/usr/bin/env bash
# Sets up a fresh Debian machine and runs every test: the 64-bit build, the
# 32-bit build and the sanitizer build, the concurrency test in the
# ThreadSanitizer build, then the 64-bit and 32-bit Windows
# builds, whose tests run under wine (the Linux 64-bit build comes first: a
# Windows test compares the brisela command's output with it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/test-material.sh
status=0
for kind in 64 i386 asan tsan win64 win32; do
  echo "=== build: $kind"
  bash scripts/build.sh "$kind"
  case "$kind" in 64) dir=build ;; i386) dir=build-i386 ;; asan) dir=build-asan ;; *) dir="build-$kind" ;; esac
  # The ThreadSanitizer build has only the concurrency test.
  only=()
  if [ "$kind" = tsan ]; then only=(-R '^concurrency_tests$'); fi
  echo "=== tests: $kind"
  (cd "$dir" && ASAN_OPTIONS=detect_leaks=1 TSAN_OPTIONS=halt_on_error=1 \
     ctest --output-on-failure -j "$(nproc)" ${only[@]+"${only[@]}"}) || status=1
done
exit $status
